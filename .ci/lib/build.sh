# shellcheck shell=bash
# What lanes build with: the test run, a logged block of steps, the cross
# builds and the package sets, each under the lane's scratch folder.
# Sourced by every lane; defines functions only.

: "${jobs:=$(nproc)}" "${scratch:=${A_CI_OUT:-build-ci}}"  # set by .ci/run and lane.sh
: "${skips_table:=.ci/skips}"  # the framework's own tests name another

# The tests a kind of test run skips (.ci/skips): a kind's own rows.
# Usage: skips_of KIND
skips_of() {
    [ -n "${1:-}" ] && grep -q "^$1 | " "$skips_table" || { echo "$skips_table has no kind of test run '${1:-}'" >&2; return 1; }
    sed -n "s/^$1 | \([^ ]*\) | .*/\1/p" "$skips_table"
}

# ctest over BUILD with CI's options, its output in BUILD/ctest.log (a
# later run's in ctest-2.log, ctest-3.log, ...), which
# must show every test passed and the skips the lane declares for it: those
# of the kind of run its header names ("# tests: KIND", or "# tests in
# FOLDER: KIND" for the run in that folder), and its own ("# skips: TEST:
# why"), less those a -R or -E of CTEST_ARGS leaves out. The summary goes into
# the lane's RESULT line.  Usage: run_tests BUILD [CTEST_ARGS...]
# shellcheck disable=SC2154  # lane_file is set by lane.sh
run_tests() {
    local build=$1 name kind skips selected="" excluded="" argument log runs=1
    shift
    log=$build/ctest.log
    while [ -e "$log" ]; do log=$build/ctest-$((runs += 1)).log; done
    name=$(basename "$build")
    kind=$(header_values "$lane_file" "tests in $name")
    [ -n "$kind" ] || kind=$(header_values "$lane_file" tests)
    [ "$(wc -l <<<"$kind")" -eq 1 ] && [ -n "$kind" ] ||
        { echo "$lane_file names no one kind of test run for $name ('# tests: KIND')" >&2; return 1; }
    skips=$(skips_of "$kind") || return 1
    skips+=$'\n'$(header_values "$lane_file" skips | sed 's/:.*//')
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

# Configures BUILD for a Linux TARGET with Debian's cross compiler.
# Usage: configure_cross TARGET BUILD [CMAKE_ARGS...]
configure_cross() {
    local target=$1 build=$2
    shift 2
    cmake -B "$build" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$target" \
        -DCMAKE_CXX_COMPILER="$target-linux-gnu-g++" -DBUILD_TESTING=OFF "$@"
}

# Builds the program configured in BUILD, and the tests for this machine
# in BUILD-tests, which run it (and a_seams.exe, where BUILD made one)
# through the launcher.  Usage: build_and_test BUILD PROGRAM_NAME WINDOWS(ON|OFF) LAUNCHER...
build_and_test() {
    local build=$1 program=$2 windows=$3 launcher seams=""
    shift 3
    cmake --build "$build" -j "$jobs"
    launcher=$(IFS=';'; echo "$*")
    [ ! -e "$build/a_seams.exe" ] || seams=$PWD/$build/a_seams.exe
    cmake -B "$build-tests" -DA_TEST_PROGRAM="$PWD/$build/$program" "-DA_TEST_LAUNCHER=$launcher" \
        -DA_TEST_WINDOWS="$windows" -DA_TEST_SEAMS_PROGRAM="$seams"
    cmake --build "$build-tests" -j "$jobs"
    run_tests "$build-tests"
}

# A Linux TARGET under qemu-user, built in the lane's TARGET folder: the
# program cross-built, the tests run through the emulator (started by
# name: binfmt may be missing), given the target's libraries (-L) for a
# dynamic PIE where the C library has no static one; the program checked
# to be hardened, for its processor, and the kind configure said, read
# from a file of that processor's word size and byte order.
# Usage: cross_linux TARGET EMULATOR MACHINE (as readelf names it) [CMAKE_ARGS...]
cross_linux() {
    local target=$1 emulator=$2 machine=$3 readelf=$1-linux-gnu-readelf build=$scratch/$1
    shift 3
    configure_cross "$target" "$build" "$@"
    build_and_test "$build" a OFF "$emulator" -L "/usr/$target-linux-gnu"
    hardening_holds "$readelf" "$build/a" "MACHINE=$machine" "OBJECTS=$(build_lines "$build" a object)"
    linked_as_said "$readelf" "$build"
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
