# shellcheck shell=bash
# CI's checks, and nothing else: every function defined here is a check.
# Each fails with a message of its own on standard error saying what is
# wrong, also when an input it reads was never made, and once it has
# passed writes down the fact it showed (proved, common.sh), which the
# lane that runs it declares in its header. Each has a table of cases,
# cases_NAME in .ci/cases/checks.sh, that the lint lane runs: inputs it
# must pass, with the fact each proves, and inputs it must reject, with
# what it must say. Sourced by every lane; defines functions only.
#
# In a pipeline no grep is -q: it would stop at its first match, and the
# writer's SIGPIPE would then fail the whole pipeline (pipefail). The lint
# lane holds every file here to that.

# shellcheck source=.ci/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# ---- Text -----------------------------------------------------------------

# FILE holds TEXT; does not hold it (and is not empty); has LINE as a whole
# line.  Usage: says FILE TEXT; says_not FILE TEXT; has_line FILE LINE
says() {
    [ -n "${2:-}" ] || { echo "says: no text to look for" >&2; return 1; }
    readable "$1" || return 1
    grep -qF -- "$2" "$1" || { echo "$1 does not say: $2" >&2; return 1; }
    proved "$(shown "$1") says: $2"
}
says_not() {
    [ -n "${2:-}" ] || { echo "says_not: no text to look for" >&2; return 1; }
    readable "$1" || return 1
    [ -s "$1" ] || { echo "$1 is empty: it says nothing at all" >&2; return 1; }
    if grep -F -- "$2" "$1" >&2; then echo "$1 says: $2" >&2; return 1; fi
    proved "$(shown "$1") does not say: $2"
}
has_line() {
    [ -n "${2:-}" ] || { echo "has_line: no line to look for" >&2; return 1; }
    readable "$1" || return 1
    grep -qxF -- "$2" "$1" || { echo "$1 has no line: $2" >&2; return 1; }
    proved "$(shown "$1") has the line: $2"
}

# Two files: the same bytes; or not.  Usage: same_bytes A B; differ A B
same_bytes() {
    two_files "$@" || return 1
    cmp -- "$1" "$2" >&2 || { echo "$1 and $2 differ" >&2; return 1; }
    proved "$(shown "$1") and $(shown "$2") are the same bytes"
}
differ() {
    two_files "$@" || return 1
    if cmp -s -- "$1" "$2"; then echo "$1 and $2 are the same bytes" >&2; return 1; fi
    proved "$(shown "$1") and $(shown "$2") differ"
}

# ---- The program's answer ---------------------------------------------------

