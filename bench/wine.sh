#!/usr/bin/env bash
# Times this tree's a.exe built by clang-cl (Visual Studio's Clang
# toolset, through cmake/clang-cl-x86_64.cmake) against the one MinGW-w64
# builds, both run by Wine into /dev/null, and prints medians of the Wine
# process's processor time (user and system, from the Linux side: see
# bench/timed.cpp) and their ratio. Wine's start takes some 20 to 35 ms of
# processor time, so the matrix is compare.sh's with ten times the values
# (the 20-digit row with a tenth of the step): the start is then under a
# tenth of each run. What only a real Windows machine could show is in
# CONTRIBUTING.md.
# Usage: bench/wine.sh [RUNS [WORKLOAD...]]
set -euo pipefail

runs=${1:-7}
shift $(($# < 1 ? $# : 1))
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

for compiler in mingw-w64-x86_64 clang-cl-x86_64; do
    cmake -S "$root" -B "$work/$compiler" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$compiler.cmake" \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/$compiler" >/dev/null
done
c++ -O2 -o "$work/timed" "$root/bench/timed.cpp"
# Wine's services first, with no streams, so that no run waits for them.
wineserver -p </dev/null >/dev/null 2>&1
setarch x86_64 -R wine wineboot </dev/null >/dev/null 2>&1

echo "CPU: $(cpu)"
echo "$(wine --version); medians of $runs runs in ms of processor time, to /dev/null"

workloads=("0 1 1000000000" "0 7 7000000000" "0 1003 1003000000000" "0 100003 100003000000000"
           "0 1000003 1000003000000000" "0 10000019 10000019000000000"
           "-9223372036854775808 10000000007 9223372036854775807")
[ $# -gt 0 ] && workloads=("$@")
run() { "${pin[@]}" "$work/timed" "$1" /dev/null setarch x86_64 -R wine "$work/$2/a.exe"; }
for input in "${workloads[@]}"; do
    if ! cmp -s <(setarch x86_64 -R wine "$work/mingw-w64-x86_64/a.exe" <<<"$input" | cksum) \
        <(setarch x86_64 -R wine "$work/clang-cl-x86_64/a.exe" <<<"$input" | cksum); then
        echo "'$input': the two a.exe write different bytes" >&2
        exit 1
    fi
    mingw=() clang_cl=()
    for ((i = 0; i < runs; i++)); do
        mingw+=("$(run "$input" mingw-w64-x86_64 | cut -d' ' -f2)")
        clang_cl+=("$(run "$input" clang-cl-x86_64 | cut -d' ' -f2)")
    done
    m=$(printf '%s\n' "${mingw[@]}" | median)
    c=$(printf '%s\n' "${clang_cl[@]}" | median)
    printf "'%s': MinGW %s, clang-cl %s, ratio %s\n" "$input" "$m" "$c" "$(ratio "$c" "$m")"
done
