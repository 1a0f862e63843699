# shellcheck shell=bash
# The set-up a lane can need, made once by .ci/run before the lanes start:
# a lane's "# needs:" line names which (readme, zig, locales, wine,
# small-disk). Packages are always checked. Defines functions only.

packages=(cmake g++ make ninja-build libgtest-dev clang libc++-dev libc++abi-dev groff-base mandoc file
    g++-i686-linux-gnu g++-s390x-linux-gnu g++-aarch64-linux-gnu qemu-user-static
    g++-mingw-w64-x86-64 wine wine64 libwine-dev clang-tools lld llvm lintian blhc devscripts strace
    libarchive-tools unzip shellcheck python3-minimal)

# apt waits this long for a lock that another install holds, rather than
# failing at once: dpkg's lock by apt's own option, the package lists'
# lock (which apt-get update does not wait for) by trying again.
apt_lock_seconds=600
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$apt_lock_seconds" "$@"
}
# Runs COMMAND again, every 2 s up to apt_lock_seconds, while it fails
# saying another process holds a lock.  Usage: while_locked COMMAND...
while_locked() {
    local waited=0 status
    while :; do
        status=0
        "$@" 2>"$scratch_setup/apt.err" || status=$?
        cat "$scratch_setup/apt.err" >&2
        if [ "$status" -eq 0 ] || ! grep 'Could not get lock' "$scratch_setup/apt.err" >/dev/null ||
            [ "$waited" -ge "$apt_lock_seconds" ]; then
            return "$status"
        fi
        echo "note: another process holds apt's lock; trying again in 2 s" >&2
        sleep 2
        waited=$((waited + 2))
    done
}
scratch_setup=build-ci

setup_packages() {
    local package missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        while_locked apt_get update
        apt_get install -y "${missing[@]}"
    fi
    # npm may come with Node.js rather than from Debian.
    if ! command -v npm >/dev/null; then
        while_locked apt_get update
        apt_get install -y npm
    fi
}

# Zig, for the macOS and musl lanes: the version and the package's
# integrity are pinned in .ci/zig/package-lock.json, which npm ci checks.
setup_zig() {
    (cd .ci/zig && npm ci --no-audit --no-fund)
}

# Wine takes the language of Windows from LANG, and only for a locale this
# machine has: the tests read error messages in German and Russian; the
# reproducible lane builds in a German locale.
setup_locales() {
    local locale
    for locale in de_DE ru_RU; do
        locale -a | grep -x "$locale.utf8" >/dev/null || localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    done
}

# Wine's background services keep the standard streams of whatever starts
# them, so a test reading a pipe would wait for them: start them first,
# with no streams. Without address randomisation Wine now and then fails
# to start ("failed to map the shared user data").
setup_wine() {
    WINEPREFIX=$(mktemp -d)
    export WINEPREFIX WINEDEBUG=-all
    cleanups+=(cleanup_wine)
    wineserver -p </dev/null >/dev/null 2>&1
    setarch x86_64 -R wine wineboot </dev/null >/dev/null 2>&1
    A_CI_WINESERVER=$(wineserver_of "$WINEPREFIX") || { echo "no wineserver serves $WINEPREFIX" >&2; return 1; }
    export A_CI_WINESERVER
}
cleanup_wine() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}

# Wine reports a file-size limit as an I/O error, so a disk that fills
# part-way through a block needs a small file system, one a lane, mounted
# where this machine lets us; its path goes to the lane as
# A_TEST_SMALL_DISK, empty where none could be mounted.
# Usage: setup_small_disk LANE
declare -A small_disks  # read by .ci/run
setup_small_disk() {
    mkdir -p "build-ci/small-disk-$1"
    if mount -t tmpfs -o size=100k tmpfs "build-ci/small-disk-$1" 2>/dev/null; then
        small_disks[$1]=$PWD/build-ci/small-disk-$1
        cleanups+=("umount build-ci/small-disk-$1")
    else
        # shellcheck disable=SC2034
        small_disks[$1]=""
        echo "note: cannot mount a small file system here; lane $1 skips the part-full disk"
    fi
}

# The README's two set-up commands, run as it gives them, with -Werror:
# the example must be answered and the tests pass. Lanes that need it use
# the build it leaves in build/.
setup_readme() {
    local example_command test_command example_output
    example_command=$(readme_command "Build and run the program on the example")
    test_command=$(readme_command "Build and run the tests")
    if [ -z "$example_command" ] || [ -z "$test_command" ]; then
        echo "README.md: a set-up command is missing" >&2
        return 1
    fi
    example_output=$(bash -c "$example_command" | tail -n 1) || { echo "README example failed" >&2; return 1; }
    answers_example "the README example" "$example_output"
    bash -c "$test_command" | tee build-ci/readme-tests.log || { echo "README test command failed" >&2; return 1; }
    echo "RESULT: readme: the example answered; $(grep -E '^[0-9]+% tests passed' build-ci/readme-tests.log)"
}

cleanups=()
cleanup() {
    local each
    for each in "${cleanups[@]}"; do $each || true; done
}
