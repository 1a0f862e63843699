# shellcheck shell=bash
# CI's checks: each fails with a message of its own saying what is wrong,
# and each is followed by its negative control, control_NAME, which feeds
# it what it must reject (a check that cannot fail is no check). Sourced
# by every lane; defines functions only.
#
# In a pipeline no grep is -q: it would stop at its first match, and the
# writer's SIGPIPE would then fail the whole pipeline (pipefail). The lint
# lane holds every file here to that.

# A lane's own folder (.ci/lib/lane.sh); the driver's set-up uses build-ci.
: "${scratch:=build-ci}"

# Fails unless COMMAND fails, on inputs that were made: an argument in the
# lane's scratch folder that does not exist would make any check fail.
# Usage: must_fail WHAT COMMAND...
must_fail() {
    local what=$1
    shift
    inputs_made "$what" "$@"
    if "$@" >/dev/null 2>&1; then
        echo "negative control: $what passed what it must reject" >&2
        return 1
    fi
    echo "negative control: $what rejects it"
}
# must_fail, where the check must fail for the reason it is there for: its
# messages say TEXT (a tool that cannot run fails any check).
# Usage: must_fail_saying WHAT TEXT COMMAND...
must_fail_saying() {
    local what=$1 text=$2 said status=0
    shift 2
    inputs_made "$what" "$@"
    said=$("$@" 2>&1) || status=$?
    said=$(tr -s '[:space:]' ' ' <<<"$said")  # as one line: CMake wraps its messages
    if [ "$status" -eq 0 ]; then
        echo "negative control: $what passed what it must reject" >&2
        return 1
    elif [[ $said != *"$text"* ]]; then
        echo "negative control: $what failed, but without saying '$text': $said" >&2
        return 1
    fi
    echo "negative control: $what rejects it"
}
inputs_made() {
    local what=$1 argument
    shift
    for argument; do
        if [[ $argument == "$scratch"/* ]] && [ ! -e "$argument" ]; then
            echo "negative control: $what: its input $argument was never made" >&2
            return 1
        fi
    done
}

# The checks most others are made of.  Usage: says FILE TEXT;
# says_not FILE TEXT; has_line FILE LINE; same_bytes A B; differ A B
says() { grep -qF -- "$2" "$1" || { echo "$1 does not say: $2" >&2; return 1; }; }
says_not() { if grep -F -- "$2" "$1"; then echo "$1 says: $2" >&2; return 1; fi; }
has_line() { grep -qxF -- "$2" "$1" || { echo "$1 has no line: $2" >&2; return 1; }; }
same_bytes() { cmp -- "$1" "$2" || { echo "$1 and $2 differ" >&2; return 1; }; }
differ() { if cmp -s -- "$1" "$2"; then echo "$1 and $2 are the same" >&2; return 1; fi; }
control_basic_checks() {
    printf '%s\n' 'a is linked: dynamic' 'A_STATIC:BOOL=ON' >"$scratch/sample.log"
    printf '%s\n' 'a is linked: dynamic' 'A_STATIC:BOOL=OFF' >"$scratch/sample-other.log"
    must_fail "the text check, on a file without the text" says "$scratch/sample.log" "a is linked: static-pie"
    must_fail "the absent-text check, on a file with the text" says_not "$scratch/sample.log" "A_STATIC:"
    must_fail "the line check, on a file with only part of the line" has_line "$scratch/sample.log" "A_STATIC:BOOL=O"
    must_fail "the byte comparison, on two files that differ by a byte" \
        same_bytes "$scratch/sample.log" "$scratch/sample-other.log"
    must_fail "the difference check, on a file and itself" differ "$scratch/sample.log" "$scratch/sample.log"
}

# Fails unless WHAT printed the example's answer.  Usage: answers_example WHAT OUTPUT
answers_example() {
    [ "$2" = "1 5 9 13 " ] || { echo "$1 printed '$2', not '1 5 9 13 '" >&2; return 1; }
}
control_answers_example() {
    must_fail "the answer check, on an answer without its last space" answers_example "a control" "1 5 9 13"
}

# Fails unless the program in DIR (an unpacked package), at PATH inside
# it, answers the example.  Usage: unpacked_answers DIR PATH
unpacked_answers() {
    [ -x "$1/$2" ] || { echo "$1 has no program $2" >&2; return 1; }
    answers_example "$1/$2" "$(echo "7 4 20" | "$1/$2")"
}
control_unpacked_answers() {  # a tree whose program answers wrongly
    mkdir -p "$scratch/wrong/usr/bin"
    printf '%s\n' '#!/bin/sh' 'echo "1 5 9 13"' >"$scratch/wrong/usr/bin/a"
    chmod +x "$scratch/wrong/usr/bin/a"
    must_fail "the packaged answer check, on a package whose program answers wrongly" \
        unpacked_answers "$scratch/wrong" usr/bin/a
    control_answers_example
}

# Fails unless the listing on standard input has a line ending in each of
# the given paths.  Usage: has_files PATH... <LISTING
has_files() {
    local listing path
    listing=$(cat)
    for path in "$@"; do
        grep -q -- "$path\$" <<<"$listing" || { echo "missing from the package: $path" >&2; return 1; }
    done
}
control_has_files() {
    must_fail "the listing check, on a listing that lacks a file" has_files ./usr/bin/a <<<"./usr/bin/ab"
}

# Fails unless every entry of the archive (.tar.gz, .zip or .deb) has the
# mode a user needs: the program and folders 0755, every other file 0644.
# Usage: archive_modes ARCHIVE PROGRAM (the end of its path: /bin/a)
archive_modes() {
    local listing
    case $1 in
        *.deb) listing=$(dpkg-deb -c "$1") ;;
        *) listing=$(bsdtar -tv -f "$1") ;;
    esac || { echo "$1: cannot be listed" >&2; return 1; }
    if awk -v program="$2" '{
            path = $NF; want = "-rw-r--r--"
            if (substr($1, 1, 1) == "d") want = "drwxr-xr-x"
            else if (substr(path, length(path) - length(program) + 1) == program) want = "-rwxr-xr-x"
            if ($1 != want) { bad = 1; print $1 " " path ", not " want }
        } END { exit !bad }' <<<"$listing" >&2; then
        echo "$1: entries above have the wrong mode" >&2
        return 1
    fi
}
control_archive_modes() {  # a .tar.gz whose program no user can run
    mkdir -p "$scratch/modes/a-0-Linux/bin"
    : >"$scratch/modes/a-0-Linux/bin/a"
    chmod 0644 "$scratch/modes/a-0-Linux/bin/a"
    (cd "$scratch/modes" && bsdtar -czf ../modes.tar.gz a-0-Linux)
    must_fail "the mode check, on a .tar.gz whose bin/a is 0644" archive_modes "$scratch/modes.tar.gz" /bin/a
}

# What dh_strip leaves: no symbols, no .comment.  Usage: stripped_as_dh_strips PROGRAM
stripped_as_dh_strips() {
    if readelf -SW "$1" | grep -E '\.(symtab|comment) '; then
        echo "$1 is not stripped as dh_strip strips" >&2
        return 1
    fi
}
control_stripped_as_dh_strips() {  # an unstripped program
    must_fail "the strip check, on a program with its symbols" stripped_as_dh_strips "$1"
    strip -o "$scratch/with-comment" "$1"  # strip alone keeps .comment
    must_fail "the strip check, on a program with .comment" stripped_as_dh_strips "$scratch/with-comment"
}

# No symbol table.  Usage: has_no_symbols PROGRAM
has_no_symbols() { if readelf -SW "$1" | grep -E '\.symtab '; then echo "$1 is not stripped" >&2; return 1; fi; }
control_has_no_symbols() {  # an unstripped program
    must_fail "the strip check, on a program with its symbols" has_no_symbols "$1"
}

# A PE program without its symbols.  Usage: pe_stripped PROGRAM
pe_stripped() {
    if x86_64-w64-mingw32-objdump -t "$1" | grep '^\[' >/dev/null; then echo "$1 has its symbols" >&2; return 1; fi
}
control_pe_stripped() {  # an unstripped a.exe
    must_fail "the PE strip check, on the unstripped a.exe" pe_stripped "$1"
}

# The PE image's time stamp (COFF header, after "PE\0\0" and the machine
# and section count) is 0, as a.exe is linked.  Usage: pe_unstamped FILE
pe_unstamped() {
    local header stamp
    header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ') || return 1
    stamp=$(od -An -tu4 -j$((header + 8)) -N4 "$1" | tr -d ' ')
    [ "$stamp" = 0 ] || { echo "$1 is stamped ${stamp:-?} s after 1970, not 0" >&2; return 1; }
}
control_pe_unstamped() {  # a.exe stripped by binutils with no SOURCE_DATE_EPOCH: the time it ran
    env -u SOURCE_DATE_EPOCH x86_64-w64-mingw32-strip -o "$scratch/stamped.exe" "$1"
    must_fail_saying "the PE time stamp check, on a.exe stripped now" "not 0" pe_unstamped "$scratch/stamped.exe"
}

# cpack, run as COMMAND..., fails, says TEXT and leaves no package in the
# folder it ran in.  Usage: package_fails_cleanly TEXT COMMAND...
package_fails_cleanly() {
    local text=$1 said status=0 left
    shift
    said=$("$@" 2>&1) || status=$?
    said=$(tr -s '[:space:]' ' ' <<<"$said")
    left=$(find . -maxdepth 1 \( -name 'a-*.tar.gz' -o -name 'a-*.zip' -o -name 'a_*.deb' \) -print)
    if [ "$status" -eq 0 ]; then
        echo "$*: a package was made: $said" >&2
        return 1
    elif [[ $said != *"$text"* ]]; then
        echo "$*: failed without saying '$text': $said" >&2
        return 1
    elif [ -n "$left" ]; then
        echo "$*: failed, but left $left" >&2
        return 1
    fi
}
control_package_fails_cleanly() {  # a cpack that packs, and one that fails but leaves its package
    printf '%s\n' '#!/bin/sh' 'echo "the tool failed"; : >a-1.1.0-Linux-x86_64.tar.gz; exit 1' >"$scratch/leaves-package"
    chmod +x "$scratch/leaves-package"
    mkdir -p "$scratch/left"
    (cd "$scratch/left" && must_fail_saying "the failed-package check, on a cpack that leaves its package" "left" \
        package_fails_cleanly "tool failed" ../leaves-package)
    printf '%s\n' '#!/bin/sh' 'echo "the tool failed"; exit 0' >"$scratch/packs"
    chmod +x "$scratch/packs"
    (cd "$scratch/left" && rm -f a-* && must_fail_saying "the failed-package check, on a cpack that packs" \
        "a package was made" package_fails_cleanly "tool failed" ../packs)
}

# The package BUILD makes is named for the processor its program is
# built for, as readelf reads it.  Usage: package_named_for_program BUILD
package_named_for_program() {
    local name machine processor
    name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
    machine=$(readelf -h "$1/a" | sed -n 's/^ *Machine: *//p')
    case "$machine" in
        *X86-64) processor=x86_64 ;;
        *80386) processor=i686 ;;
        AArch64) processor=aarch64 ;;
        *S/390) processor=s390x ;;
        *) echo "$1/a: a machine this check does not name: $machine" >&2; return 1 ;;
    esac
    [[ $name == *"-Linux-$processor" ]] || { echo "$1: the package $name holds a program for $processor" >&2; return 1; }
}
control_package_named_for_program() {  # a package named for i686 around the x86-64 program
    mkdir -p "$scratch/misnamed"
    cp "$1/a" "$scratch/misnamed/a"
    echo 'set(CPACK_PACKAGE_FILE_NAME "a-1.1.0-Linux-i686")' >"$scratch/misnamed/CPackConfig.cmake"
    must_fail_saying "the package name check, on an i686 name around an x86-64 program" "holds a program for" \
        package_named_for_program "$scratch/misnamed"
}

