# shellcheck shell=bash
# What lanes build with: the test run, a logged block of steps, the cross
# builds and the package sets, each under the lane's scratch folder.
# Sourced by every lane; defines functions only.

: "${jobs:=$(nproc)}" "${scratch:=${A_CI_OUT:-build-ci}}"  # set by .ci/run and lane.sh
: "${skips_table:=.ci/skips}"  # the framework's own tests name another

# The tests a kind of test run skips (.ci/skips): a kind's own rows; the
# rows KEY names, which may be none ("in LANE", "left out of KIND").
# Usage: skips_of KIND; skips_keyed KEY
skips_of() {
    [ -n "${1:-}" ] && grep -q "^$1 | " "$skips_table" || { echo "$skips_table has no kind of test run '${1:-}'" >&2; return 1; }
    skips_keyed "$1"
}
skips_keyed() {
    sed -n "s/^$1 | \([^ ]*\) | .*/\1/p" "$skips_table"
}

# ctest over BUILD with CI's options, its output in BUILD/ctest.log (a
# later run's in ctest-2.log, ctest-3.log, ...), which must show every
# test passed and the skips declared for it: those of the KIND of run
# (.ci/skips; none: the build's own checks, which skip nothing) and the
# lane's own, less those a -R or -E of CTEST_ARGS leaves out. The summary
# goes into the lane's RESULT line.  Usage: run_tests KIND BUILD [CTEST_ARGS...]
# shellcheck disable=SC2154  # lane is set by lane.sh
run_tests() {
    local kind=${1:-} build=${2:-} name skips="" selected="" excluded="" argument log runs=1
    shift 2 || { echo "run_tests: the kind of run and the build" >&2; return 1; }
    log=$build/ctest.log
    while [ -e "$log" ]; do log=$build/ctest-$((runs += 1)).log; done
    name=$(basename "$build")
    [ "$kind" = none ] || skips=$(skips_of "$kind") || return 1
    skips+=$'\n'$(skips_keyed "in $lane")
    for argument; do
        [ "$selected" != next ] || selected=$argument
        [ "$excluded" != next ] || excluded=$argument
        [ "$argument" != -R ] || selected=next
        [ "$argument" != -E ] || excluded=next
    done
    [ -z "$selected" ] || skips=$(grep -E -- "$selected" <<<"$skips" || true)
    [ -z "$excluded" ] || skips=$(grep -vE -- "$excluded" <<<"$skips" || true)
    # A failure is read from the log below, in any context this runs in.
    ctest --output-on-failure --no-tests=error -j "$jobs" --test-dir "$build" "$@" | tee "$log" || true
    # shellcheck disable=SC2086  # one test name a word
    tests_passed "$log" $skips || return 1
    echo "$name$([ -z "$selected" ] || echo " (-R $selected)")$([ -z "$excluded" ] || echo " (-E $excluded)"):" \
        "$(grep -E '^[0-9]+% tests passed' "$log")" >>"$scratch/summaries"
}

# Runs COMMAND with its output in LOG, shown only if it fails. COMMAND runs
# as a job of its own: on the left of || a block runs with set -e ignored,
# a job does not, so its first failing step ends it.
# Usage: logged LOG COMMAND...
logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    wait $! || { cat "$log"; echo "failed: $*" >&2; return 1; }
}

# The line indented under the line of README.md (or FILE) that starts
# with TEXT: one of the two set-up commands.  Usage: readme_command TEXT [FILE]
readme_command() {
    awk -v start="$1" 'index($0, start) == 1 { found = 1; next }
        found && /^    / { sub(/^    /, ""); print; exit }' "${2:-README.md}"
}

# The README's two set-up commands, run as it gives them, in a copy of the
# tree in DIR/tree: the example must be answered and the tests pass,
# skipping only what a POSIX run skips (their output in DIR/ctest.log).
# Usage: readme_commands_pass DIR
readme_commands_pass() {
    local folder=$1 example_command test_command example_output
    example_command=$(readme_command "Build and run the program on the example")
    test_command=$(readme_command "Build and run the tests")
    if [ -z "$example_command" ] || [ -z "$test_command" ]; then
        echo "README.md: a set-up command is missing" >&2
        return 1
    fi
    rm -rf "$folder"
    mkdir -p "$folder/tree"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$folder/tree"
    example_output=$(cd "$folder/tree" && bash -c "$example_command" | tail -n 1) ||
        { echo "README example failed" >&2; return 1; }
    answers_example "the README example${CMAKE_GENERATOR:+ through $CMAKE_GENERATOR}" "$example_output"
    (cd "$folder/tree" && bash -c "$test_command") | tee "$folder/ctest.log" || true
    # shellcheck disable=SC2046  # one test name a word
    tests_passed "$folder/ctest.log" $(skips_of posix)
}