# WHAT printed the example's answer, "1 5 9 13 ".  Usage: answers_example WHAT OUTPUT
answers_example() {
    [ $# -eq 2 ] && [ -n "$1" ] || { echo "answers_example: what printed it, and what it printed" >&2; return 1; }
    [ "$2" = "1 5 9 13 " ] || { echo "$1 printed '$2', not '1 5 9 13 '" >&2; return 1; }
    proved "$1 answers the example"
}

# The program at PATH in DIR (an unpacked package) answers the example.
# Usage: unpacked_answers DIR PATH
unpacked_answers() {
    [ -n "${2:-}" ] || { echo "unpacked_answers: the program's path in the package" >&2; return 1; }
    [ -f "$1/$2" ] && [ -x "$1/$2" ] || { echo "$1 has no program $2" >&2; return 1; }
    answers_example "$(shown "$1")/$2" "$(echo "7 4 20" | "$1/$2")"
}

# ---- Packages ---------------------------------------------------------------

# The listing on standard input (one entry a line, the path last) has an
# entry for each PATH: its whole path, or its end after a "/".
# Usage: has_files WHAT PATH... <LISTING
has_files() {
    local what=${1:-} listing path wanted
    shift || true
    [ -n "$what" ] && [ $# -gt 0 ] || { echo "has_files: what is listed, and the paths to look for" >&2; return 1; }
    listing=$(cat)
    [ -n "$listing" ] || { echo "$what: the listing is empty" >&2; return 1; }
    for path; do
        wanted=${path#./}
        wanted=${wanted#/}
        if [ -z "$(awk -v wanted="$wanted" '{ entry = $NF; sub(/^\.\//, "", entry) }
                entry == wanted || substr(entry, length(entry) - length(wanted)) == "/" wanted { print; exit }' \
                <<<"$listing")" ]; then
            echo "$what lacks $path" >&2
            return 1
        fi
    done
    proved "$what holds $*"
}

# Every entry of the archive (.tar.gz, .zip or .deb) has the mode a user
# needs: PROGRAM (the end of its path: /bin/a) and folders 0755, every
# other file 0644.  Usage: archive_modes ARCHIVE PROGRAM
archive_modes() {
    local listing
    [ -n "${2:-}" ] || { echo "archive_modes: the archive and its program" >&2; return 1; }
    readable "$1" || return 1
    case $1 in
        *.deb) listing=$(dpkg-deb -c "$1") ;;
        *) listing=$(bsdtar -tv -f "$1") ;;
    esac || { echo "$1: cannot be listed" >&2; return 1; }
    [ -n "$listing" ] || { echo "$1 has no entries" >&2; return 1; }
    if awk -v program="$2" '{
            path = $NF; want = "-rw-r--r--"
            if (substr($1, 1, 1) == "d") want = "drwxr-xr-x"
            else if (substr(path, length(path) - length(program) + 1) == program) want = "-rwxr-xr-x"
            if ($1 != want) { bad = 1; print $1 " " path ", not " want }
        } END { exit !bad }' <<<"$listing" >&2; then
        echo "$1: entries above have the wrong mode" >&2
        return 1
    fi
    proved "$(shown "$1"): $2 and the folders 0755, every other entry 0644"
}

# What dh_strip leaves: no symbol table, no .comment; or no symbol table.
# Usage: stripped_as_dh_strips PROGRAM; has_no_symbols PROGRAM
stripped_as_dh_strips() {
    local sections
    sections=$(elf_sections "$1") || return 1
    if grep -E '\.(symtab|comment) ' <<<"$sections" >&2; then
        echo "$1 is not stripped as dh_strip strips" >&2
        return 1
    fi
    proved "$(shown "$1") is stripped as dh_strip strips"
}
has_no_symbols() {
    local sections
    sections=$(elf_sections "$1") || return 1
    if grep -E '\.symtab ' <<<"$sections" >&2; then echo "$1 is not stripped" >&2; return 1; fi
    proved "$(shown "$1") has no symbols"
}

# A PE program without its symbols.  Usage: pe_stripped PROGRAM
pe_stripped() {
    local symbols
    readable "$1" || return 1
    x86_64-w64-mingw32-objdump -f "$1" 2>&1 | grep 'file format pei-' >/dev/null || { echo "$1 is no PE file" >&2; return 1; }
    symbols=$(x86_64-w64-mingw32-objdump -t "$1" 2>&1) || { echo "$1 is no PE file objdump can read: $symbols" >&2; return 1; }
    if grep '^\[' <<<"$symbols" >&2; then echo "$1 has its symbols" >&2; return 1; fi
    proved "$(shown "$1") has no symbols"
}

# The PE image's time stamp (COFF header, after "PE\0\0" and the machine
# and section count) is 0, as a.exe is linked.  Usage: pe_unstamped FILE
pe_unstamped() {
    local header stamp
    readable "$1" || return 1
    [ "$(head -c 2 "$1")" = MZ ] || { echo "$1 is no PE image" >&2; return 1; }
    header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    [ "$(od -An -c -j"${header:-0}" -N4 "$1" | tr -d ' ')" = 'PE\0\0' ] || { echo "$1 has no PE header" >&2; return 1; }
    stamp=$(od -An -tu4 -j$((header + 8)) -N4 "$1" | tr -d ' ')
    [ "$stamp" = 0 ] || { echo "$1 is stamped ${stamp:-?} s after 1970, not 0" >&2; return 1; }
    proved "$(shown "$1") is stamped 0"
}

# The packed program PACKED (stripped) has the hardening the program BUILT
# has where a stripped program shows it (its kind, RELRO, binding at start,
# its stack), as tests/build/check_hardening.cmake reads both.
# Usage: packed_as_built PACKED BUILT
packed_as_built() {
    local packed built file said
    readable "${1:-}" "${2:-}" || return 1
    ! [ "$1" -ef "$2" ] || { echo "$1 and $2 are the same file" >&2; return 1; }
    for file in "$1" "$2"; do
        said=$(cmake -DREADELF=readelf -DOBJDUMP=objdump "-DPROGRAM=$file" -P tests/build/check_hardening.cmake 2>&1) ||
            { echo "$file: $said" >&2; return 1; }
        said=$(sed -n "s|^-- $file: ||p" <<<"$said" | tr ' ' '\n' | grep -xE 'static-pie|dynamic-pie|static|dynamic|relro|now|noexecstack' | tr '\n' ' ')
        if [ "$file" = "$1" ]; then packed=$said; else built=$said; fi
    done
    [ -n "$built" ] && [ "$packed" = "$built" ] || { echo "$1 is '${packed}', where $2 is '${built}'" >&2; return 1; }
    proved "$(shown "$1") is ${packed% }, as $(shown "$2") is"
}

# The .deb declares the C library it links, as lintian asks of a dynamic
# program.  Usage: declares_libc DEB
declares_libc() {
    local depends
    readable "$1" || return 1
    depends=$(dpkg-deb -f "$1" Depends 2>&1) || { echo "$1 is no .deb: $depends" >&2; return 1; }
    grep -E '(^|, )libc6( |,|$)' >/dev/null <<<"$depends" || { echo "$1 declares no libc6 in Depends: $depends" >&2; return 1; }
    proved "$(shown "$1") depends on libc6"
}

# lintian passes the .deb as Debian checks a package, with no tag hidden:
# no error or warning, at the pedantic level; what the package's own
# override file sets aside, each with its reason there, is said.
# Usage: lintian_passes DEB
lintian_passes() {
    local overridden
    readable "$1" || return 1
    lintian --pedantic --fail-on error,warning "$1" >&2 || { echo "lintian fails $1" >&2; return 1; }
    # lintian fails a run that shows the overrides and fails on tags at once.
    overridden=$(lintian --pedantic --show-overrides "$1" 2>&1) || { echo "lintian fails $1: $overridden" >&2; return 1; }
    overridden=$(sed -n 's/^O: [^:]*: \([^ ]*\).*/\1/p' <<<"$overridden" | sort -u | paste -sd ' ')
    proved "lintian passes $(shown "$1"), overriding only ${overridden:-nothing}"
}

# The file was written at a umask that lets the group write.  Usage: group_writable FILE
group_writable() {
    readable "$1" || return 1
    [ -n "$(find "$1" -maxdepth 0 -perm -g+w)" ] || { echo "$1 is not group-writable" >&2; return 1; }
    proved "$(shown "$1") is group-writable"
}

# Every entry of the archive (.tar.gz or .zip) has owner and group 0.
# Usage: owned_by_root ARCHIVE
owned_by_root() {
    local listing
    readable "$1" || return 1
    listing=$(bsdtar -tv --numeric-owner -f "$1") || { echo "$1: cannot be listed" >&2; return 1; }
    [ -n "$listing" ] || { echo "$1 has no entries" >&2; return 1; }
    if awk '$3 != "0" || $4 != "0" { bad = 1; print } END { exit !bad }' <<<"$listing" >&2; then
        echo "$1: entries above are not owned by 0:0" >&2
        return 1
    fi
    proved "$(shown "$1"): every entry owned by 0:0"
}

# Every DOS time in the .zip is SOURCE_DATE_EPOCH in UTC, to the two
# seconds a DOS time has.  Usage: zip_times_in_utc ZIP
zip_times_in_utc() {
    local expected times
    readable "$1" || return 1
    [ -n "${SOURCE_DATE_EPOCH:-}" ] || { echo "SOURCE_DATE_EPOCH is not set" >&2; return 1; }
    # zipinfo writes the day of the month without a leading zero.
    expected=$(LC_ALL=C date -u -d "@$((SOURCE_DATE_EPOCH - SOURCE_DATE_EPOCH % 2))" '+%Y %b %-d %H:%M:%S')
    LC_ALL=C zipinfo -h "$1" >/dev/null 2>&1 || { echo "$1 is no .zip zipinfo reads" >&2; return 1; }
    times=$(LC_ALL=C zipinfo -v "$1" | sed -n 's/^ *file last modified on (DOS date\/time): *//p' | sort -u)
    if [ -z "$times" ] || [ "$times" != "$expected" ]; then
        echo "$1: DOS times '$(tr '\n' ',' <<<"$times")', not $expected (UTC)" >&2
        return 1
    fi
    proved "$(shown "$1"): every time SOURCE_DATE_EPOCH in UTC"
}

# The .deb, .tar.gz and .zip in A's build-linux and build-windows, compared
# byte for byte with B's.  Usage: same_packages A B
same_packages() {
    local package
    [ $# -eq 2 ] && [ -d "$1" ] && [ -d "$2" ] || { echo "same_packages: two folders of packages" >&2; return 1; }
    ! [ "$1" -ef "$2" ] || { echo "$1 and $2 are the same folder" >&2; return 1; }
    for package in "$1"/build-linux/a-cli_*.deb "$1"/build-linux/a-*.tar.gz "$1"/build-windows/a-*.zip; do
        [ -f "$package" ] || { echo "no package $package" >&2; return 1; }
        cmp -- "$package" "$2/${package#"$1"/}" >&2 || { echo "$package and its twin in $2 differ" >&2; return 1; }
    done
    proved "the packages of $(shown "$1") and $(shown "$2") are the same bytes"
}

# ---- The program, as built ----------------------------------------------------

# hardening-check passes BUILD's a, with no check turned off where this
# toolchain can make a program with control-flow protection at all: it
# shows in a program only where every object of the link has it, and
# Debian 12's startup files (crti.o, Scrt1.o) have neither the note nor
# the instructions. There a's own code must have it, as the suite's
# Hardening.Executable read it (the build's LastTest.log).
# Usage: hardened_as_distributions_harden BUILD
hardened_as_distributions_harden() {
    local lack=1 facts
    readable "$1/a" || return 1
    if [ "$(uname -m)" = x86_64 ]; then
        startup_files_lack_cet && lack=0 || lack=$?
        [ "$lack" -ne 2 ] || return 1
    fi
    if [ "$lack" -eq 0 ]; then
        readable "$1/Testing/Temporary/LastTest.log" || return 1
        # Hardening.Executable's line on a, the one before its probe's:
        # under ctest -j another test's line on a may come first.
        facts=$(grep -B 1 '^-- the probe built alike: ' "$1/Testing/Temporary/LastTest.log" | sed -n 's|^-- .*/a: ||p' |
            head -n 1)
        [[ " $facts " == *" ibt "* ]] || { echo "$1/a: its own code has no landing pads of IBT: ${facts:-unread}" >&2; return 1; }
        hardening-check --nocfprotection "$1/a" >&2 || { echo "hardening-check fails $1/a" >&2; return 1; }
        proved "hardening-check passes $(shown "$1")/a, whose startup files have no control-flow protection, and a's own code has it"
    else
        hardening-check "$1/a" >&2 || { echo "hardening-check fails $1/a" >&2; return 1; }
        proved "hardening-check passes $(shown "$1")/a"
    fi
}

# The program in BUILD is the kind configure said it is (A_LINKED_AS), as
# readelf shows it.  Usage: linked_as_said READELF BUILD [PROGRAM]
linked_as_said() {
    local said program=${3:-${2:-}/a}
    [ -n "${2:-}" ] || { echo "linked_as_said: readelf and the build" >&2; return 1; }
    readable "$2/CMakeCache.txt" "$program" || return 1
    said=$(sed -n 's/^A_LINKED_AS:INTERNAL=//p' "$2/CMakeCache.txt")
    [ -n "$said" ] || { echo "$2: configure said nothing of how a is linked" >&2; return 1; }
    cmake -DREADELF="$1" -DPROGRAM="$program" -DEXPECTED="$said" -P tests/build/check_executable_kind.cmake >&2 || return 1
    proved "$(shown "$program") is $said, as configure said"
}

# A Mach-O executable of ARCH (as file names it) that is a PIE.
# Usage: mach_o_pie_of ARCH PROGRAM
mach_o_pie_of() {
    local described
    [ -n "${1:-}" ] || { echo "mach_o_pie_of: the processor and the program" >&2; return 1; }
    readable "${2:-}" || return 1
    described=$(file -b "$2")
    case $described in
        "Mach-O 64-bit $1 executable, flags:<"*"|PIE"*">") ;;
        *) echo "$2: not a Mach-O $1 PIE: $described" >&2; return 1 ;;
    esac
    proved "$(shown "$2") is a Mach-O $1 PIE"
}

# A Mach-O program calls the stack protector.  Usage: stack_protected PROGRAM
stack_protected() {
    local undefined
    readable "$1" || return 1
    undefined=$(llvm-nm -u "$1" 2>&1) || { echo "$1 cannot be read by llvm-nm: $undefined" >&2; return 1; }
    grep -xE '( *U )?___stack_chk_fail' >/dev/null <<<"$undefined" || { echo "$1: no stack protector" >&2; return 1; }
    proved "$(shown "$1") calls the stack protector"
}

# The program, run by qemu one instruction a block (-singlestep, each one
# a line of -d exec,nochain), takes at most MOST instructions a value for
# step 1 between FROM and TO values: the difference of the two runs leaves
# start-up out. 20000 to 40000 runs the one-low-group kept-text writer,
# 1000 to 9000 the writer of four-digit values.
# Usage: instructions_per_value EMULATOR PROGRAM MOST FROM TO [EMULATOR_ARG...]
instructions_per_value() {
    local emulator=${1:-} program=${2:-} most=${3:-} from=${4:-} to=${5:-} counts=() n per
    shift 5 || { echo "instructions_per_value: the emulator, the program, the most and the two counts" >&2; return 1; }
    [[ $most =~ ^[0-9]+(\.[0-9]+)?$ && $from =~ ^[0-9]+$ && $to =~ ^[0-9]+$ ]] && [ "$from" -lt "$to" ] ||
        { echo "instructions_per_value: a number for the most, and FROM below TO ($most, $from, $to)" >&2; return 1; }
    readable "$program" || return 1
    for n in "$from" "$to"; do
        rm -f "$scratch/trace"
        "$emulator" "$@" -singlestep -d exec,nochain -D "$scratch/trace" "$program" <<<"0 1 $n" >/dev/null ||
            { echo "$emulator could not run $program" >&2; return 1; }
        counts+=("$(grep -c '^Trace' "$scratch/trace" || true)")
    done
    rm -f "$scratch/trace"
    per=$(awk -v a="${counts[0]}" -v b="${counts[1]}" -v n=$((to - from)) 'BEGIN { printf "%.2f", (b - a) / n }')
    if ! awk -v p="$per" -v m="$most" 'BEGIN { exit !(p > 0 && p <= m) }'; then
        echo "$program: $per instructions a value for step 1 from $from to $to values, not at most $most" >&2
        return 1
    fi
    echo "$program: $per instructions a value for step 1 from $from to $to values"
    proved "$(shown "$program") takes at most $most instructions a value for step 1 from $from to $to values"
}

# blhc, Debian's check of a build log, finds every hardening flag on
# every compile and link line of LOG.  Usage: blhc_passes LOG
blhc_passes() {
    readable "$1" || return 1
    grep -q '^dpkg-buildpackage: info: host architecture ' "$1" ||
        { echo "$1 is no build log blhc reads: no dpkg-buildpackage line" >&2; return 1; }
    blhc --all "$1" >&2 || { echo "blhc finds flags missing in $1" >&2; return 1; }
    proved "blhc --all passes $(shown "$1")"
}

# A Ninja Multi-Config BUILD holds its default configuration's a, at the
# top of the build as a single configuration's is, and no other
# configuration's.  Usage: built_only BUILD CONFIG
built_only() {
    local other
    [ -n "${2:-}" ] || { echo "built_only: the build and its configuration" >&2; return 1; }
    [ -f "$1/a" ] && [ -x "$1/a" ] || { echo "$1: no $2 a was built at $1/a" >&2; return 1; }
    for other in Debug Release RelWithDebInfo MinSizeRel; do
        [ ! -e "$1/$other/a" ] || { echo "$1: $other was built too" >&2; return 1; }
    done
    proved "$(shown "$1") holds $2's a alone"
}

# The C runtime (-MD, -MT, -MDd, -MTd) of the compiles of the tests and of
# GoogleTest in BUILD: the DLL one, the same for all.  Usage: all_dll_runtime BUILD
all_dll_runtime() {
    local each target source runtimes="" words
    [ -d "${1:-}" ] || { echo "all_dll_runtime: no build ${1:-given}" >&2; return 1; }
    for each in a_tests:run_a.cpp gtest:gtest-all.cc gtest_main:gtest_main.cc; do
        target=${each%%:*}
        source=${each#*:}
        words=$(build_lines "$1" "$target" compile "$source") || return 1
        runtimes+="$target: $(grep -xE -- '[-/]M[DT]d?' <<<"$words" | tr '\n' ' ')"$'\n'
    done
    if [ "$(grep -c ': -MD $' <<<"$runtimes")" -ne 3 ]; then
        echo "the tests and GoogleTest do not all link the DLL C runtime: $(tr '\n' ';' <<<"$runtimes")" >&2
        return 1
    fi
    proved "$(shown "$1"): the tests and GoogleTest are compiled for the DLL C runtime"
}

# ---- A build ----------------------------------------------------------------

# Configure, whose output LOG holds, warned of nothing in the project's
# files or in the modules they call: CMake's own words on what it was
# given ("Manually-specified variables were not used", of a packager's
# usual entries) are no warning of the project's.  Usage: warns_of_nothing LOG
warns_of_nothing() {
    readable "${1:-}" || return 1
    grep -q '^-- Configuring done' "$1" || { echo "$1 is no log of a configure that ended" >&2; return 1; }
    if grep -nE '^CMake Warning( \(dev\))? at ' "$1" >&2; then echo "configure warned (above, $1)" >&2; return 1; fi
    proved "$(shown "$1"): configure warned of nothing"
}

# Configure (its output LOG) put CMake's own Release flags for BUILD's
# compiler (its cache's CMAKE_CXX_FLAGS_RELEASE) first on the line, as a
# build with no build type gets them.  Usage: release_flags_first LOG BUILD
release_flags_first() {
    local flags
    readable "${1:-}" "${2:-}/CMakeCache.txt" || return 1
    flags=$(sed -n 's/^CMAKE_CXX_FLAGS_RELEASE:STRING=//p' "$2/CMakeCache.txt")
    [ -n "$flags" ] || { echo "$2: no CMAKE_CXX_FLAGS_RELEASE in its cache" >&2; return 1; }
    grep -F -- "a: the project's flags, first on each line, the builder's after: $flags " "$1" >/dev/null ||
        { echo "$1 does not put CMake's Release flags, $flags, first" >&2; return 1; }
    proved "$(shown "$1"): CMake's Release flags first ($flags), with no build type"
}

# The probe Hardening.Executable held the program to (its output in LOG,
# ctest's LastTest.log) shows EXPECT: "promised", every promise of the
# project's flags; or words -FACT, none of those facts (a builder's
# opt-out); or "-", nothing asked.  Usage: hardening_reads LOG EXPECT
hardening_reads() {
    local log=${1:-} expect=${2:-} probe not fact lacking=()
    readable "$log" || return 1
    probe=$(sed -n 's/^-- the probe built alike: \([^;]*\);.*/\1/p' "$log" | head -n 1)
    [ -n "$probe" ] || { echo "$log holds no reading of Hardening.Executable's probe" >&2; return 1; }
    case $expect in
        -) return 0 ;;
        promised)
            not=$(sed -n 's/^-- of what the project.s flags promise, the probe shows: .*; not: \(.*\)$/\1/p' "$log" | head -n 1)
            [ "$not" = none ] || { echo "$log: the probe does not show what the project's flags promise: ${not:-unsaid}" >&2; return 1; }
            proved "$(shown "$log"): the probe built alike shows every promise of the project's flags"
            ;;
        *)
            for fact in $expect; do
                [[ $fact == -?* ]] || { echo "hardening_reads: promised, -, or -FACT words, not '$fact'" >&2; return 1; }
                [[ " $probe " != *" ${fact#-} "* ]] || { echo "$log: the probe built alike shows ${fact#-}: $probe" >&2; return 1; }
                lacking+=("${fact#-}")
            done
            proved "$(shown "$log"): the probe built alike shows no ${lacking[*]}"
            ;;
    esac
}