# The program, run by qemu one instruction a block (-singlestep, each one
# a line of -d exec,nochain), takes at most MOST instructions a value for
# step 1 between FROM and TO values: the difference of the two runs leaves
# start-up out. 20000 to 40000 runs the one-low-group kept-text writer,
# 1000 to 9000 the writer of four-digit values.
# Usage: instructions_per_value EMULATOR PROGRAM MOST FROM TO [EMULATOR_ARG...]
instructions_per_value() {
    local emulator=$1 program=$2 most=$3 from=$4 to=$5 counts=() n per
    shift 5
    for n in "$from" "$to"; do
        "$emulator" "$@" -singlestep -d exec,nochain -D "$scratch/trace" "$program" <<<"0 1 $n" >/dev/null || return 1
        counts+=("$(grep -c '^Trace' "$scratch/trace")")
    done
    rm -f "$scratch/trace"
    per=$(awk -v a="${counts[0]}" -v b="${counts[1]}" -v n=$((to - from)) 'BEGIN { printf "%.2f", (b - a) / n }')
    if ! awk -v p="$per" -v m="$most" 'BEGIN { exit !(p > 0 && p <= m) }'; then
        echo "$program: $per instructions a value for step 1 from $from to $to values, not at most $most" >&2
        return 1
    fi
    echo "$program: $per instructions a value for step 1 from $from to $to values"
}
control_instructions_per_value() {  # the same program held to fewer than it takes
    must_fail_saying "the instruction count, held to 9 a value" "not at most 9" \
        instructions_per_value "$1" "$2" 9 20000 40000 "${@:3}"
}

