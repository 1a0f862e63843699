#!/usr/bin/env bash
# Times `a | cat > /dev/null` as `a` runs it, asking for a pipe of 1 MiB
# before its first full block, against the same program that asks for
# nothing and so writes into the default pipe of 64 KiB: a copy of a.cpp
# with the request compiled out, built with the same flags. Wall time of
# the whole pipeline, the two in turn, unpinned as a user runs them; it
# prints the medians and the ratio of the default pipe's over the wide one's
# for each workload (the matrix of steps unless given). Before timing, each
# build's reader is asked the size of its pipe, which shows that the
# request is made by one build and not by the other.
# Usage: bench/pipe.sh [RUNS [WORKLOAD...]]   e.g. bench/pipe.sh 11 "0 1 100000000"
set -euo pipefail
runs=${1:-11}
shift $(($# < 1 ? $# : 1))
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
workloads=("${step_matrix[@]}")
[ $# -gt 0 ] && workloads=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as it stands, and a copy whose a.cpp asks for no pipe size.
mkdir "$work/wide-src" "$work/default-src"
git -C "$root" ls-files -z | (cd "$root" && xargs -0 tar -cf -) | tar -xf - -C "$work/wide-src"
cp -a "$work/wide-src/." "$work/default-src/"
request='#if defined(F_GETPIPE_SZ) \&\& defined(F_SETPIPE_SZ)'
sed -i "s|^$request\$|#if 0  // bench/pipe.sh: the default pipe|" "$work/default-src/a.cpp"
if cmp -s "$work/wide-src/a.cpp" "$work/default-src/a.cpp"; then
    echo "pipe.sh: a.cpp's request for a pipe size was not found" >&2
    exit 1
fi
for build in wide default; do
    cmake -S "$work/$build-src" -B "$work/$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/$build" >/dev/null
done

# The pipe's size as its reader sees it once the output is long.
pipe_size() {
    "$1" <<<"0 1 1000000" | python3 -c 'import fcntl, sys; sys.stdin.buffer.read(1 << 20); print(fcntl.fcntl(0, 1032))'
}
if command -v python3 >/dev/null; then
    for build in wide default; do
        echo "$build: the reader's pipe holds $(pipe_size "$work/$build/a") bytes"
    done
fi

# Milliseconds of `a | cat > /dev/null` with PROGRAM as a, on INPUT.
# Usage: pipeline_ms PROGRAM INPUT
pipeline_ms() {
    local start end
    start=$(date +%s%N)
    "$1" <<<"$2" | cat >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

echo "CPU: $(cpu)"
echo "wall ms of a | cat > /dev/null, medians of $runs runs of the two in turn, unpinned;"
echo "the ratio: the default pipe's time over the wide one's"
for input in "${workloads[@]}"; do
    if ! cmp -s <("$work/wide/a" <<<"$input") <("$work/default/a" <<<"$input"); then
        echo "'$input': the two builds' outputs differ" >&2
        exit 1
    fi
    declare -A times=()
    for ((run = 0; run < runs; run++)); do
        for build in wide default; do
            times[$build]+=" $(pipeline_ms "$work/$build/a" "$input")"
        done
    done
    wide=$(median <<<"${times[wide]}")
    default=$(median <<<"${times[default]}")
    echo "'$input': 1 MiB pipe $wide, default pipe $default, ratio $(ratio "$default" "$wide")"
done