# Builds the program configured in BUILD, and the tests for this machine
# in BUILD-tests, which run it (and a_seams.exe, where BUILD made one)
# through the launcher, a run of KIND.
# Usage: build_and_test KIND BUILD PROGRAM_NAME WINDOWS(ON|OFF) LAUNCHER...
build_and_test() {
    local kind=$1 build=$2 program=$3 windows=$4 launcher seams=""
    shift 4
    cmake --build "$build" -j "$jobs"
    launcher=$(IFS=';'; echo "$*")
    [ ! -e "$build/a_seams.exe" ] || seams=$PWD/$build/a_seams.exe
    cmake -B "$build-tests" -DA_TEST_PROGRAM="$PWD/$build/$program" "-DA_TEST_LAUNCHER=$launcher" \
        -DA_TEST_WINDOWS="$windows" -DA_TEST_SEAMS_PROGRAM="$seams"
    cmake --build "$build-tests" -j "$jobs"
    run_tests "$kind" "$build-tests"
}

# Builds the .deb and .tar.gz in DIR/build-linux and the .zip in
# DIR/build-windows from the source in DIR/src.
# Usage: package_set DIR [CMAKE_ARGS...]
package_set() {
    local dir=$1
    shift
    cd "$dir" || return
    cmake -S src -B build-linux -DBUILD_TESTING=OFF "$@"
    cmake --build build-linux -j "$jobs"
    (cd build-linux && cpack -G DEB && cpack -G TGZ)
    cmake -S src -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF "$@"
    cmake --build build-windows -j "$jobs"
    (cd build-windows && cpack -G ZIP)
}

# A build as Debian's tools make one: dpkg-buildflags (CPPFLAGS folded into
# CXXFLAGS, as debhelper does for CMake), CMAKE_BUILD_TYPE=None, the shared
# runtimes, and a log that shows every command, under any generator, from
# which blhc can read each one.  Usage: build_as_debian BUILD
build_as_debian() {
    eval "$(dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CXXFLAGS $CPPFLAGS -Werror"
    echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"  # where blhc's log begins
    # No "Building ..." lines: under a parallel make they can come apart
    # from their commands, which blhc then takes for a quiet build.
    CXX=g++ cmake -B "$1" -DCMAKE_BUILD_TYPE=None -DA_STATIC=OFF -DCMAKE_RULE_MESSAGES=OFF
    cmake --build "$1" -j "$jobs" --verbose
}

# Whether BUILD's rows that read only the compiler and the generator
# (labelled toolchain-rows) are the README build's: where it builds with
# its compiler, CMake's default c++, and its generator, the default.
# Usage: toolchain_rows_elsewhere BUILD
toolchain_rows_elsewhere() {
    [ -f "$1/CMakeCache.txt" ] || { echo "$1 is no build CMake configured" >&2; return 2; }
    if ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v c++)" "$1/CMakeCache.txt" ||
        ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$1/CMakeCache.txt"; then
        echo "$1 builds with another compiler or generator than the README's build" >&2
        return 1
    fi
}

# A row of .ci/builds, NAME (see there), run as the lane of its name: its
# environment (CI's CXXFLAGS after its own), configure, which must warn of
# nothing, the build, the suite, the hardening it must show, and both
# packages; for a cross row, the program's tests built for this machine
# and run through the row's launcher.  Usage: build_row NAME
build_row() {
    local name=$1 kind environment configure hardening build=$scratch/build ci_cxxflags=${CXXFLAGS:-} launcher
    local arguments=()
    kind=$(build_field "$name" 4) && environment=$(build_field "$name" 5) && configure=$(build_field "$name" 6) &&
        hardening=$(build_field "$name" 7) || return 1
    unset CXXFLAGS
    [ -z "$environment" ] || eval "export $environment"
    export CXXFLAGS="${CXXFLAGS:+$CXXFLAGS }$ci_cxxflags"
    eval "arguments=($configure)"
    case $kind in
        native | multi) ;;
        "cross "*)
            launcher=${kind#cross }
            # The program's tests are built below, for this machine: here,
            # the build's own checks alone.
            arguments+=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
            ;;
        *) echo "$name: a kind is native, multi or cross LAUNCHER..., not '$kind'" >&2; return 1 ;;
    esac
    cmake -B "$build" "${arguments[@]}" 2>&1 | tee "$scratch/configure.log"
    warns_of_nothing "$scratch/configure.log"
    cmake --build "$build" -j "$jobs"
    local only_own=()
    if [ -z "${launcher:-}" ] && toolchain_rows_elsewhere "$build"; then
        only_own=(-LE toolchain-rows)
        proved "$(shown "$build"): the suite's rows that read only the compiler and the generator are the README build's"
    fi
    if [ -n "${launcher:-}" ]; then
        run_tests none "$build"
    else
        run_tests posix "$build" "${only_own[@]}"
    fi
    hardening_reads "$build/Testing/Temporary/LastTest.log" "$hardening"
    if [ "$kind" = multi ]; then
        built_only "$build" Release
        cmake --build "$build" --config Debug -j "$jobs"
        run_tests posix "$build" -C Debug
    fi
    packages_made "$build"
    if [ -n "${launcher:-}" ]; then
        unset CXXFLAGS LDFLAGS
        export CXXFLAGS=$ci_cxxflags
        # shellcheck disable=SC2086  # the launcher's words
        build_and_test emulated "$build" a OFF $launcher
    fi
}