# The file was written at a umask that lets the group write.  Usage: group_writable FILE
group_writable() { [ -n "$(find "$1" -maxdepth 0 -perm -g+w)" ] || { echo "$1 is not group-writable" >&2; return 1; }; }
control_group_writable() {
    (umask 022 && : >"$scratch/umask-022")
    must_fail "the umask check, on a file written at umask 022" group_writable "$scratch/umask-022"
}

# lintian as Debian checks a package, but for what belongs to whoever
# makes a Debian source package (the maintainer's contact, a
# Debian-format changelog: lintian takes a version without a Debian
# revision for a native package, whose changelog.gz it reads as one) and
# the one-letter name, which is the program's.  Usage: lintian_passes DEB
lintian_passes() {
    lintian --pedantic --fail-on error,warning \
        --suppress-tags bad-package-name,malformed-contact,syntax-error-in-debian-changelog "$1"
}
# A .deb of one control file, depending on DEPENDS (none when empty).
# Usage: deb_of_control DEPENDS OUTPUT
deb_of_control() {
    rm -rf "$2" "$scratch/control-deb" && mkdir -p "$scratch/control-deb/DEBIAN"
    {
        printf '%s\n' 'Package: other' 'Version: 1' 'Architecture: all' 'Maintainer: nobody <nobody@example.org>'
        [ -z "$1" ] || echo "Depends: $1"
        echo 'Description: a package that depends on another library'
    } >"$scratch/control-deb/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$scratch/control-deb" "$2" >/dev/null
}
control_lintian_passes() {
    deb_of_control "" "$scratch/no-copyright.deb"
    must_fail "lintian, on a .deb with no copyright file" lintian_passes "$scratch/no-copyright.deb"
}

# A dynamic a's .deb declares the C library it links, as lintian asks.
# Usage: declares_libc DEB
declares_libc() {
    dpkg-deb -f "$1" Depends | grep -E '(^|, )libc6( |,|$)' >/dev/null ||
        { echo "$1 declares no libc6 in Depends" >&2; return 1; }
}
control_declares_libc() {  # a package with no Depends, one with another library, one whose name holds libc6's
    local other
    for other in '' 'libstdc++6 (>= 12)' 'libc6-dev'; do
        deb_of_control "$other" "$scratch/other.deb"
        must_fail "the Depends check, on a .deb that depends on '$other'" declares_libc "$scratch/other.deb"
    done
}

# What tests/check_hardening.cmake checks of an ELF program (see there).
# Usage: hardening_holds READELF PROGRAM [NAME=VALUE...]
hardening_holds() {
    local readelf=$1 program=$2 definitions=() each
    shift 2
    for each; do definitions+=("-D$each"); done
    cmake -DREADELF="$readelf" -DPROGRAM="$program" "${definitions[@]}" -P tests/check_hardening.cmake
}
# Hardened in every way but position independence, built by CXX.
# Usage: control_hardening_holds CXX READELF [NAME=VALUE...]
control_hardening_holds() {
    local cxx=$1
    shift
    "$cxx" -no-pie -fstack-protector-all -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack \
        -o "$scratch/no-pie" -x c++ - <<<'int main() { return 0; }'
    must_fail "the hardening check ($*), on a program that is not a PIE" hardening_holds "$1" "$scratch/no-pie" "${@:2}"
}
# a's object in the cross build of TARGET carries the note of control-flow
# protection (KIND: x86, IBT and SHSTK; arm, BTI and PAC), which the
# program has only where the C library's startup files do too.
# Usage: object_protected TARGET MACHINE KIND
object_protected() {
    hardening_holds "$1-linux-gnu-readelf" "build-$1/a" "MACHINE=$2" "CONTROL_FLOW=$3" \
        "OBJECTS=build-$1/CMakeFiles/a.dir/a.cpp.o"
}
# Usage: control_object_protected TARGET MACHINE KIND OPTION (which turns the protection off)
control_object_protected() {
    "$1-linux-gnu-g++" -O2 "$4" -c -o "$scratch/unprotected.o" -x c++ - <<<'int f(int x) { return x + 1; }'
    must_fail_saying "the control-flow check, on a $1 object built with $4" "has no control-flow protection" \
        hardening_holds "$1-linux-gnu-readelf" "build-$1/a" "MACHINE=$2" "CONTROL_FLOW=$3" \
        "OBJECTS=$scratch/unprotected.o"
}