# cpack makes BUILD's .deb and .tar.gz.  Usage: packages_made BUILD
packages_made() {
    local made
    [ -f "${1:-}/CPackConfig.cmake" ] || { echo "${1:-(none)} is no build CPack packs" >&2; return 1; }
    (cd "$1" && rm -f ./*.deb ./*.tar.gz && cpack -G DEB && cpack -G TGZ) >&2 || { echo "$1: cpack failed" >&2; return 1; }
    made=$(cd "$1" && ls ./*.deb ./*.tar.gz 2>/dev/null | wc -l)
    [ "$made" -eq 2 ] || { echo "$1: cpack made $made packages, not a .deb and a .tar.gz" >&2; return 1; }
    proved "$(shown "$1"): cpack made the .deb and the .tar.gz"
}

# The tests BUILD leaves out (tests-left-out.txt, configure's list) are
# none but those .ci/skips declares left out of KIND's build.
# Usage: left_out_only BUILD KIND
left_out_only() {
    local list=${1:-}/tests-left-out.txt declared left unexpected
    [ -n "${2:-}" ] || { echo "left_out_only: the build and its kind" >&2; return 1; }
    readable "$list" || return 1
    declared=$(skips_keyed "left out of $2" | sort -u)
    if grep -n '[*?]' <<<"$declared" >&2; then
        echo ".ci/skips: a test left out of $2 is declared by a pattern (above), which would let a whole table go" >&2
        return 1
    fi
    left=$(sed 's/: .*//' "$list" | sort -u)
    unexpected=$(comm -23 <(printf '%s\n' "$left") <(printf '%s\n' "$declared") | grep . || true)
    [ -z "$unexpected" ] || { echo "$list: left out, but not declared: $(tr '\n' ' ' <<<"$unexpected")" >&2; return 1; }
    proved "$(shown "$1") leaves out no test but those declared for $2"
}

# ---- Tests --------------------------------------------------------------------

# ctest's output in LOG says every test passed, and the tests it did not
# run are exactly SKIP..., each of them skipped: a test that skips for
# want of what the lane should have set up (strace, a small disk, a_seams)
# shows nothing, and one declared that ran means the declaration is stale.
# Usage: tests_passed LOG [SKIP...]
tests_passed() {
    local log=${1:-} summary not_run skipped expected unexpected stale
    shift || true
    readable "$log" || return 1
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    [[ $summary == "100% tests passed, 0 tests failed out of "* ]] ||
        { echo "$log: not every test passed: ${summary:-ctest printed no summary}" >&2; return 1; }
    not_run=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - //p')
    if grep -v ' (Skipped)$' <<<"$not_run" | grep . >&2; then
        echo "$log: the tests above did not run, and did not skip" >&2
        return 1
    fi
    skipped=$(sed -n 's/ (Skipped)$//p' <<<"$not_run" | sort -u)
    expected=$(printf '%s\n' "$@" | grep . | sort -u || true)
    unexpected=$(comm -23 <(printf '%s\n' "$skipped") <(printf '%s\n' "$expected") | grep . || true)
    stale=$(comm -13 <(printf '%s\n' "$skipped") <(printf '%s\n' "$expected") | grep . || true)
    [ -z "$unexpected" ] || { echo "$log: skipped, but not declared: $(tr '\n' ' ' <<<"$unexpected")" >&2; return 1; }
    [ -z "$stale" ] || { echo "$log: declared to skip, but not skipped: $(tr '\n' ' ' <<<"$stale")" >&2; return 1; }
    proved "$(shown "$log"): every test passed, $(grep -c . <<<"$expected" || true) skipped as declared"
}

# ---- Wine -----------------------------------------------------------------------

# The wineserver that .ci/run started for the lanes (A_CI_WINESERVER, its
# process) still serves WINEPREFIX: one that had ended would be started
# again by a test, holding that test's standard streams.  Usage: wineserver_kept
wineserver_kept() {
    [ -n "${WINEPREFIX:-}" ] && [ -n "${A_CI_WINESERVER:-}" ] ||
        { echo "no Wine prefix or wineserver of the set-up to look for" >&2; return 1; }
    [ "$(wineserver_of "$WINEPREFIX")" = "$A_CI_WINESERVER" ] ||
        { echo "the wineserver of the set-up ($A_CI_WINESERVER) no longer serves $WINEPREFIX" >&2; return 1; }
    proved "the set-up's wineserver still serves the Wine prefix"
}

# ---- CI's own code --------------------------------------------------------------

# At warning severity, shellcheck finds nothing in the shell files given.
# Usage: shellcheck_clean FILE...
shellcheck_clean() {
    readable "$@" || return 1
    shellcheck -S warning -x "$@" >&2 || { echo "shellcheck warns of the files above" >&2; return 1; }
    proved "shellcheck finds nothing to warn of in the shell files"
}

# The bench scripts take their timing helpers from LIB, none of their
# own (copies drift: one divided by zero), and its ratio and median
# survive what a run too short to time gives them.
# Usage: bench_helpers_shared LIB SCRIPT...
bench_helpers_shared() {
    local lib=${1:-} said script scripts=() status=0
    shift || true
    readable "$lib" || return 1
    for script in "$@"; do [ "$script" -ef "$lib" ] || scripts+=("$script"); done
    [ ${#scripts[@]} -gt 0 ] || { echo "no bench script given beside $lib" >&2; return 1; }
    readable "${scripts[@]}" || return 1
    if grep -nE '^[[:space:]]*(cpu|median|ratio)[[:space:]]*\(\)|^[[:space:]]*pin=\(' "${scripts[@]}" >&2; then
        echo "a bench script above defines a helper of $lib" >&2
        return 1
    fi
    # shellcheck source=bench/lib.sh
    said=$(source "$lib" && ratio 5 0 && echo && ratio 3 "" && echo && echo "3 1 2" | median && : | median 2>&1) ||
        status=$?
    if [ "$status" -ne 0 ] || [ "$said" != $'n/a\nn/a\n2\nn/a' ]; then
        echo "$lib: ratio 5 0, ratio 3 '', the median of 3 1 2 and of nothing gave: $said (status $status)" >&2
        return 1
    fi
    proved "the bench scripts take their helpers from $lib, whose ratio and median survive a zero"
}

# No pipeline of the files given ends in grep -q (see the top of this file).
# Usage: no_quiet_grep_in_pipelines FILE...
no_quiet_grep_in_pipelines() {
    readable "$@" || return 1
    if grep -nE '\|[[:space:]]*grep[[:space:]]+(-[a-zA-Z]*[[:space:]]+)*-[a-zA-Z]*q' "$@" >&2; then
        echo "a pipeline above ends in grep -q" >&2
        return 1
    fi
    proved "no pipeline of the shell files ends in grep -q"
}

# No lane file defines a function: what lanes share is in .ci/lib.
# Usage: defines_no_function FILE...
defines_no_function() {
    readable "$@" || return 1
    if grep -nE '^[[:space:]]*(function[[:space:]]+[A-Za-z_][A-Za-z0-9_-]*|[A-Za-z_][A-Za-z0-9_-]*[[:space:]]*\(\))' "$@" >&2; then
        echo "a lane above defines a function" >&2
        return 1
    fi
    proved "no lane defines a function"
}

# Every function LIBRARY defines (as bash reads it, not as a pattern finds
# it) has its table of cases, cases_NAME, among those CASES defines, and
# CASES has no table for a function LIBRARY lacks.
# Usage: every_check_has_cases LIBRARY CASES
every_check_has_cases() {
    local checks tables missing extra
    [ $# -eq 2 ] || { echo "every_check_has_cases: the library and its cases" >&2; return 1; }
    readable "$1" "$2" || return 1
    ! [ "$1" -ef "$2" ] || { echo "$1 is its own table of cases" >&2; return 1; }
    checks=$(defined_functions "$1") && tables=$(defined_functions "$2") || return 1
    checks=$(comm -23 <(printf '%s\n' "$checks") <(defined_functions "$(dirname "$1")/common.sh"))
    [ -n "$checks" ] || { echo "$1 defines no check" >&2; return 1; }
    tables=$(sed -n 's/^cases_//p' <<<"$tables" | sort)
    missing=$(comm -23 <(printf '%s\n' "$checks") <(printf '%s\n' "$tables") | grep . || true)
    extra=$(comm -13 <(printf '%s\n' "$checks") <(printf '%s\n' "$tables") | grep . || true)
    [ -z "$missing" ] || { echo "checks without a table of cases in $2: $(tr '\n' ' ' <<<"$missing")" >&2; return 1; }
    [ -z "$extra" ] || { echo "tables of cases in $2 for no check of $1: $(tr '\n' ' ' <<<"$extra")" >&2; return 1; }
    proved "every check of $1 has its table of cases in $2"
}

# DOC's lanes section, between its two marker lines, is the one the lanes'
# headers make (.ci/run --describe), word for word.  Usage: lanes_described DOC
lanes_described() {
    local section made
    readable "${1:-}" || return 1
    [ "$(grep -cx '<!-- lanes: made by .ci/run --describe -->' "$1")" -eq 1 ] &&
        [ "$(grep -cx '<!-- end of lanes -->' "$1")" -eq 1 ] || { echo "$1 has no lanes section between its markers" >&2; return 1; }
    section=$(sed -n '/^<!-- lanes: made by .ci\/run --describe -->$/,/^<!-- end of lanes -->$/p' "$1" | sed '1d;$d')
    [ -n "$section" ] || { echo "$1 has no lanes section between its markers" >&2; return 1; }
    made=$(bash .ci/run --describe) || return 1
    if [ "$section" != "$made" ]; then
        diff <(printf '%s\n' "$made") <(printf '%s\n' "$section") >&2 || true
        echo "$1's lanes section is not what the lanes' headers make (above: < headers, > $1)" >&2
        return 1
    fi
    proved "$1 describes each lane as its header does"
}

# Every table of cases in FILE (the functions cases_NAME, rows by
# .ci/cases/lib.sh) has rows, and every row holds. Each table runs in a
# shell of its own, with a scratch folder of its own under the caller's,
# and ends at its first step that fails outside a row.  Usage: cases_pass FILE
cases_pass() {
    local file=${1:-} tables table root before failures rows awk_name
    readable "$file" || return 1
    tables=$(defined_functions "$file" | grep '^cases_' || true)
    [ -n "$tables" ] || { echo "$file defines no table of cases" >&2; return 1; }
    root=$scratch/cases-$(basename "$file")
    rm -rf "$root"
    mkdir -p "$root"
    : >"$root/rows"
    : >"$root/failures"
    for table in $tables; do
        before=$(wc -l <"$root/rows")
        # A shell of its own, where set -e holds whatever context this
        # runs in: within a condition bash ignores it, in subshells too.
        if ! scratch=$root/${table#cases_} case_table=${table#cases_} case_rows=$PWD/$root/rows \
            case_failures=$PWD/$root/failures bash --noprofile --norc -c 'set -euo pipefail
                mkdir -p "$scratch"
                case_facts=$PWD/$scratch/.facts
                source .ci/lib/checks.sh
                source .ci/cases/lib.sh
                source "$1"
                "$2"' cases_pass "$file" "$table" >&2; then
            echo "FAIL $table: a step outside its rows failed" >&2
            echo >>"$root/failures"
        fi
        [ "$(wc -l <"$root/rows")" -gt "$before" ] || { echo "FAIL $table: no rows" >&2; echo >>"$root/failures"; }
    done
    failures=$(wc -l <"$root/failures")
    rows=$(wc -l <"$root/rows")
    [ "$failures" -eq 0 ] || { echo "$file: $failures of $rows cases failed (above)" >&2; return 1; }
    awk_name=$(basename "$(readlink -f "$(command -v awk)")")
    echo "$file: $rows cases passed, with $awk_name as awk" >&2
    proved "every case of $file passes, with $awk_name as awk"
}
