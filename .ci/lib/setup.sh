# shellcheck shell=bash
# The set-up a lane can need, made once by .ci/run before the lanes start:
# a lane's "# needs:" line names which, each a setup_NAME here, and its
# "# packages:" line the Debian packages it needs beyond its set-ups'.
# Defines functions only.

# The set-ups a lane can name, and the packages each needs (read by .ci/run).
# suite: the packages the whole test suite needs, run on this machine's
# build (the man page's linters, strace for the pipe's size, the
# compilers, generators and tools its tables of the build's decisions
# use), which a set-up of its own needs no more than that.
suite_packages="cmake g++ make python3 ninja-build libgtest-dev groff-base mandoc strace dpkg-dev libarchive-tools
    util-linux binutils gzip g++-i686-linux-gnu g++-aarch64-linux-gnu"
# shellcheck disable=SC2034
declare -A setup_packages_of=(
    [suite]=$suite_packages
    [readme]=$suite_packages
    [zig]="npm"
    [locales]="locales"
    [wine]="wine wine64 locales"
    [small-disk]=""
)

# apt waits this long for a lock that another install holds, rather than
# failing at once: dpkg's lock by apt's own option, the package lists'
# lock (which apt-get update does not wait for) by trying again.
# A_CI_APT_DRY_RUN, set, has it say what it would ask apt instead: the
# driver's own tests see which packages a run asks for.
apt_lock_seconds=600
apt_get() {
    if [ -n "${A_CI_APT_DRY_RUN:-}" ]; then
        echo "apt-get $*"
        return 0
    fi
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
scratch_setup=${A_CI_OUT:-build-ci}

# Installs those of PACKAGE... that are not installed; npm may come with
# Node.js rather than from Debian, and counts as there if it runs.
# Usage: setup_packages PACKAGE...
setup_packages() {
    local package missing=()
    for package; do
        [ "$package" != npm ] || ! command -v npm >/dev/null || continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null ||
            missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "installing ${missing[*]}"
    while_locked apt_get update
    apt_get install -y "${missing[@]}"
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
    setup_locales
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
# part-way through a block needs a small file system, one a lane, which
# only root can mount: without it the lane cannot show what it declares.
# Its path goes to the lane as A_TEST_SMALL_DISK.  Usage: small_disk_for LANE
declare -A small_disks  # read by .ci/run
small_disk_for() {
    local folder=$scratch_setup/small-disk-$1
    mkdir -p "$folder"
    mount -t tmpfs -o size=100k tmpfs "$folder" ||
        { echo "lane $1 needs a small file system, and this machine mounts none here (as root it would)" >&2; return 1; }
    # shellcheck disable=SC2034
    small_disks[$1]=$PWD/$folder
    cleanups+=("umount $folder")
}

# The README's two set-up commands, run as it gives them, in a copy of the
# tree of their own (readme_commands_pass, build.sh), so that -Werror
# builds whatever an earlier build/ holds. Lanes that need it use the
# build it makes, A_CI_README_BUILD.
setup_readme() {
    local folder=$scratch_setup/readme
    readme_commands_pass "$folder" || { echo "the README's commands failed" >&2; return 1; }
    export A_CI_README_BUILD=$PWD/$folder/tree/build
    echo "RESULT: readme: the example answered; $(grep -E '^[0-9]+% tests passed' "$folder/ctest.log")"
}

cleanups=()
cleanup() {
    local each
    for each in "${cleanups[@]}"; do $each || true; done
}