# Hardened in every way but fortify, which it could use (memcpy of a size
# known only at run time into a buffer of known size), and an object
# without control-flow protection: made by gcc for this machine.
unfortified_program() {
    printf '%s\n' '#include <string.h>' 'char b[16];' \
        'int main(int c, char **v) { memcpy(b, v[0], (size_t)c); return b[1]; }' >"$scratch/unfortified.c"
    gcc -O2 -fPIE -pie -fstack-protector-strong -fstack-clash-protection -fcf-protection -U_FORTIFY_SOURCE \
        -Wl,-z,relro -Wl,-z,now -o "$scratch/unfortified" "$scratch/unfortified.c"
    gcc -O2 -fcf-protection=none -c -o "$scratch/no-cet.o" "$scratch/unfortified.c"
}
# The negative controls of Hardening.Executable's FORTIFIED and
# CONTROL_FLOW checks (tests/check_hardening.cmake), which ctest runs.
check_hardening_cmake_rejects_unfortified() {  # after unfortified_program
    must_fail "the fortify check, on a program not fortified" \
        hardening_holds readelf "$scratch/unfortified" FORTIFIED=ON
    must_fail "the control-flow check, on an object without it" \
        hardening_holds readelf "$scratch/unfortified" CONTROL_FLOW=x86 "OBJECTS=$scratch/no-cet.o"
}

# hardening-check, with no check turned off where this toolchain can make
# a program with control-flow protection at all: it shows in a program only
# where every object of the link has it, and Debian 12's startup files
# (crti.o, Scrt1.o) have neither the note nor the instructions. There a's
# own object must have it.  Usage: hardened_as_distributions_harden BUILD
has_cet_note() {
    readelf -nW "$1" | grep 'x86 feature: IBT, SHSTK' >/dev/null || { echo "$1 has no control-flow protection" >&2; return 1; }
}
startup_files_lack_cet() {
    printf '%s\n' 'int main(void) { return 0; }' >"$scratch/cet.c"
    gcc -O2 -fcf-protection -o "$scratch/cet" "$scratch/cet.c"
    ! has_cet_note "$scratch/cet" 2>/dev/null
}
hardened_as_distributions_harden() {
    if [ "$(uname -m)" != x86_64 ]; then
        hardening-check "$1/a"
    elif startup_files_lack_cet; then
        echo "note: this C library's startup files have no control-flow protection, so no program linked with them has it"
        has_cet_note "$1/CMakeFiles/a.dir/a.cpp.o"
        hardening-check --nocfprotection "$1/a"
    else
        hardening-check "$1/a"
    fi
}
control_hardened_as_distributions_harden() {  # after unfortified_program
    local cet_option=()
    if [ "$(uname -m)" = x86_64 ] && startup_files_lack_cet; then cet_option=(--nocfprotection); fi
    must_fail "hardening-check, on a program not fortified" hardening-check "${cet_option[@]}" "$scratch/unfortified"
    must_fail "the control-flow note check, on an object built without it" has_cet_note "$scratch/no-cet.o"
}

# A multi-configuration BUILD holds CONFIG's a and no other
# configuration's.  Usage: built_only BUILD CONFIG
built_only() {
    local other
    [ -x "$1/$2/a" ] || { echo "$1: no $2 a was built" >&2; return 1; }
    for other in Debug Release RelWithDebInfo MinSizeRel; do
        [ "$other" = "$2" ] || [ ! -e "$1/$other/a" ] || { echo "$1: $other was built too" >&2; return 1; }
    done
}
control_built_only() {  # a build of Debug and Release both
    mkdir -p "$scratch/both/Debug" "$scratch/both/Release"
    printf '%s\n' '#!/bin/sh' >"$scratch/both/Debug/a"
    cp "$scratch/both/Debug/a" "$scratch/both/Release/a"
    chmod +x "$scratch/both/Debug/a" "$scratch/both/Release/a"
    must_fail "the one-configuration check, on a build of two" built_only "$scratch/both" Release
    rm "$scratch/both/Release/a"
    must_fail "the one-configuration check, on a build without the one asked for" built_only "$scratch/both" Release
}

# The compile of a.cpp in BUILD has -Os.  Usage: built_for_size BUILD
built_for_size() {
    grep -- ' -Os ' "$1/CMakeFiles/a.dir/flags.make" >/dev/null || { echo "$1: a is not built with -Os" >&2; return 1; }
}
control_built_for_size() {  # a build with the default flags
    must_fail "the -Os check, on the default build" built_for_size "$1"
}

# a.cpp is compiled in BUILD with each FLAG, a word of the compile flags
# or definitions in its flags.make: what the build adds, where no check of
# the program can see it go (a level of fortify, stack clash probes in code
# with no frame of a page).  Usage: compiled_with BUILD FLAG...
compiled_with() {
    local flags flag
    flags=$(sed -n 's/^CXX_\(FLAGS\|DEFINES\) = //p' "$1/CMakeFiles/a.dir/flags.make" | tr '\n' ' ')
    [ -n "$flags" ] || { echo "$1: no compile flags for a" >&2; return 1; }
    for flag in "${@:2}"; do
        [[ " $flags " == *" $flag "* ]] || { echo "$1: a is compiled without $flag: $flags" >&2; return 1; }
    done
}
control_compiled_with() {  # a build whose fortify level is 2 and that lacks stack clash protection
    mkdir -p "$scratch/weaker/CMakeFiles/a.dir"
    printf '%s\n' 'CXX_DEFINES = -D_FORTIFY_SOURCE=2' 'CXX_FLAGS = -O3 -fstack-protector-strong -fcf-protection' \
        >"$scratch/weaker/CMakeFiles/a.dir/flags.make"
    must_fail "the compile flag check, on fortify level 2" compiled_with "$scratch/weaker" -D_FORTIFY_SOURCE=3
    must_fail "the compile flag check, without stack clash protection" \
        compiled_with "$scratch/weaker" -fstack-clash-protection
}

