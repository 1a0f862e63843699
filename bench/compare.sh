#!/usr/bin/env bash
# Times the working tree's `a` side by side with a build of another commit
# (default: the previous one), and this tree's packager -O2 build beside
# its default one, for each workload into /dev/null, a tmpfs file and a
# pipe. Runs are interleaved, so that the builds see the same machine; it
# prints medians of the wall time and of the program's own user time, and
# their ratios (this tree's over the other's). The user time is the steadier
# figure on a shared machine, and the one a change to the writer moves. The
# CPU comes first: a figure from one core says little about another.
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

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

c++ -O2 -o "$work/timed" "$root/bench/timed.cpp"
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
declare -A sink_of=([null]=/dev/null [file]="$file" [pipe]=pipe)

workloads=("0 1 100000000" "0 7 700000000" "-9223372036854775808 100000000007 9223372036854775807"
           "0 1000003 10000030000000")
echo "each line: wall ms (user ms) of this tree, of $base_commit, ratio of wall (of user); the -O2 build's over this tree's"
for input in "${workloads[@]}"; do
    if ! cmp -s <("$current" <<<"$input") <("$base" <<<"$input") ||
       ! cmp -s <("$current" <<<"$input") <("$packager" <<<"$input"); then
        echo "'$input': the builds' outputs differ" >&2
        exit 1
    fi
    echo "'$input':"
    for sink in null file pipe; do
        declare -A wall=() user=()
        for ((run = 0; run < runs; run++)); do
            for build in base current packager; do
                local_pin=()
                [ "$sink" = null ] && local_pin=("${pin[@]}")
                read -r w u < <("${local_pin[@]}" "$work/timed" "$input" "${sink_of[$sink]}" "${!build}")
                wall[$build]+=" $w"
                user[$build]+=" $u"
            done
        done
        for build in base current packager; do
            wall[$build]=$(printf '%s\n' ${wall[$build]} | median)
            user[$build]=$(printf '%s\n' ${user[$build]} | median)
        done
        printf '  %-4s this %5s (%6s), %s %5s (%6s), ratio %s (%s); -O2 %s (%s)\n' "$sink" \
            "${wall[current]}" "${user[current]}" "$base_commit" "${wall[base]}" "${user[base]}" \
            "$(ratio "${wall[current]}" "${wall[base]}")" "$(ratio "${user[current]}" "${user[base]}")" \
            "$(ratio "${wall[packager]}" "${wall[current]}")" "$(ratio "${user[packager]}" "${user[current]}")"
    done
done
