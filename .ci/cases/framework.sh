# shellcheck shell=bash disable=SC2154  # scratch: each table's folder, set by cases_pass
# The tables of cases of what CI is made of besides its checks: the guards
# and facts the checks share (.ci/lib/common.sh), what lanes build with
# (.ci/lib/build.sh), the set-ups (.ci/lib/setup.sh) and the driver
# (.ci/run), run by cases_pass like the checks' own. Defines functions only.

# ---- Negative cases -----------------------------------------------------------

# A shell of its own, in which a step's failure would end it (set -e),
# running COMMAND... in CONTEXT: "if", "||", "&&" or "plain". It says
# "held" and fails where COMMAND failed, and "passed" where it succeeded.
# A word @scratch@ of COMMAND is the table's folder: the negative case
# around this one must not take the input it names for one of its own.
# Usage: in_context CONTEXT COMMAND...
in_context() {
    bash --noprofile --norc -c 'set -euo pipefail
        source .ci/lib/common.sh
        context=$1
        shift
        set -- "${@//@scratch@/$scratch}"
        case $context in
            if) if "$@"; then echo passed; exit 0; fi ;;
            "||") "$@" || { echo held; exit 1; }; echo passed; exit 0 ;;
            "&&") "$@" && { echo passed; exit 0; } ;;
            plain) "$@"; echo passed; exit 0 ;;
        esac
        echo held
        exit 1' in_context "$@"
}

cases_must_fail() {
    local context
    for context in if "||" "&&" plain; do
        passes "a check that fails, within $context" "" in_context "$context" must_fail "the check" false
        rejects "a check that passes, within $context" "the check passed what it must reject" \
            in_context "$context" must_fail "the check" true
        rejects "an input never made, within $context" "was never made" \
            in_context "$context" must_fail "the check" test -e @scratch@/never-made
    done
    passes "an input meant not to exist" "" must_fail "the check" test -e "$scratch/no-such-file"
    passes "an input outside the scratch folder" "" must_fail "the check" test -e /nonexistent/file
}

cases_must_fail_saying() {
    local context
    for context in if "||" "&&" plain; do
        passes "a check that fails saying so, within $context" "" \
            in_context "$context" must_fail_saying "the check" "wrong" sh -c 'echo "it is wrong" >&2; exit 1'
        rejects "a check that fails for another reason, within $context" "without saying 'wrong'" \
            in_context "$context" must_fail_saying "the check" "wrong" sh -c 'echo "cannot run" >&2; exit 127'
        rejects "a check that passes, within $context" "the check passed what it must reject" \
            in_context "$context" must_fail_saying "the check" "wrong" sh -c 'echo "it is wrong"'
        rejects "an input never made, within $context" "was never made" \
            in_context "$context" must_fail_saying "the check" "wrong" cat @scratch@/never-made
    done
    passes "a message wrapped over lines" "" must_fail_saying "the check" "is wrong" sh -c 'printf "it is\nwrong\n"; exit 1'
    rejects "no text to expect" "no text to expect" must_fail_saying "the check" "" false
}

# ---- What checks share ---------------------------------------------------------

# Fails unless COMMAND... prints LINES, exactly.  Usage: prints LINES COMMAND...
prints() {
    local said
    said=$("${@:2}") || { echo "failed: ${*:2}" >&2; return 1; }
    [ "$said" = "$1" ] || { echo "printed '$said', not '$1'" >&2; return 1; }
}

cases_readable() {
    echo text >"$scratch/file"
    mkdir -p "$scratch/folder"
    : >"$scratch/unreadable"
    chmod 0000 "$scratch/unreadable"
    passes "a file" "" readable "$scratch/file"
    passes "two files" "" readable "$scratch/file" "$scratch/file"
    rejects "a file never made" "no-such-file does not exist" readable "$scratch/no-such-file"
    rejects "the second never made" "no-such-file does not exist" readable "$scratch/file" "$scratch/no-such-file"
    rejects "a folder" "does not exist or cannot be read" readable "$scratch/folder"
    rejects "no file" "no file given" readable
    # root reads a file of mode 0000 all the same
    if [ "$(id -u)" -ne 0 ]; then rejects "a file that cannot be read" "cannot be read" readable "$scratch/unreadable"; fi
}

cases_shown() {
    passes "a path under the scratch folder, from there" "" prints "build/a" shown "$scratch/build/a"
    passes "the same, absolute" "" prints "build/a" shown "$PWD/$scratch/build/a"
    passes "a path elsewhere, as it is" "" prints "build-ci/other/a" shown "build-ci/other/a"
    passes "the README's build as build/" "" prints "build/a.1" env A_CI_README_BUILD=/x/tree/build \
        bash -c 'source .ci/lib/common.sh; shown /x/tree/build/a.1'
    passes "a folder only named like the scratch folder" "" prints "${scratch}x/a" shown "${scratch}x/a"
}

