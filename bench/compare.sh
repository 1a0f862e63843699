#!/usr/bin/env bash
# Times the working tree's `a` side by side with a build of another commit
# (default: the previous one), and this tree's packager builds (-O2, and
# Debian's dpkg-buildflags where it is at hand) beside its default one, for
# each workload into /dev/null, a tmpfs file and a pipe. The workloads are
# a matrix of steps, one for each way the writer splits a value (one, two,
# three and four low groups, and the carries between them), unless given.
# Runs are interleaved, so that the builds see the same machine; it prints
# medians of the wall time and of the program's processor time (user and
# system: see bench/timed.cpp), and their ratios (this tree's over the
# other's). The processor time is the steadier figure on a shared machine,
# and the one a change to the writer moves. The CPU comes first: a figure
# from one core says little about another.
# Usage: bench/compare.sh [COMMIT [RUNS [WORKLOAD...]]]
#   e.g. bench/compare.sh HEAD~1 9 "0 1 100000000" "0 1003 100300000000"
set -euo pipefail

base_commit=${1:-HEAD~1}
runs=${2:-9}
shift $(($# < 2 ? $# : 2))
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
base="$work/base-build/a" current="$work/build/a" packager="$work/build-O2/a" dpkg=""
builds=(base current packager)
if command -v dpkg-buildflags >/dev/null; then
    cmake -S "$root" -B "$work/build-dpkg" -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/build-dpkg" >/dev/null
    dpkg="$work/build-dpkg/a"
    builds+=(dpkg)
fi

cpu() {
    awk -F': ' '/^model name/ && !m { m = $2 } /^cpu family/ && !f { f = $2 } /^model\t/ && !d { d = $2 }
                END { printf "%s (family %s, model %s)\n", m, f, d }' /proc/cpuinfo
}
echo "CPU: $(cpu 2>/dev/null || uname -m)"
echo "this tree ($(git -C "$root" describe --always --dirty)) against $base_commit ($(git -C "$root" rev-parse --short "$base_commit")); medians of $runs runs in ms"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "n/a" }'; }

c++ -O2 -o "$work/timed" "$root/bench/timed.cpp"
# As in run.sh: runs to /dev/null and to the file pinned to one core (the
# pipe's reader needs one of its own) where taskset is at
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

# Steps 1 and 7: one low group; 1003, 100003 and 1000003: two, with a carry
# between them every tenth, thousandth and hundredth value; 10000019: three;
# 100000000007: four, the 20-digit values. Each about 10^8 values.
workloads=("0 1 100000000" "0 7 700000000" "0 1003 100300000000" "0 100003 10000300000000"
           "0 1000003 100000300000000" "0 10000019 1000001900000000"
           "-9223372036854775808 100000000007 9223372036854775807")
[ $# -gt 0 ] && workloads=("$@")
echo "each line: wall ms (processor ms) of this tree and of $base_commit, their ratio of wall (of processor time);"
echo "then the packager builds' ratios over this tree's default build"
for input in "${workloads[@]}"; do
    reference=$("$current" <<<"$input" | cksum)
    for build in "${builds[@]}"; do
        if [ "$("${!build}" <<<"$input" | cksum)" != "$reference" ]; then
            echo "'$input': the $build build's output differs" >&2
            exit 1
        fi
    done
    echo "'$input':"
    for sink in null file pipe; do
        declare -A wall=() cpu=()
        for ((run = 0; run < runs; run++)); do
            for build in "${builds[@]}"; do
                local_pin=()
                [ "$sink" != pipe ] && local_pin=("${pin[@]}")
                read -r w u < <("${local_pin[@]}" "$work/timed" "$input" "${sink_of[$sink]}" "${!build}")
                wall[$build]+=" $w"
                cpu[$build]+=" $u"
            done
        done
        for build in "${builds[@]}"; do
            wall[$build]=$(printf '%s\n' ${wall[$build]} | median)
            cpu[$build]=$(printf '%s\n' ${cpu[$build]} | median)
        done
        line=$(printf '  %-4s this %5s (%6s), %s %5s (%6s), ratio %s (%s); -O2 %s (%s)' "$sink" \
            "${wall[current]}" "${cpu[current]}" "$base_commit" "${wall[base]}" "${cpu[base]}" \
            "$(ratio "${wall[current]}" "${wall[base]}")" "$(ratio "${cpu[current]}" "${cpu[base]}")" \
            "$(ratio "${wall[packager]}" "${wall[current]}")" "$(ratio "${cpu[packager]}" "${cpu[current]}")")
        if [ -n "$dpkg" ]; then
            line+=$(printf '; dpkg %s (%s)' "$(ratio "${wall[dpkg]}" "${wall[current]}")" \
                "$(ratio "${cpu[dpkg]}" "${cpu[current]}")")
        fi
        echo "$line"
    done
done