# a's link line in BUILD has each FLAG.  Usage: linked_with BUILD FLAG...
linked_with() {
    local link flag
    link=$(cat "$1/CMakeFiles/a.dir/link.txt" 2>/dev/null)
    [ -n "$link" ] || { echo "$1: no link line for a" >&2; return 1; }
    for flag in "${@:2}"; do
        [[ " $link " == *" $flag "* ]] || { echo "$1: a is linked without $flag: $link" >&2; return 1; }
    done
}
control_linked_with() {  # a link without BIND_NOW
    mkdir -p "$scratch/lazy/CMakeFiles/a.dir"
    echo 'c++ -O3 -Wl,-z,relro CMakeFiles/a.dir/a.cpp.o -o a' >"$scratch/lazy/CMakeFiles/a.dir/link.txt"
    must_fail_saying "the link flag check, on a link without -z now" "linked without -Wl,-z,now" \
        linked_with "$scratch/lazy" -Wl,-z,relro -Wl,-z,now
}

# The builder's choices hold in BUILD: none of the project's own hardening
# or loop-alignment flags on a's compile line or its RELRO and BIND_NOW on
# its link line, where the builder's flags named their families, and the
# optimisation level the last -O of the compile line.
# Usage: keeps_builders_flags BUILD LEVEL
keeps_builders_flags() {
    local flags link flag level
    flags=$(sed -n 's/^CXX_FLAGS = //p' "$1/CMakeFiles/a.dir/flags.make" 2>/dev/null)
    link=$(cat "$1/CMakeFiles/a.dir/link.txt" 2>/dev/null)
    [ -n "$flags" ] && [ -n "$link" ] || { echo "$1: no compile or link line for a" >&2; return 1; }
    for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection -falign-loops=64; do
        if [[ " $flags " == *" $flag "* ]]; then
            echo "$1: a is compiled with the project's $flag, after the builder's choice: $flags" >&2
            return 1
        fi
    done
    for flag in -Wl,-z,relro -Wl,-z,now; do
        if [[ " $link " == *" $flag "* ]]; then
            echo "$1: a is linked with the project's $flag, after the builder's choice: $link" >&2
            return 1
        fi
    done
    level=$(grep -oE '(^| )-O[^ ]*' <<<"$flags" | tail -n 1 | tr -d ' ')
    [ "$level" = "$2" ] || { echo "$1: a is optimised at ${level:-no level}, not at $2: $flags" >&2; return 1; }
}
# Usage: control_keeps_builders_flags DEFAULT_BUILD RELEASE_BUILD_WITH_O2
control_keeps_builders_flags() {
    must_fail_saying "the builder's flag check, on the default build's flags" "after the builder's choice" \
        keeps_builders_flags "$1" -O3
    must_fail_saying "the builder's flag check, on Release's -O3 after the builder's -O2" "optimised at -O3" \
        keeps_builders_flags "$2" -O2
}

# A compile of a.cpp in the build log has -O3.  Usage: optimised_in LOG
optimised_in() { grep -E -- ' -O3 .*a\.cpp' "$1" >/dev/null || { echo "$1: a is built without -O3" >&2; return 1; }; }
control_optimised_in() {
    echo 'c++ -O0 -c a.cpp' >"$scratch/unoptimised.log"
    must_fail "the optimisation check, on a compile at -O0" optimised_in "$scratch/unoptimised.log"
}

# The program in BUILD is the kind configure said it is (A_LINKED_AS), as
# readelf shows it. Usage: linked_as_said READELF BUILD [PROGRAM]
linked_as_said() {
    local said
    said=$(sed -n 's/^A_LINKED_AS:INTERNAL=//p' "$2/CMakeCache.txt")
    [ -n "$said" ] || { echo "$2: configure said nothing of how a is linked" >&2; return 1; }
    cmake -DREADELF="$1" -DPROGRAM="${3:-$2/a}" -DEXPECTED="$said" -P tests/check_executable_kind.cmake
}
# Usage: control_linked_as_said READELF BUILD PROGRAM (of another kind than BUILD's)
control_linked_as_said() {
    must_fail "the link kind check, on a program of another kind" linked_as_said "$1" "$2" "$3"
}

# A Mach-O executable of ARCH (as file names it) that is a PIE.
# Usage: mach_o_pie_of ARCH PROGRAM
mach_o_pie_of() {
    local described
    described=$(file -b "$2")
    case $described in
        "Mach-O 64-bit $1 executable, flags:<"*"|PIE"*">") ;;
        *) echo "$2: not a Mach-O $1 PIE: $described" >&2; return 1 ;;
    esac
}
control_mach_o_pie_of() {  # an x86-64 Mach-O PIE, an ELF program
    must_fail "the Mach-O check, on the other processor's program" mach_o_pie_of arm64 "$1"
    must_fail "the Mach-O check, on an ELF program" mach_o_pie_of x86_64 "$2"
    # The same program with its header's MH_PIE flag (0x200000) cleared.
    cp "$1" "$scratch/macos-no-pie"
    local flags
    flags=$(od -An -tu4 -j24 -N4 "$scratch/macos-no-pie")
    flags=$((flags & ~0x200000))
    # shellcheck disable=SC2059  # the format is the four bytes
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((flags & 255)) $((flags >> 8 & 255)) $((flags >> 16 & 255)) \
        $((flags >> 24 & 255)))" | dd of="$scratch/macos-no-pie" bs=1 seek=24 count=4 conv=notrunc 2>/dev/null
    must_fail "the Mach-O check, on a Mach-O executable that is not a PIE" mach_o_pie_of x86_64 "$scratch/macos-no-pie"
}

