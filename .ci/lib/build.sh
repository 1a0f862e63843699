# shellcheck shell=bash
# What lanes build with: the test run, a logged block of steps, the cross
# builds and the package sets. Sourced by every lane; defines functions only.

: "${jobs:=$(nproc)}" "${scratch:=build-ci}"  # set by .ci/run and lane.sh

# ctest over BUILD with CI's options; the summary goes into $tests_summary
# for the lane's RESULT line, the whole output into BUILD/ctest.log.
# Usage: run_tests BUILD [CTEST_ARGS...]
# shellcheck disable=SC2034  # read by the lanes' RESULT lines
tests_summary="no tests run"
run_tests() {
    local build=$1
    shift
    ctest --output-on-failure --no-tests=error -j "$jobs" --test-dir "$build" "$@" | tee "$build/ctest.log"
    # shellcheck disable=SC2034
    tests_summary=$(grep -E '^[0-9]+% tests passed' "$build/ctest.log") ||
        { echo "$build: ctest printed no summary" >&2; return 1; }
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

# The line indented under the README line that starts with TEXT: one of
# the two set-up commands.  Usage: readme_command TEXT
readme_command() {
    awk -v start="$1" 'index($0, start) == 1 { found = 1; next }
        found && /^    / { sub(/^    /, ""); print; exit }' README.md
}

# Configures BUILD for a Linux TARGET with Debian's cross compiler.
# Usage: configure_cross TARGET BUILD [CMAKE_ARGS...]
configure_cross() {
    local target=$1 build=$2
    shift 2
    cmake -B "$build" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$target" \
        -DCMAKE_CXX_COMPILER="$target-linux-gnu-g++" -DBUILD_TESTING=OFF "$@"
}

# Builds the program configured in build-TARGET, and the tests for this
# machine, which run it through the launcher.
# Usage: run_cross TARGET PROGRAM_NAME WINDOWS(ON|OFF) LAUNCHER...
run_cross() {
    local target=$1 program=$2 windows=$3
    shift 3
    cmake --build "build-$target" -j "$jobs"
    local launcher seams=""
    launcher=$(IFS=';'; echo "$*")
    [ ! -e "build-$target/a_seams.exe" ] || seams=$PWD/build-$target/a_seams.exe
    cmake -B "build-$target-tests" -DA_TEST_PROGRAM="$PWD/build-$target/$program" "-DA_TEST_LAUNCHER=$launcher" \
        -DA_TEST_WINDOWS="$windows" -DA_TEST_SEAMS_PROGRAM="$seams"
    cmake --build "build-$target-tests" -j "$jobs"
    run_tests "build-$target-tests"
}

# A Linux target under qemu-user: the program cross-built, the tests run
# through the emulator (started by name: binfmt may be missing), given the
# target's libraries (-L) for a dynamic PIE where the C library has no
# static one; the program checked to be hardened, for its processor, and
# the kind configure said, read from a file of that processor's word size
# and byte order.  Usage: cross_linux TARGET EMULATOR MACHINE (as readelf names it)
cross_linux() {
    local target=$1 emulator=$2 machine=$3 readelf=$1-linux-gnu-readelf
    configure_cross "$target" "build-$target"
    run_cross "$target" a OFF "$emulator" -L "/usr/$target-linux-gnu"
    hardening_holds "$readelf" "build-$target/a" "MACHINE=$machine"
    control_hardening_holds "$target-linux-gnu-g++" "$readelf" "MACHINE=$machine"
    must_fail "the $target hardening check, on the host's program" \
        hardening_holds "$readelf" build/a "MACHINE=$machine"
    linked_as_said "$readelf" "build-$target"
    control_linked_as_said "$readelf" "build-$target" "$scratch/no-pie"  # made by control_hardening_holds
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
# runtimes, a verbose log from which blhc can read each command.
# Usage: build_as_debian BUILD
build_as_debian() {
    eval "$(dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CXXFLAGS $CPPFLAGS -Werror"
    echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"  # where blhc's log begins
    # No "Building ..." lines: under a parallel make they can come apart
    # from their commands, which blhc then takes for a quiet build.
    CXX=g++ cmake -B "$1" -DCMAKE_BUILD_TYPE=None -DA_STATIC=OFF -DCMAKE_VERBOSE_MAKEFILE=ON \
        -DCMAKE_RULE_MESSAGES=OFF
    cmake --build "$1" -j "$jobs"
}
