#!/usr/bin/env bash
# Times the working tree's `a` side by side with a build of another commit
# (default: the previous one), and this tree's packager -O2 build beside
# its default one, for each workload into /dev/null, a tmpfs file and a
# pipe read by `cat`. Runs are interleaved, so that both builds see the same
# machine; it prints medians and ratios (this tree's time over the other's).
# The CPU comes first: a figure from one core says little about another.
# Usage: bench/compare.sh [COMMIT [RUNS]]
set -euo pipefail

base_commit=${1:-HEAD~1}
runs=${2:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git -C "$root" archive --format=tar "$base_commit" | tar -x -C "$work" --one-top-level=base
cmake -S "$work/base" -B "$work/base-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/base-build" >/dev/null
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/build" >/dev/null
cmake -S "$root" -B "$work/build-O2" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/build-O2" >/dev/null
base="$work/base-build/a" current="$work/build/a" packager="$work/build-O2/a"

cpu() {
    awk -F': ' '/^model name/ && !m { m = $2 } /^cpu family/ && !f { f = $2 } /^model\t/ && !d { d = $2 }
                END { printf "%s (family %s, model %s)\n", m, f, d }' /proc/cpuinfo
}
echo "CPU: $(cpu 2>/dev/null || uname -m)"
echo "this tree ($(git -C "$root" describe --always --dirty)) against $base_commit ($(git -C "$root" rev-parse --short "$base_commit")); medians of $runs runs in ms"

milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# As in run.sh: runs to /dev/null pinned to one core where taskset is at
# hand; the file on a tmpfs, so that the disk sets no pace.
pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')")
fi
tmpfs=/dev/shm
[ -d "$tmpfs" ] && [ -w "$tmpfs" ] || tmpfs=$work
file="$tmpfs/a-compare-$$"
trap 'rm -rf "$work" "$file"' EXIT
to_null() { "${pin[@]}" "$1" <<<"$2" >/dev/null; }
to_file() { "$1" <<<"$2" >"$file"; }
to_pipe() { "$1" <<<"$2" | cat >/dev/null; }

workloads=("0 1 100000000" "0 7 700000000" "-9223372036854775808 100000000007 9223372036854775807"
           "0 1000003 10000030000000")
for input in "${workloads[@]}"; do
    if ! cmp -s <("$current" <<<"$input") <("$base" <<<"$input") ||
       ! cmp -s <("$current" <<<"$input") <("$packager" <<<"$input"); then
        echo "'$input': the builds' outputs differ" >&2
        exit 1
    fi
    echo "'$input':"
    for sink in to_null to_file to_pipe; do
        base_times=() current_times=() packager_times=()
        for ((run = 0; run < runs; run++)); do
            base_times+=("$(milliseconds "$sink" "$base" "$input")")
            current_times+=("$(milliseconds "$sink" "$current" "$input")")
            packager_times+=("$(milliseconds "$sink" "$packager" "$input")")
        done
        b=$(printf '%s\n' "${base_times[@]}" | median)
        c=$(printf '%s\n' "${current_times[@]}" | median)
        p=$(printf '%s\n' "${packager_times[@]}" | median)
        printf '  %-8s this %5s, %s %5s, ratio %s; -O2 build %5s, ratio %s (over this)\n' "${sink#to_}" \
            "$c" "$base_commit" "$b" "$(ratio "$c" "$b")" "$p" "$(ratio "$p" "$c")"
    done
done