# A Mach-O program calls the stack protector.  Usage: stack_protected PROGRAM
stack_protected() { llvm-nm -u "$1" | grep '___stack_chk_fail$' >/dev/null || { echo "$1: no stack protector" >&2; return 1; }; }
control_stack_protected() {
    printf '%s\n' 'int main(void) { return 0; }' >"$scratch/plain.c"
    "$PWD/cmake/zig/x86_64-macos-cc" -fno-stack-protector -o "$scratch/macos-unprotected" "$scratch/plain.c"
    must_fail "the stack protector check, on a program built without it" stack_protected "$scratch/macos-unprotected"
}

# The runtime options (" -MD ", " -MT ", ...) listed in FILE, one a
# compile, are three and all the DLL C runtime.  Usage: all_dll_runtime FILE
all_dll_runtime() {
    local runtimes
    runtimes=$(sort -u "$1" | tr -d ' ')
    if [ "$(wc -l <"$1")" -ne 3 ] || [ "$runtimes" != "-MD" ]; then
        echo "the tests and GoogleTest do not all link the DLL C runtime: $(tr '\n' ' ' <"$1")" >&2
        return 1
    fi
}
control_all_dll_runtime() {
    printf '%s\n' ' -MD ' ' -MT ' ' -MD ' >"$scratch/mixed-runtimes"
    must_fail "the C runtime check, on a mix of -MD and -MT" all_dll_runtime "$scratch/mixed-runtimes"
}

# Each named test was run by ctest and passed, not skipped: a test that
# skips for want of what the lane should have built (a_seams) shows
# nothing.  Usage: ran_and_passed CTEST_OUTPUT TEST...
ran_and_passed() {
    local test
    for test in "${@:2}"; do
        grep -E "Test +#[0-9]+: $test \.+ +Passed" "$1" >/dev/null ||
            { echo "$1: $test did not run and pass: $(grep -F " $test " "$1" || echo "not run")" >&2; return 1; }
    done
}
control_ran_and_passed() {
    printf '%s\n' '1/2 Test #1: Seam.Fired ..............***Skipped   0.01 sec' \
        '2/2 Test #2: Other.Test ..............   Passed    0.01 sec' >"$scratch/skipped.log"
    must_fail "the ran-and-passed check, on a test that skipped" ran_and_passed "$scratch/skipped.log" Seam.Fired
    must_fail "the ran-and-passed check, on a test not run" ran_and_passed "$scratch/skipped.log" Seam.Other
}

# Where .ci/run mounted a small disk for the lane (A_TEST_SMALL_DISK, set
# empty where it could not), the test that fills it ran and passed.
# Usage: small_disk_tested CTEST_OUTPUT
small_disk_tested() {
    [ -n "${A_TEST_SMALL_DISK+set}" ] ||
        { echo "A_TEST_SMALL_DISK is not set: the lane's small disk was not set up" >&2; return 1; }
    [ -z "$A_TEST_SMALL_DISK" ] || ran_and_passed "$1" WriteFailure.SinkFullPartWayThroughABlock
}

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
# The wineserver that .ci/run started for the lanes (A_CI_WINESERVER, its
# process) still runs: one that had ended would be started again by a
# test, holding that test's standard streams.  Usage: wineserver_kept
wineserver_kept() {
    [ "$(wineserver_of "$WINEPREFIX")" = "${A_CI_WINESERVER:-none}" ] ||
        { echo "the wineserver of the set-up (${A_CI_WINESERVER:-none}) no longer serves $WINEPREFIX" >&2; return 1; }
}
control_wineserver_kept() {
    # shellcheck disable=SC2034  # read by wineserver_kept
    local A_CI_WINESERVER=$$
    must_fail "the wineserver check, on a process that is no wineserver" wineserver_kept
}

# Every entry of the archive (.tar.gz or .zip) has owner and group 0.
# Usage: owned_by_root ARCHIVE
owned_by_root() {
    local listing
    listing=$(bsdtar -tv --numeric-owner -f "$1") || { echo "$1: cannot be listed" >&2; return 1; }
    if awk '$3 != "0" || $4 != "0" { bad = 1; print } END { exit !bad }' <<<"$listing" >&2; then
        echo "$1: entries above are not owned by 0:0" >&2
        return 1
    fi
}

# Every DOS time in the .zip is SOURCE_DATE_EPOCH in UTC, to the two
# seconds a DOS time has.  Usage: zip_times_in_utc ZIP
zip_times_in_utc() {
    local expected times
    expected=$(LC_ALL=C date -u -d "@$((SOURCE_DATE_EPOCH - SOURCE_DATE_EPOCH % 2))" '+%Y %b %d %H:%M:%S')
    times=$(LC_ALL=C zipinfo -v "$1" | sed -n 's/^ *file last modified on (DOS date\/time): *//p' | sort -u)
    if [ -z "$times" ] || [ "$times" != "$expected" ]; then
        echo "$1: DOS times '$(tr '\n' ',' <<<"$times")', not $expected (UTC)" >&2
        return 1
    fi
}