cases_header_values() {
    printf '%s\n' '#!/usr/bin/env bash' '# A lane.' '# needs: wine small-disk' '# proves: one fact' '# proves: two: facts' \
        '#proves: not a header line' 'echo "# proves: nor this"' >"$scratch/lane"
    passes "a line's value" "" prints "wine small-disk" header_values "$scratch/lane" needs
    passes "every line of a key, in order" "" prints $'one fact\ntwo: facts' header_values "$scratch/lane" proves
    passes "a key it does not have" "" prints "" header_values "$scratch/lane" packages
    rejects "a lane never made" "no such lane" header_values "$scratch/no-such-lane" needs
}

cases_joined() {
    passes "lines with '; ' between them" "" prints "a; b c; d" joined $'a\nb c\nd'
    passes "one line" "" prints "a" joined "a"
    passes "a line holding ';'" "" prints "a;b; c" joined $'a;b\nc'
}

cases_quietly() {
    echo yes >"$scratch/file"
    passes "a check run quietly proves nothing" "" quietly says "$scratch/file" yes
    rejects "its failure stays one" "does not say: no" quietly says "$scratch/file" no
}

cases_defined_functions() {
    printf '%s\n' 'one() { :; }' 'two () { :; }' 'function three { :; }' '# four() { :; }' 'echo "five() { :; }"' \
        >"$scratch/library.sh"
    printf '%s\n' 'one() { :; }' 'return 3' >"$scratch/failing.sh"
    passes "the functions bash defines, sorted" "" prints $'one\nthree\ntwo' defined_functions "$scratch/library.sh"
    passes "none of the caller's own" "" prints "" env -i PATH="$PATH" BASH_FUNC_exported%%='() { :; }' \
        bash -c 'source .ci/lib/common.sh; : >"$1"; defined_functions "$1"' _ "$scratch/empty.sh"
    rejects "a file that fails when sourced" "fails when it is sourced" defined_functions "$scratch/failing.sh"
    rejects "a file never made" "does not exist" defined_functions "$scratch/no-such.sh"
}

cases_build_field() {
    printf '%s\n' '# NAME | NEEDS | PACKAGES | KIND | ENVIRONMENT | CONFIGURE | HARDENING | ABOUT' \
        'one | zig | clang | native | CXX=clang++ CXXFLAGS="-O2 -g" | -DA=1 | promised | the first row' \
        '# one | a comment | that | names | it | too | - | x' \
        'empty | | | native | | | - | a row of empty fields' \
        'twice | | | native | | | - | one' 'twice | | | native | | | - | two' \
        'short | | | native' >"$scratch/builds"
    passes "the rows' names" "" prints $'one\nempty\ntwice\ntwice\nshort' \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_rows'
    passes "a field" "" prints 'CXX=clang++ CXXFLAGS="-O2 -g"' \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field one 5'
    passes "the last field" "" prints 'the first row' \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field one 8'
    passes "an empty field" "" prints '' env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field empty 2'
    rejects "a row the table lacks" "has no one row 'none'" \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field none 2'
    rejects "a row twice" "has no one row 'twice'" \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field twice 2'
    rejects "a row of too few fields" "short: 4 fields, not 8" \
        env builds_table="$scratch/builds" bash -c 'source .ci/lib/common.sh; build_field short 2'
    passes "CI's own table: every row of eight fields" "" bash -c 'source .ci/lib/common.sh
        for row in $(build_rows); do build_field "$row" 8 >/dev/null || exit 1; done'
}

cases_two_files() {
    echo one >"$scratch/a"
    echo two >"$scratch/b"
    : >"$scratch/empty"
    passes "two files" "" two_files "$scratch/a" "$scratch/b"
    rejects "one file twice" "are the same file" two_files "$scratch/a" "$scratch/a"
    rejects "an empty one second" "empty is empty" two_files "$scratch/a" "$scratch/empty"
    rejects "an empty one first" "empty is empty" two_files "$scratch/empty" "$scratch/a"
    rejects "one never made" "does not exist" two_files "$scratch/a" "$scratch/no-such-file"
    rejects "three" "not 3" two_files "$scratch/a" "$scratch/b" "$scratch/a"
}

