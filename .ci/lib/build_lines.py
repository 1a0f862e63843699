"""How a CMake build compiles a source of a target and links the target,
read from what CMake writes for every generator: compile_commands.json
for the compile (its command and its object), the File API's codemodel
reply for the link. Never a generator's own files (flags.make, link.txt,
build.ninja), which another generator does not write.

Usage: build_lines.py BUILD TARGET compile|object|link [SOURCE [CONFIG]]
Prints the words of the compile or link line, one a line, or the object's
path. SOURCE is the source file's name (default: TARGET.cpp); CONFIG picks
a configuration of a multi-configuration build (default: the first).
Exit status 1, with the reason on standard error, where the build holds
no such line.
"""
import glob
import json
import os
import shlex
import sys


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def words_of(entry):
    return shlex.split(entry["command"]) if "command" in entry else entry["arguments"]


# The object a compile writes: its "output", where CMake gives one, else
# the compiler's own option for it (-o FILE; /FoFILE or -FoFILE for MSVC's).
def object_of(entry):
    if "output" in entry:
        return entry["output"]
    words = words_of(entry)
    for at, word in enumerate(words):
        if word == "-o" and at + 1 < len(words):
            return words[at + 1]
        if word[:3] in ("/Fo", "-Fo") and len(word) > 3:
            return word[3:]
    return ""


def compile_entry(build, target, source, config):
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        fail(f"{build}: no compile_commands.json (configured without CMAKE_EXPORT_COMPILE_COMMANDS)")
    with open(path, encoding="utf-8") as file:
        entries = json.load(file)
    # A target's objects lie in TARGET.dir, whatever the generator; a
    # multi-configuration one puts each configuration's in a folder of its own.
    found = []
    for entry in entries:
        output = object_of(entry).replace("\\", "/")
        if os.path.basename(entry["file"]) != source or f"/{target}.dir/" not in "/" + output:
            continue
        if config and f"/{config}/" not in "/" + output:
            continue
        found.append(entry)
    if not found:
        fail(f"{build}: compile_commands.json has no compile of {source} for {target}" + (f" in {config}" if config else ""))
    return found[0]


def link_words(build, target, config):
    replies = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(replies, "index-*.json")))
    if not indexes:
        fail(f"{build}: no File API reply (no codemodel query before the last configure)")
    with open(indexes[-1], encoding="utf-8") as file:
        index = json.load(file)
    codemodel = next((r for r in index["reply"].values() if isinstance(r, dict) and r.get("kind") == "codemodel"), None)
    if codemodel is None:
        fail(f"{build}: the File API reply has no codemodel")
    with open(os.path.join(replies, codemodel["jsonFile"]), encoding="utf-8") as file:
        model = json.load(file)
    configurations = model["configurations"]
    chosen = next((c for c in configurations if c["name"] == config), None) if config else configurations[0]
    if chosen is None:
        fail(f"{build}: no configuration {config}")
    described = next((t for t in chosen["targets"] if t["name"] == target), None)
    if described is None:
        fail(f"{build}: no target {target}")
    with open(os.path.join(replies, described["jsonFile"]), encoding="utf-8") as file:
        details = json.load(file)
    if "link" not in details:
        fail(f"{build}: {target} is not linked")
    words = []
    for fragment in details["link"]["commandFragments"]:
        if fragment.get("role") in ("flags", None):
            words += shlex.split(fragment["fragment"])
    return words


def main():
    if len(sys.argv) < 4 or sys.argv[3] not in ("compile", "object", "link"):
        fail("usage: build_lines.py BUILD TARGET compile|object|link [SOURCE [CONFIG]]")
    build, target, what = sys.argv[1:4]
    source = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else target + ".cpp"
    config = sys.argv[5] if len(sys.argv) > 5 else ""
    if not os.path.isdir(build):
        fail(f"{build}: no such build folder")
    if what == "link":
        words = link_words(build, target, config)
    else:
        entry = compile_entry(build, target, source, config)
        if what == "object":
            print(os.path.join(entry["directory"], object_of(entry)))
            return
        words = words_of(entry)
    for word in words:
        print(word)


main()