# The .deb, .tar.gz and .zip in A's build-linux and build-windows, compared
# byte for byte with B's.  Usage: same_packages A B
same_packages() {
    local package
    for package in "$1"/build-linux/a_*.deb "$1"/build-linux/a-*.tar.gz "$1"/build-windows/a-*.zip; do
        [ -f "$package" ] || { echo "no package $package" >&2; return 1; }
        same_bytes "$package" "$2/${package#"$1"/}"
    done
}
# The controls of the three above, each on CPack's own archives made by
# nobody in Kiritimati (the packages in DIR/build-linux and
# DIR/build-windows), the last against the set in REFERENCE.
# Usage: control_owned_by_root DIR; control_zip_times_in_utc DIR; control_same_packages DIR REFERENCE
control_owned_by_root() {
    must_fail "the owner check, on CPack's .tar.gz built by nobody" owned_by_root "$1"/build-linux/a-*.tar.gz
    must_fail "the owner check, on CPack's .zip built by nobody" owned_by_root "$1"/build-windows/a-*.zip
}
control_zip_times_in_utc() {
    must_fail "the UTC check, on CPack's .zip built in Kiritimati" zip_times_in_utc "$1"/build-windows/a-*.zip
}
control_same_packages() {
    must_fail "the package comparison, on CPack's archives built by nobody" same_packages "$2" "$1"
}

# At warning severity, shellcheck finds nothing in the shell files given.
# Usage: shellcheck_clean FILE...
shellcheck_clean() { shellcheck -S warning -x "$@" || { echo "shellcheck warns of the files above" >&2; return 1; }; }
control_shellcheck_clean() {
    printf '%s\n' '#!/usr/bin/env bash' 'cd $1' 'rm -rf $1/' >"$scratch/warned.sh"  # SC2164: a cd that may fail
    must_fail "shellcheck, on a script with a warning" shellcheck_clean "$scratch/warned.sh"
}

# The bench scripts take their timing helpers from bench/lib.sh, none of
# its own (copies drift: one divided by zero), and its ratio and median
# survive what a run too short to time gives them.
# Usage: bench_helpers_shared LIB SCRIPT...
bench_helpers_shared() {
    local lib=$1 said script scripts=()
    shift
    for script in "$@"; do [ "$script" -ef "$lib" ] || scripts+=("$script"); done
    if grep -nE '^[[:space:]]*(cpu|median|ratio)\(\)|^[[:space:]]*pin=\(' "${scripts[@]}"; then
        echo "a bench script above defines a helper of $lib" >&2
        return 1
    fi
    # shellcheck source=bench/lib.sh
    said=$(source "$lib" && ratio 5 0 && echo && ratio 3 "" && echo && echo "3 1 2" | median && : | median) || return 1
    if [ "$said" != $'n/a\nn/a\n2\nn/a' ]; then
        echo "$lib: ratio 5 0, ratio 3 '', the median of 3 1 2 and of nothing gave: $said" >&2
        return 1
    fi
}
control_bench_helpers_shared() {
    cp bench/lib.sh "$scratch/lib.sh"
    printf '%s\n' '#!/usr/bin/env bash' "ratio() { awk -v a=\"\$1\" -v b=\"\$2\" 'BEGIN { printf \"%.3f\", a / b }'; }" \
        >"$scratch/own-ratio.sh"
    must_fail_saying "the bench helper check, on a script with its own ratio" "defines a helper" \
        bench_helpers_shared "$scratch/lib.sh" "$scratch/own-ratio.sh"
    sed 's|if (b + 0 > 0) printf "%.3f", a / b; else printf "n/a"|printf "%.3f", a / b|' bench/lib.sh >"$scratch/dividing-lib.sh"
    must_fail_saying "the bench helper check, on a ratio that divides by zero" "gave" \
        bench_helpers_shared "$scratch/dividing-lib.sh" bench/run.sh
}

# No pipeline of the files given ends in grep -q (see the top of this file).
# Usage: no_quiet_grep_in_pipelines FILE...
no_quiet_grep_in_pipelines() {
    if grep -nE '\|[[:space:]]*grep[[:space:]]+(-[a-zA-Z]*[[:space:]]+)*-[a-zA-Z]*q' "$@"; then
        echo "a pipeline above ends in grep -q" >&2
        return 1
    fi
}
control_no_quiet_grep_in_pipelines() {
    local quiet=q  # not written whole, or this file would fail the check
    printf '%s\n' "readelf -SW a | grep -E -$quiet symtab" >"$scratch/quiet-grep.sh"
    must_fail "the pipeline check, on a grep -q at the end of one" no_quiet_grep_in_pipelines "$scratch/quiet-grep.sh"
}

# The lanes a document lists: README.md names each in double quotes in
# the list after "CI (`.ci/run`) has these lanes", CONTRIBUTING.md in the
# first column of its table of lanes.  Usage: readme_lanes FILE; contributing_lanes FILE
readme_lanes() {
    awk '/^CI \(`\.ci\/run`\) has these lanes/ { found = 1 } found && /^- / { listing = 1 }
        listing && /^$/ { exit } listing' "$1" |
        grep -oE '"[a-z0-9-]+"' | tr -d '"' | sort
}
contributing_lanes() {
    awk -F '|' '/^\| lane \|/ { found = 1; getline; next } found && !/^\|/ { exit }
        found { gsub(/ /, "", $2); gsub(/,/, "\n", $2); print $2 }' "$1" | sort
}
# Fails unless the document lists exactly the files in .ci/lanes.
# Usage: lists_the_lanes readme_lanes|contributing_lanes FILE
lists_the_lanes() {
    local listed actual
    listed=$("$1" "$2") || true  # none listed
    actual=$(find .ci/lanes -type f -printf '%f\n' | sort)
    [ "$listed" = "$actual" ] || {
        echo "$2 lists the lanes '$(tr '\n' ' ' <<<"$listed")', not '$(tr '\n' ' ' <<<"$actual")'" >&2
        return 1
    }
}
control_lists_the_lanes() {
    sed 's/^- "sanitize": /- sanitize: /' README.md >"$scratch/README.md"
    must_fail "the README's lane list, with a lane left out" lists_the_lanes readme_lanes "$scratch/README.md"
    sed 's/^| sanitize |/| sanitize | nosuch |/; s/^| lint |/| lint, nosuch |/' CONTRIBUTING.md >"$scratch/CONTRIBUTING.md"
    must_fail "the CONTRIBUTING lane table, with a lane that is not one" \
        lists_the_lanes contributing_lanes "$scratch/CONTRIBUTING.md"
}