# A project of two programs built from one source: a, hardened and linked
# with -z now, and ba, whose name ends in a's, with a flag of its own.
# Usage: small_project DIR
small_project() {
    mkdir -p "$1"
    echo 'int main() { return 0; }' >"$1/a.cpp"
    printf '%s\n' 'cmake_minimum_required(VERSION 3.21)' 'project(p LANGUAGES CXX)' 'add_executable(a a.cpp)' \
        'target_compile_options(a PRIVATE -fstack-protector-strong)' 'target_link_options(a PRIVATE -Wl,-z,now)' \
        'add_executable(ba a.cpp)' 'target_compile_options(ba PRIVATE -DONLY_BA)' >"$1/CMakeLists.txt"
}
# Fails unless build_lines ARGS... prints the line WORD (or, with !WORD,
# does not), or, for an object, a line ending in WORD.
# Usage: lines_have WORD BUILD_LINES_ARGS...
lines_have() {
    local word=$1 said
    shift
    said=$(build_lines "$@") || return 1
    case $word in
        !*) ! grep -qxF -- "${word#!}" <<<"$said" || { echo "has ${word#!}: $said" >&2; return 1; } ;;
        */*) [[ $said == *"$word" ]] || { echo "no object $word: $said" >&2; return 1; } ;;
        *) grep -qxF -- "$word" <<<"$said" || { echo "no $word: $(tr '\n' ' ' <<<"$said")" >&2; return 1; } ;;
    esac
}
cases_build_lines() {
    local generator build
    small_project "$scratch/project"
    for generator in "Unix Makefiles" Ninja; do
        build=$scratch/${generator// /-}
        cmake -G "$generator" -S "$scratch/project" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF >/dev/null
        passes "$generator: a's compile" "" lines_have -fstack-protector-strong "$build" a compile
        passes "$generator: a's compile, not ba's" "" lines_have '!-DONLY_BA' "$build" a compile
        passes "$generator: ba's compile" "" lines_have -DONLY_BA "$build" ba compile a.cpp
        passes "$generator: a's link" "" lines_have -Wl,-z,now "$build" a link
        passes "$generator: ba's link, not a's" "" lines_have '!-Wl,-z,now' "$build" ba link
        passes "$generator: a's object" "" lines_have a.dir/a.cpp.o "$build" a object
        rejects "$generator: a target it does not have" "no target c" build_lines "$build" c link
        rejects "$generator: a source a does not have" "no compile of b.cpp for a" build_lines "$build" a compile b.cpp
        rejects "$generator: a line of no kind" "usage:" build_lines "$build" a preprocess
    done
    build=$scratch/multi
    cmake -G "Ninja Multi-Config" -S "$scratch/project" -B "$build" "-DCMAKE_CONFIGURATION_TYPES=Release;Debug" >/dev/null
    passes "Ninja Multi-Config: Release's compile" "" lines_have -O3 "$build" a compile a.cpp Release
    passes "Ninja Multi-Config: Debug's compile" "" lines_have '!-O3' "$build" a compile a.cpp Debug
    passes "Ninja Multi-Config: Debug's object" "" lines_have a.dir/Debug/a.cpp.o "$build" a object a.cpp Debug
    passes "Ninja Multi-Config: Debug's link" "" lines_have -Wl,-z,now "$build" a link a.cpp Debug
    rejects "Ninja Multi-Config: a configuration it does not have" "no configuration MinSizeRel" \
        build_lines "$build" a link a.cpp MinSizeRel
    mkdir -p "$scratch/msvc/.cmake/api/v1/reply"
    printf '[{"directory": "%s", "command": "clang-cl /O2 /FoCMakeFiles/a.dir/a.cpp.obj -c /s/a.cpp", "file": "/s/a.cpp"}]\n' \
        "$PWD/$scratch/msvc" >"$scratch/msvc/compile_commands.json"
    passes "MSVC's object, named by /Fo" "" prints "$PWD/$scratch/msvc/CMakeFiles/a.dir/a.cpp.obj" build_lines "$scratch/msvc" a object
    rejects "a build never made" "no such build" build_lines "$scratch/no-such-build" a compile
    mkdir -p "$scratch/unconfigured"
    rejects "a folder that is no build" "cannot be configured again" build_lines "$scratch/unconfigured" a compile
}

# ---- The lane's account and the driver ------------------------------------------------

# The driver on the lanes of this table's folder, its logs there too.
# Usage: driver ARG...; driver_says TEXT ARG... (it passes, saying TEXT)
driver() {
    [ -e "$scratch/builds" ] || : >"$scratch/builds"  # a table of no rows, where the table's cases made none
    A_CI_LANES=$scratch/lanes A_CI_BUILDS=${fixture_builds:-$scratch/builds} A_CI_OUT=$scratch/out bash .ci/run "$@"
}
driver_says() {
    local said
    said=$(driver "${@:2}" 2>&1) || { echo "failed: $said" >&2; return 1; }
    [[ $said == *"$1"* ]] || { echo "did not say '$1': $said" >&2; return 1; }
}
# A lane of the driver's tests: its NAME, its header's lines (without the
# "# "), then its body.  Usage: fixture_lane NAME HEADER_LINES BODY
fixture_lane() {
    mkdir -p "$scratch/lanes"
    {
        echo '#!/usr/bin/env bash'
        sed 's/^/# /' <<<"$2"
        echo "$3"
    } >"$scratch/lanes/$1"
}
cases_driver() {
    local plain=$'A lane of the tests.\nneeds:\npackages:'
    fixture_lane good "$plain" 'echo "RESULT: good: it ran"'
    fixture_lane failing "$plain" 'echo "it broke"; exit 3'
    fixture_lane silent "$plain" 'echo "nothing to say"'
    fixture_lane result-first "$plain" $'echo "RESULT: result-first: early"\necho "more"'
    fixture_lane impostor "$plain" 'echo "RESULT: good: it ran"'
    fixture_lane misspelt $'A lane.\nneeds: readmee\npackages:' 'echo "RESULT: misspelt: ran"'
    fixture_lane no-needs $'A lane.\npackages:' 'echo "RESULT: no-needs: ran"'
    fixture_lane two-packages $'A lane.\nneeds:\npackages: cmake\npackages: g++' 'echo "RESULT: two-packages: ran"'
    fixture_lane wanting $'A lane.\nneeds: locales wine\npackages: lintian' 'echo "RESULT: wanting: ran"'
    printf '%s\n' '# NAME | NEEDS | PACKAGES | KIND | ENVIRONMENT | CONFIGURE | HARDENING | ABOUT' \
        'a-row | zig | clang | native | CXX=clang++ | | promised | a row of the table' \
        'bare | | | native | | | - | a row that needs nothing of its own' >"$scratch/builds"
    passes "a lane that passes" "" driver_says $'== lane good: passed in' good
    passes "its RESULT line shown" "" driver_says "RESULT: good: it ran" good
    rejects "a lane that fails" "== lane failing: FAILED (status 3)" driver failing
    rejects "a lane that fails, then one that passes" "RESULT: failing: FAILED" driver failing good
    rejects "a lane that ends without its RESULT line" "== lane silent: FAILED (status 0)" driver silent
    rejects "a RESULT line that is not the last" "the lane did not end in its RESULT line" driver result-first
    rejects "the RESULT line of another lane" "== lane impostor: FAILED" driver impostor
    rejects "a need that is no set-up" "lane misspelt needs 'readmee', which is no set-up" driver misspelt good
    rejects "no needs line" "lane no-needs has no one '# needs:' line" driver no-needs
    rejects "two packages lines" "lane two-packages has no one '# packages:' line" driver two-packages
    rejects "a lane that is not there" "no lane 'nosuch'; the lanes are:" driver nosuch
    mkdir -p "$scratch/none"
    : >"$scratch/no-builds"
    rejects "a folder of no lanes" "no lane to run" \
        env A_CI_LANES="$scratch/none" A_CI_BUILDS="$scratch/no-builds" A_CI_OUT="$scratch/out" bash .ci/run
    rejects "a table of builds that is not there" "no-such-builds" \
        env A_CI_LANES="$scratch/none" A_CI_BUILDS="$scratch/no-such-builds" A_CI_OUT="$scratch/out" bash .ci/run --describe
    fixture_lane local $'A lane.\nneeds: locales\npackages:' 'echo "RESULT: local: ran"'
    fixture_lane installing $'A lane.\nneeds:\npackages: bash nosuch-package' 'echo "RESULT: installing: ran"'
    fixture_lane zig $'A lane.\nneeds: zig\npackages:' 'echo "RESULT: zig: ran"'
    fixture_lane disk $'A lane.\nneeds: small-disk\npackages:' \
        'mountpoint -q "$A_TEST_SMALL_DISK" && echo "RESULT: disk: $A_TEST_SMALL_DISK mounted"'
    rejects "a lane that needs nothing gets no set-up" "set-up:" driver_says "set-up:" good
    passes "a lane that needs locales gets that set-up" "" driver_says "set-up: locales" local
    rejects "and no other" "set-up: readme" driver_says "set-up: readme" local
    passes "a lane's packages asked of apt, those not installed alone" "" \
        env A_CI_APT_DRY_RUN=1 bash -c "$(declare -f driver driver_says); driver_says 'apt-get install -y nosuch-package' installing"
    rejects "none installed there" "apt-get install -y bash" \
        env A_CI_APT_DRY_RUN=1 bash -c "$(declare -f driver driver_says); driver_says 'apt-get install -y bash' installing"
    passes "zig's set-up needs npm" "" prints "npm" driver --packages zig
    passes "the locales' set-up needs Debian's locales" "" prints "locales" driver --packages local
    if [ "$(id -u)" -eq 0 ]; then
        passes "a small disk for the lane that needs one" "" driver_says "RESULT: disk: $PWD/$scratch/out/small-disk-disk mounted" disk
        rejects "unmounted once the run has ended" "is not a mountpoint" mountpoint "$scratch/out/small-disk-disk"
    fi
    passes "the packages of a lane and its set-ups, each once" "" prints "lintian locales wine wine64" \
        driver --packages wanting
    passes "no package for a lane of none" "" prints "" driver --packages good
    passes "the description of a lane" "" driver_says "- **good** (needs: nothing; packages: none): A lane of the tests." \
        --describe
    passes "the description of a lane with needs and packages" "" \
        driver_says "- **wanting** (needs: locales wine; packages: lintian): A lane." --describe
    passes "the description of a row, which needs the suite besides" "" \
        driver_says "- **a-row** (needs: suite zig; packages: clang): A build and the suite: a row of the table." --describe
    passes "the packages of a row and its set-ups" "" prints "$(bash -c 'source .ci/lib/setup.sh
        printf "%s\n" clang npm $suite_packages | sort -u | tr "\n" " " | sed "s/ $//"')" driver --packages a-row
    fixture_lane a-row "$plain" 'echo "RESULT: a-row: ran"'
    rejects "a lane of a row's name" "a-row is a lane and a row of" driver --describe
    rm "$scratch/lanes/a-row"
    printf '%s\n' 'short | suite | | native' >"$scratch/short-builds"
    rejects "a row of too few fields" "short: 4 fields, not 8" env fixture_builds="$scratch/short-builds" \
        bash -c "$(declare -f driver); driver --describe"
}

cases_lane_done() {
    local lane_sh=$PWD/.ci/lib/lane.sh
    fixture_lane facts $'A lane that proves two facts.\nneeds:\npackages:' \
        "source '$lane_sh'"$'\necho yes >"$scratch/fact"\nsays "$scratch/fact" yes\nsays "$scratch/fact" ye\nlane_done'
    fixture_lane twice $'A lane.\nneeds:\npackages:' \
        "source '$lane_sh'"$'\necho yes >"$scratch/fact"\nsays "$scratch/fact" yes\nsays "$scratch/fact" yes\nlane_done'
    fixture_lane silent $'A lane.\nneeds:\npackages:' "source '$lane_sh'"$'\nlane_done'
    fixture_lane failing $'A lane.\nneeds:\npackages:' \
        "source '$lane_sh'"$'\necho yes >"$scratch/fact"\nsays "$scratch/fact" no\nlane_done'
    passes "the facts proved, in their order" "" driver_says "RESULT: facts: fact says: yes; fact says: ye" facts
    passes "a fact proved twice" "" driver_says "RESULT: twice: fact says: yes" twice
    rejects "is said once" "did not say" driver_says "fact says: yes; fact says: yes" twice
    rejects "no fact proved" "its checks proved nothing" driver silent
    rejects "no fact proved fails the lane itself" "== lane silent: FAILED (status 1)" driver silent
    rejects "a check that fails" "does not say: no" driver failing
}

# ---- The test runs ---------------------------------------------------------------

# A ctest project: A.Runs passes, B.Skips and E.SkipsToo skip, and with
# FAIL=ON C.Fails fails.  Usage: test_project DIR
test_project() {
    mkdir -p "$1"
    printf '%s\n' 'cmake_minimum_required(VERSION 3.21)' 'project(t NONE)' 'enable_testing()' \
        'add_test(NAME A.Runs COMMAND true)' 'add_test(NAME B.Skips COMMAND sh -c "exit 77")' \
        'add_test(NAME E.SkipsToo COMMAND sh -c "exit 77")' \
        'set_tests_properties(B.Skips E.SkipsToo PROPERTIES SKIP_RETURN_CODE 77)' 'option(FAIL "" OFF)' \
        'if(FAIL)' '  add_test(NAME C.Fails COMMAND false)' 'endif()' >"$1/CMakeLists.txt"
}
# run_tests of a run of KIND by the lane LANE, with the table of skips
# SKIPS, over BUILD, its earlier logs gone; after --then, again with the
# arguments that follow.  Usage: tests_of KIND LANE SKIPS BUILD [CTEST_ARGS...] [--then CTEST_ARGS...]
tests_of() {
    bash --noprofile --norc -c 'set -euo pipefail
        source .ci/lib/checks.sh
        source .ci/lib/build.sh
        kind=$1 lane=$2 skips_table=$3 build=$4 first=()
        shift 4
        while [ $# -gt 0 ] && [ "$1" != --then ]; do first+=("$1"); shift; done
        rm -f "$build"/ctest*.log
        run_tests "$kind" "$build" "${first[@]}"
        [ $# -eq 0 ] || { shift; run_tests "$kind" "$build" "$@"; }' tests_of "$@"
}
cases_run_tests() {
    test_project "$scratch/project"
    cmake -S "$scratch/project" -B "$scratch/tests" >/dev/null
    cmake -S "$scratch/project" -B "$scratch/failing" -DFAIL=ON >/dev/null
    printf '%s\n' '# KIND | TEST | why' 'skipping | B.Skips | it skips' 'both | B.Skips | it skips' \
        'both | E.SkipsToo | it skips too' 'in own-lane | E.SkipsToo | it skips here' \
        'in both | B.Skips | a lane named as a kind, whose own rows are not its' >"$scratch/skips"
    passes "a kind's skips" "tests/ctest.log: every test passed, 2 skipped as declared" \
        tests_of both a-lane "$scratch/skips" "$scratch/tests"
    passes "a lane's own skip beside its kind's" "tests/ctest.log: every test passed, 2 skipped as declared" \
        tests_of skipping own-lane "$scratch/skips" "$scratch/tests"
    passes "a run of some tests, by -R" "tests/ctest.log: every test passed, 0 skipped as declared" \
        tests_of both a-lane "$scratch/skips" "$scratch/tests" -R '^A\.'
    passes "a run of others, by -R" "tests/ctest.log: every test passed, 1 skipped as declared" \
        tests_of both a-lane "$scratch/skips" "$scratch/tests" -R 'Too$'
    passes "a run that leaves some out, by -E" "tests/ctest.log: every test passed, 1 skipped as declared" \
        tests_of both a-lane "$scratch/skips" "$scratch/tests" -E 'Too$'
    passes "a second run, in a log of its own" \
        $'tests/ctest.log: every test passed, 2 skipped as declared\ntests/ctest-2.log: every test passed, 1 skipped as declared' \
        tests_of both a-lane "$scratch/skips" "$scratch/tests" --then -R 'Too$'
    rejects "a skip not declared" "skipped, but not declared: E.SkipsToo" \
        tests_of skipping a-lane "$scratch/skips" "$scratch/tests"
    rejects "a lane named as a kind gets only the kind's of its run" "skipped, but not declared: E.SkipsToo" \
        tests_of skipping skipping "$scratch/skips" "$scratch/tests"
    rejects "a run that skips nothing, that skips" "skipped, but not declared: B.Skips" \
        tests_of none a-lane "$scratch/skips" "$scratch/tests"
    rejects "a test that fails" "not every test passed" tests_of both a-lane "$scratch/skips" "$scratch/failing"
    rejects "a kind the table lacks" "has no kind of test run 'nosuch'" \
        tests_of nosuch a-lane "$scratch/skips" "$scratch/tests"
    rejects "no kind named" "has no kind of test run ''" tests_of "" a-lane "$scratch/skips" "$scratch/tests"
    rejects "a folder of no tests" "not every test passed" \
        tests_of both a-lane "$scratch/skips" "$scratch/project"
}

# A tree of its own whose README gives the two set-up commands: EXAMPLE,
# and TESTS, which run test_project's tests (B.Skips and E.SkipsToo skip).
# Usage: readme_tree DIR EXAMPLE TESTS
readme_tree() {
    mkdir -p "$1"
    test_project "$1/project"
    printf '%s\n' '# a' '' 'Build and run the program on the example:' '' "    $2" '' 'Build and run the tests:' '' \
        "    $3" >"$1/README.md"
    git -C "$1" init -q
}
# readme_commands_pass in the tree TREE, with the skips of a POSIX run
# B.Skips and E.SkipsToo.  Usage: readme_of TREE
readme_of() {
    bash --noprofile --norc -c 'set -euo pipefail
        root=$PWD
        cd "$1"
        skips_table=$2
        source "$root/.ci/lib/checks.sh"
        source "$root/.ci/lib/build.sh"
        readme_commands_pass out' readme_of "$1" "$PWD/$scratch/skips"
}
cases_readme_commands_pass() {
    local tests='cmake -S project -B build >/dev/null && ctest --test-dir build'
    printf '%s\n' '# KIND | TEST | why' 'posix | B.Skips | it skips' 'posix | E.SkipsToo | it skips too' >"$scratch/skips"
    readme_tree "$scratch/good" "echo '1 5 9 13 '" "$tests"
    readme_tree "$scratch/wrong" "echo '1 5 9 13'" "$tests"
    readme_tree "$scratch/failing" "echo '1 5 9 13 '" "cmake -S project -B build -DFAIL=ON >/dev/null && ctest --test-dir build"
    readme_tree "$scratch/untested" "echo '1 5 9 13 '" ""
    passes "a README whose example is answered and whose tests pass" \
        $'the README example answers the example\nout/ctest.log: every test passed, 2 skipped as declared' \
        readme_of "$scratch/good"
    rejects "one whose example gets another answer" "printed '1 5 9 13', not '1 5 9 13 '" readme_of "$scratch/wrong"
    # (its example, answered first, proves its fact, which the row sets aside)
    rejects "one whose tests fail" "not every test passed" quietly readme_of "$scratch/failing"
    rejects "one without the tests' command" "a set-up command is missing" readme_of "$scratch/untested"
}

cases_toolchain_rows_elsewhere() {
    local build
    for build in default:"$(command -v c++):Unix Makefiles" clang:/usr/bin/clang++:"Unix Makefiles" \
        ninja:"$(command -v c++)":Ninja gcc:/usr/bin/g++:"Unix Makefiles"; do
        IFS=: read -r name compiler generator <<<"$build"
        mkdir -p "$scratch/$name"
        printf '%s\n' "CMAKE_CXX_COMPILER:FILEPATH=$compiler" "CMAKE_GENERATOR:INTERNAL=$generator" >"$scratch/$name/CMakeCache.txt"
    done
    mkdir -p "$scratch/unconfigured"
    passes "CMake's default compiler and generator, the README build's" "" \
        bash -c 'source .ci/lib/build.sh; toolchain_rows_elsewhere "$1"' _ "$scratch/default"
    for name in clang ninja gcc; do
        rejects "not the README build's: $name" "another compiler or generator" \
            bash -c 'source .ci/lib/build.sh; toolchain_rows_elsewhere "$1"' _ "$scratch/$name"
    done
    rejects "a folder CMake never configured" "no build CMake configured" \
        bash -c 'source .ci/lib/build.sh; toolchain_rows_elsewhere "$1"' _ "$scratch/unconfigured"
}

cases_skips_of() {
    printf '%s\n' 'k | A.One | why' 'l | C.No | why' 'k | B.Two | why, with | bars' 'kk | D.Not | why' >"$scratch/skips"
    passes "the kind's tests" "" prints $'A.One\nB.Two' env skips_table="$scratch/skips" bash -c 'source .ci/lib/build.sh; skips_of k'
    passes "a key's rows, which may be none" "" prints "" env skips_table="$scratch/skips" bash -c 'source .ci/lib/build.sh; skips_keyed "in m"'
    passes "the kinds of .ci/skips, each with tests" "" \
        bash -c 'source .ci/lib/build.sh; for kind in posix emulated wine windows; do [ -n "$(skips_of $kind)" ]; done'
    rejects "a kind of no row" "has no kind of test run 'm'" \
        env skips_table="$scratch/skips" bash -c 'source .ci/lib/build.sh; skips_of m'
    rejects "no kind" "has no kind of test run ''" bash -c 'source .ci/lib/build.sh; skips_of ""'
}

cases_logged() {
    logged_block() {
        echo "the block's own words"
        false
        true
    }
    export -f logged_block
    : >"$scratch/block.log"
    : >"$scratch/quiet.log"
    rejects "a block whose first step fails, though its last succeeds" "failed: logged_block" \
        bash -c 'set -euo pipefail; source .ci/lib/build.sh; logged "$1" logged_block' _ "$scratch/block.log"
    rejects "its words shown when it fails" "the block's own words" \
        bash -c 'set -euo pipefail; source .ci/lib/build.sh; logged "$1" logged_block' _ "$scratch/block.log"
    passes "a block that succeeds, its words in the log alone" "" \
        prints "" bash -c 'set -euo pipefail; source .ci/lib/build.sh; logged "$1" echo quiet' _ "$scratch/quiet.log"
    passes "its words kept in the log" "" prints quiet cat "$scratch/quiet.log"
}

cases_readme_command() {
    # shellcheck source=.ci/lib/build.sh
    source .ci/lib/build.sh
    printf '%s\n' '# a' '' 'Build and run the program on the example:' '' '    cmake -B build && build/a' '' \
        'Build and run the tests (needs GoogleTest):' '' '    ctest --test-dir build' '    not this' >"$scratch/README.md"
    passes "the command under its line" "" prints "cmake -B build && build/a" \
        readme_command "Build and run the program on the example" "$scratch/README.md"
    passes "a line named by its start" "" prints "ctest --test-dir build" readme_command "Build and run the tests" \
        "$scratch/README.md"
    passes "no such line" "" prints "" readme_command "Build it" "$scratch/README.md"
    passes "the project's README has both" "" bash -c 'source .ci/lib/build.sh
        [ -n "$(readme_command "Build and run the program on the example")" ] && [ -n "$(readme_command "Build and run the tests")" ]'
}

# ---- The set-ups ---------------------------------------------------------------

# while_locked (setup.sh) tries again while, and only while, the command
# says another process holds a lock.
locked_twice() {
    echo "try" >>"$scratch/tries"
    [ "$(wc -l <"$scratch/tries")" -gt 2 ] || { echo "E: Could not get lock /var/lib/apt/lists/lock" >&2; return 100; }
}
failing_otherwise() {
    echo "try" >>"$scratch/tries"
    echo "E: Unable to locate package nosuch" >&2
    return 100
}
# Usage: tries COUNT COMMAND... (while_locked runs COMMAND COUNT times, and fails where it does)
tries() {
    local count=$1 status=0
    shift
    rm -f "$scratch/tries"
    while_locked "$@" || status=$?
    [ "$(wc -l <"$scratch/tries")" -eq "$count" ] || { echo "tried $(wc -l <"$scratch/tries") times, not $count" >&2; return 1; }
    return "$status"
}
cases_while_locked() {
    # shellcheck source=.ci/lib/setup.sh
    source .ci/lib/setup.sh
    scratch_setup=$scratch
    passes "a lock held twice, then free: three tries" "" tries 3 locked_twice
    rejects "a lock held twice, with no wait allowed: one try" "Could not get lock" \
        bash -c 'source .ci/lib/setup.sh; source .ci/cases/framework.sh; scratch_setup=$scratch apt_lock_seconds=0; tries 1 locked_twice'
    rejects "a failure that is no lock: one try" "Unable to locate package" tries 1 failing_otherwise
}

# apt_get (setup.sh) waits for dpkg's lock, held here by another process
# for 3 s, rather than failing: an install of a package already installed
# takes the lock and changes nothing.  Usage: waits_for_dpkg_lock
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
    apt_get install -y coreutils >/dev/null || { wait "$holder"; echo "apt did not wait for a held lock" >&2; return 1; }
    wait "$holder"
}
cases_apt_get() {
    # shellcheck source=.ci/lib/setup.sh
    source .ci/lib/setup.sh
    if [ "$(id -u)" -eq 0 ]; then
        passes "a dpkg lock held for 3 s is waited for" "" waits_for_dpkg_lock
        rejects "not waited for, with no wait allowed" "apt did not wait for a held lock" \
            bash -c 'source .ci/lib/setup.sh; source .ci/cases/framework.sh; apt_lock_seconds=0; waits_for_dpkg_lock'
    else
        rejects "not root: apt cannot take dpkg's lock" "apt did not wait" waits_for_dpkg_lock
    fi
}

# setup_packages with apt_get a stand-in that writes down its calls.
# Usage: installs CALLS PACKAGE... (fails unless apt_get was called so: CALLS, one a line, or none)
installs() {
    local calls=$1
    shift
    bash --noprofile --norc -c 'source .ci/lib/setup.sh
        apt_get() { echo "$*" >>"$scratch/apt-calls"; }
        rm -f "$scratch/apt-calls"
        setup_packages "$@" >/dev/null
        touch "$scratch/apt-calls"' installs "$@"
    prints "$calls" cat "$scratch/apt-calls"
}
cases_setup_packages() {
    passes "packages installed already: no call" "" installs "" bash coreutils
    passes "none at all: no call" "" installs ""
    passes "one missing: it alone is installed" "" installs $'update\ninstall -y nosuch-package' bash nosuch-package
    if command -v npm >/dev/null; then
        passes "npm, which runs here, from wherever it came" "" installs "" npm
    fi
}

cases_small_disk_for() {
    # shellcheck source=.ci/lib/setup.sh
    source .ci/lib/setup.sh
    scratch_setup=$scratch
    if [ "$(id -u)" -eq 0 ]; then
        small_disk_for lane  # here, not in a row's own shell, so that the clean-up below sees it
        passes "a small disk, as root, of 100 KiB" "" prints "100" \
            bash -c 'df -k --output=size "$1" | tail -n 1 | tr -d " "' _ "$scratch/small-disk-lane"
        passes "its path for the lane" "" prints "$PWD/$scratch/small-disk-lane" echo "${small_disks[lane]}"
        cleanup
        rejects "unmounted by the clean-up" "is not a mountpoint" mountpoint "$scratch/small-disk-lane"
    fi
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -p "$scratch/nobody's"
        chmod 0777 "$scratch/nobody's"
        rejects "none, where this user cannot mount" "needs a small file system, and this machine mounts none here" \
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
            bash -c 'source .ci/lib/setup.sh; scratch_setup=$1; small_disk_for other' _ "$scratch/nobody's"
    else
        rejects "none, where this user cannot mount" "needs a small file system, and this machine mounts none here" \
            small_disk_for other
    fi
}
