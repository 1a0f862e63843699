# shellcheck shell=bash
# What the checks, the lanes and the driver share: the facts a check
# proves, the lines of a lane's header and the rows of the table of
# builds, the guard on a check's inputs, and a build's compile and link
# lines. Sourced by checks.sh; defines functions only.

# A lane's own folder (.ci/lib/lane.sh); outside a lane, CI's own.
: "${scratch:=${A_CI_OUT:-build-ci}}"

# Writes down FACT, which a check has just shown, for the lane's account
# (lane_done): nowhere, where no lane keeps one.  Usage: proved FACT
proved() {
    [ -z "${A_CI_PROVED:-}" ] || printf '%s\n' "$1" >>"$A_CI_PROVED"
}

# PATH as a fact names it: from the lane's scratch folder where it lies
# under it, and the README's build as build/, so that the lane's header
# can name it.  Usage: shown PATH
shown() {
    local path=$1
    [ -z "${A_CI_README_BUILD:-}" ] || [[ $path != "$A_CI_README_BUILD"* ]] || path=build${path#"$A_CI_README_BUILD"}
    path=${path#"$PWD/"}
    path=${path#"$scratch/"}
    printf '%s' "$path"
}

# The values of the lines "# KEY: value" of a lane's header, one a line,
# in order.  Usage: header_values LANE_FILE KEY
header_values() {
    [ -f "$1" ] || { echo "$1: no such lane" >&2; return 1; }
    sed -n "s/^# $2: *//p" "$1"
}

# The table of the lanes that are a build and the suite (.ci/builds): the
# names of its rows, one a line; and field FIELD of the row NAME (1 its
# name, 2 its set-ups, 3 its packages, 4 its kind, 5 its environment, 6 its
# configure arguments, 7 its hardening, 8 what it is), the fields between
# " | ".  Usage: build_rows; build_field NAME FIELD
: "${builds_table:=.ci/builds}"
build_rows() {
    awk -F ' *[|] *' '!/^#/ && NF { print $1 }' "$builds_table"
}
build_field() {
    local found
    found=$(awk -F ' *[|] *' -v name="$1" '!/^#/ && $1 == name { n++ } END { print n + 0 }' "$builds_table")
    [ "$found" -eq 1 ] || { echo "$builds_table has no one row '$1'" >&2; return 1; }
    awk -F ' *[|] *' -v name="$1" -v field="$2" '!/^#/ && $1 == name {
            if (NF != 8) { print name ": " NF " fields, not 8" > "/dev/stderr"; exit 1 }
            print $field }' "$builds_table"
}

# Fails, saying which, unless every FILE exists as a file that can be
# read: a check given a path that was never made must not pass for want
# of anything to find in it.  Usage: readable FILE...
readable() {
    local file
    [ $# -gt 0 ] || { echo "no file given" >&2; return 1; }
    for file; do
        if [ ! -f "$file" ] || [ ! -r "$file" ]; then
            echo "$file does not exist or cannot be read" >&2
            return 1
        fi
    done
}

# The words of the compile of SOURCE (default: TARGET.cpp) for TARGET in
# BUILD, or of TARGET's link, or the object of that compile, one a line:
# from the build's compile_commands.json and its File API codemodel, which
# every generator writes, not from a generator's own files. A build
# configured without them is configured again with them.
# Usage: build_lines BUILD TARGET compile|link|object [SOURCE [CONFIG]]
build_lines() {
    local build=$1
    [ -d "$build" ] || { echo "$build: no such build" >&2; return 1; }
    if [ ! -f "$build/CMakeCache.txt" ] && [ ! -f "$build/compile_commands.json" ]; then
        echo "$build is no build CMake configured, and cannot be configured again" >&2
        return 1
    elif [ ! -f "$build/compile_commands.json" ] || [ ! -d "$build/.cmake/api/v1/reply" ]; then
        mkdir -p "$build/.cmake/api/v1/query"
        : >"$build/.cmake/api/v1/query/codemodel-v2"
        cmake -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$build" >/dev/null ||
            { echo "$build: cannot be configured again to say how it builds" >&2; return 1; }
    fi
    python3 "$(dirname "${BASH_SOURCE[0]}")/build_lines.py" "$@"
}

# The names of the functions FILE defines, as bash reads it when it is
# sourced into a shell of nothing else, one a line, sorted.
# Usage: defined_functions FILE
defined_functions() {
    local names
    readable "$1" || return 1
    names=$(env -i PATH="$PATH" bash --noprofile --norc -c 'source "$1" >/dev/null 2>&1 || exit 1; declare -F' \
        defined_functions "$1") || { echo "$1 fails when it is sourced" >&2; return 1; }
    sed 's/^declare -f //' <<<"$names" | grep . | sort || true
}

# ---- What checks share ---------------------------------------------------------

# Fails unless given two files, readable, neither empty, and not one
# file twice: what same_bytes and differ compare.  Usage: two_files A B
two_files() {
    [ $# -eq 2 ] || { echo "two files to compare, not $#" >&2; return 1; }
    readable "$1" "$2" || return 1
    ! [ "$1" -ef "$2" ] || { echo "$1 and $2 are the same file" >&2; return 1; }
    [ -s "$1" ] || { echo "$1 is empty" >&2; return 1; }
    [ -s "$2" ] || { echo "$2 is empty" >&2; return 1; }
}
# An ELF file as readelf reads it, or a failure saying it is none.
# Usage: elf_sections FILE
elf_sections() {
    readable "$1" || return 1
    readelf -SW "$1" 2>&1 || { echo "$1 is no ELF file readelf can read" >&2; return 1; }
}
# Runs a check whose fact another check's stands for: it writes down
# none of its own.  Usage: quietly CHECK ARGS...
quietly() { A_CI_PROVED="" "$@"; }

# ---- Negative cases -----------------------------------------------------------

# Fails unless COMMAND fails on inputs that were made: an argument in the
# scratch folder that does not exist would make any check fail, for want
# of the input rather than for what it is there to show. A path meant to
# be missing is named no-such*. Holds in a condition too, where bash
# ignores set -e: every step's status is checked.
# Usage: must_fail WHAT COMMAND...
must_fail() {
    local what=$1
    shift
    inputs_made "$what" "$@" || return 1
    if "$@" >/dev/null 2>&1; then
        echo "negative case: $what passed what it must reject" >&2
        return 1
    fi
    echo "negative case: $what rejects it"
}
# must_fail, where the command must fail for the reason it is there for:
# its messages say TEXT (a tool that cannot run fails any check).
# Usage: must_fail_saying WHAT TEXT COMMAND...
must_fail_saying() {
    local what=$1 text=$2 said status=0
    shift 2
    [ -n "$text" ] || { echo "negative case: $what: no text to expect" >&2; return 1; }
    inputs_made "$what" "$@" || return 1
    said=$("$@" 2>&1) || status=$?
    said=$(tr -s '[:space:]' ' ' <<<"$said")  # as one line: CMake wraps its messages
    if [ "$status" -eq 0 ]; then
        echo "negative case: $what passed what it must reject" >&2
        return 1
    elif [[ $said != *"$text"* ]]; then
        echo "negative case: $what failed, but without saying '$text': $said" >&2
        return 1
    fi
    echo "negative case: $what rejects it"
}
inputs_made() {
    local what=$1 argument
    shift
    for argument; do
        if [[ $argument == "$scratch"/* && $(basename "$argument") != no-such* ]] && [ ! -e "$argument" ]; then
            echo "negative case: $what: its input $argument was never made" >&2
            return 1
        fi
    done
}

# ---- The lane's account ------------------------------------------------------------

# Ends a lane: its RESULT line, made of the facts its checks proved
# (A_CI_PROVED), each once, in the order they were proved, and of the
# tests' summaries, if any ran. A lane that proved nothing has checked
# nothing, and fails.  Usage: lane_done
# shellcheck disable=SC2154  # lane is set by lane.sh
lane_done() {
    local proved summaries=""
    readable "$A_CI_PROVED" || return 1
    proved=$(awk '!seen[$0]++' "$A_CI_PROVED")
    [ -n "$proved" ] || { echo "$lane: its checks proved nothing" >&2; return 1; }
    [ ! -s "$scratch/summaries" ] || summaries="; tests: $(joined "$(cat "$scratch/summaries")")"
    echo "RESULT: $lane: $(joined "$proved")$summaries"
}

# The lines given, as one, with "; " between them.  Usage: joined LINES
joined() { awk 'NR > 1 { printf "; " } { printf "%s", $0 } END { print "" }' <<<"$1"; }

# ---- What several checks and set-ups ask ----------------------------------------------

# The process of the wineserver that serves Wine prefix PREFIX, if one
# does.  Usage: wineserver_of PREFIX
wineserver_of() {
    local pid
    for pid in $(pgrep wineserver); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -xF "WINEPREFIX=$1" >/dev/null; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}
# Whether this machine's C library startup files lack control-flow
# protection, so that no program linked with them has it: an empty
# program built with -fcf-protection shows.  Usage: startup_files_lack_cet
# Status 2 where the probe cannot be built or read.
startup_files_lack_cet() {
    local notes
    printf '%s\n' 'int main(void) { return 0; }' >"$scratch/cet.c"
    gcc -O2 -fcf-protection -o "$scratch/cet" "$scratch/cet.c" || { echo "the control-flow probe cannot be built" >&2; return 2; }
    notes=$(readelf -nW "$scratch/cet") || { echo "the control-flow probe cannot be read" >&2; return 2; }
    ! grep 'x86 feature: IBT, SHSTK' >/dev/null <<<"$notes"
}