# No lane file defines a function: what lanes share is in .ci/lib.
# Usage: defines_no_function FILE...
defines_no_function() {
    if grep -nE '^[[:space:]]*(function[[:space:]]+)?[A-Za-z_][A-Za-z0-9_-]*[[:space:]]*\(\)' "$@"; then
        echo "a lane above defines a function" >&2
        return 1
    fi
}
control_defines_no_function() {
    printf '%s\n' 'source lane.sh' '    built_for_size() { true; }' >"$scratch/lane-with-function"
    must_fail "the no-function check, on a lane that defines one" defines_no_function "$scratch/lane-with-function"
}

# logged keeps set -e in the block it runs: a block whose first step fails
# fails, though its last succeeds. (Called at the top of a script of its
# own: inside must_fail, as in any condition, bash ignores set -e.)
control_logged() {
    : >"$scratch/logged.log"
    must_fail "logged, on a function whose first step fails" bash -c 'set -euo pipefail
        source .ci/lib/checks.sh
        source .ci/lib/build.sh
        logged "$1" logged_control_block' control "$scratch/logged.log"
}
logged_control_block() {
    false
    true
}

# apt_get (.ci/lib/setup.sh) waits for dpkg's lock, held here by another
# process for 3 s, rather than failing: an install of a package already
# installed takes the lock and changes nothing.  Usage: waits_for_dpkg_lock
waits_for_dpkg_lock() {
    rm -f "$scratch/held"
    python3 -c 'import fcntl, os, sys, time
fd = os.open("/var/lib/dpkg/lock-frontend", os.O_RDWR | os.O_CREAT)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[1], "w").close()
time.sleep(3)' "$scratch/held" &
    local holder=$! tries=0
    until [ -e "$scratch/held" ]; do
        [ $((tries += 1)) -le 300 ] || { echo "the lock was never taken" >&2; return 1; }
        sleep 0.1
    done
    apt_get install -y coreutils || { wait "$holder"; echo "apt did not wait for a held lock" >&2; return 1; }
    wait "$holder"
}
control_waits_for_dpkg_lock() {
    # shellcheck disable=SC2034  # read by apt_get and while_locked
    local apt_lock_seconds=0
    must_fail "the lock wait check, with apt told not to wait" waits_for_dpkg_lock
}

# while_locked (.ci/lib/setup.sh) tries again while, and only while, the
# command says another process holds a lock: a stand-in that says so
# twice, then succeeds, is run three times.  Usage: tries_again_while_locked
locked_twice() {
    echo "try" >>"$scratch/tries"
    [ "$(wc -l <"$scratch/tries")" -gt 2 ] || { echo "E: Could not get lock /var/lib/apt/lists/lock" >&2; return 100; }
}
tries_again_while_locked() {
    rm -f "$scratch/tries"
    while_locked locked_twice
    [ "$(wc -l <"$scratch/tries")" -eq 3 ] || { echo "while_locked tried $(wc -l <"$scratch/tries") times, not 3" >&2; return 1; }
}
control_tries_again_while_locked() {
    # shellcheck disable=SC2034  # read by apt_get and while_locked
    local apt_lock_seconds=0
    must_fail "the lock retry check, with no wait allowed" tries_again_while_locked
}
failing_otherwise() {
    echo "try" >>"$scratch/tries"
    echo "E: Unable to locate package nosuch" >&2
    return 100
}
# A failure that is not a lock is not tried again.
fails_at_once_unless_locked() {
    rm -f "$scratch/tries"
    if while_locked failing_otherwise; then echo "while_locked passed a failure" >&2; return 1; fi
    [ "$(wc -l <"$scratch/tries")" -eq 1 ] || { echo "while_locked tried again after a failure that is no lock" >&2; return 1; }
}

# A lane that uses a check also runs its negative control, and a lane that
# runs a control also uses its check: for each control_NAME here, a lane's
# commands name both NAME and control_NAME, or neither
# (control_basic_checks stands for the five basic checks).
# Usage: controls_beside_checks LANE_FILE...
controls_beside_checks() {
    local lane name uses status=0 names
    names=$(sed -n 's/^control_\([A-Za-z_]*\)() {.*/\1/p' .ci/lib/checks.sh)
    for lane; do
        for name in $names; do
            uses=$name
            [ "$name" != basic_checks ] || uses="says|says_not|has_line|same_bytes|differ"
            if grep -v '^[[:space:]]*#' "$lane" | grep -v "control_$name" | grep -wE -- "$uses" >/dev/null; then
                grep -w -- "control_$name" "$lane" >/dev/null ||
                    { echo "$lane uses $name without its control, control_$name" >&2; status=1; }
            elif grep -w -- "control_$name" "$lane" >/dev/null; then
                echo "$lane runs control_$name, but not the check it controls" >&2
                status=1
            fi
        done
    done
    return "$status"
}
control_controls_beside_checks() {
    printf '%s\n' 'source lane.sh' 'stripped_as_dh_strips build/a' >"$scratch/lane-without-control"
    must_fail "the controls check, on a lane that runs a check without its control" \
        controls_beside_checks "$scratch/lane-without-control"
    printf '%s\n' 'source lane.sh' 'control_stripped_as_dh_strips build/a' >"$scratch/lane-without-check"
    must_fail "the controls check, on a lane that runs a control without its check" \
        controls_beside_checks "$scratch/lane-without-check"
}
