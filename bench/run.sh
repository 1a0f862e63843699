#!/usr/bin/env bash
# Times `a` side by side with `seq -s ' '` (to /dev/null) and with a writer
# of unformatted 128 KiB blocks (into a pipe read by `cat > /dev/null`), and
# prints medians, ratios and peak memory. Blocks of 64 KiB, the size that
# `a` writes, are timed too, into a default pipe and into one of 1 MiB, as
# `a` asks for on Linux: that ratio shows what the formatting costs.
# Start-up is timed first: "7 4 20" in turn with `seq 1` and `/bin/true`,
# STARTUP_RUNS times (default 300), each started directly, not by a shell.
# Then each workload is also timed with a packager's builds beside the
# default one: plain -O2, and Debian's dpkg-buildflags (hardening included),
# both with CMAKE_BUILD_TYPE=None as distributions build.
# Usage: bench/run.sh [RUNS [STARTUP_RUNS]]
set -euo pipefail

runs=${1:-7}
startup_runs=${2:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
build="$root/build-bench"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null
# The packagers' builds.
cmake -S "$root" -B "$build-O2" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build-O2" >/dev/null
packager_builds=(O2)
if command -v dpkg-buildflags >/dev/null; then
    cmake -S "$root" -B "$build-dpkg" -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build-dpkg" >/dev/null
    packager_builds+=(dpkg)
fi
c++ -O2 -o "$build/block_writer" "$root/bench/block_writer.cpp"
c++ -O2 -o "$build/startup" "$root/bench/startup.cpp"
a="$build/a"
block_writer="$build/block_writer"

# Milliseconds taken by the command given as arguments.
milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# Runs to /dev/null are one process each, pinned (lib.sh's `pin`).
a_to_null() { "${pin[@]}" "$a" <<<"$1" >/dev/null; }
seq_to_null() { read -ra words <<<"$1"; "${pin[@]}" seq -s ' ' "${words[@]}" >/dev/null; }
a_to_pipe() { "$a" <<<"$1" | cat >/dev/null; }
blocks_to_pipe() { "$block_writer" "$1" | cat >/dev/null; }
small_blocks_to_pipe() { "$block_writer" "$1" 65536 | cat >/dev/null; }
wide_pipe_blocks_to_pipe() { "$block_writer" "$1" 65536 1048576 | cat >/dev/null; }

peak_kib() { /usr/bin/time -f %M "$a" <<<"$1" 2>&1 >/dev/null | tail -n 1; }

# How it is linked, from its program headers (ldd calls a static PIE dynamic).
link_kind() {
    local headers
    headers=$(readelf -hlW "$1")
    if grep -q INTERP <<<"$headers"; then echo dynamic
    elif grep -q "Type: *DYN" <<<"$headers"; then echo "static PIE"
    else echo static
    fi
}
echo "CPU: $(cpu)"
echo "executable: $(wc -c <"$a") bytes, $(link_kind "$a")"
small_input=$(mktemp)
trap 'rm -f "$small_input"' EXIT
echo "7 4 20" >"$small_input"
echo "start-up, '7 4 20': medians of $startup_runs runs in turn; ratio: a's time over each"
"$build/startup" "$startup_runs" "$small_input" "$a" -- "$(type -P seq)" 1 -- "$(type -P true)"
echo

echo "runs per measurement: $runs (medians in ms)${pin[*]:+; to /dev/null under ${pin[*]}}"
echo "peak memory for '7 4 20': $(peak_kib "7 4 20") KiB"
echo

# input of a | the same numbers as arguments of seq
workloads=(
    "0 1 100000000|1 1 100000000"
    "0 7 700000000|7 7 700000000"
    "0 1000003 10000030000000|1000003 1000003 10000030000000"
    "-9223372036854775808 100000000007 9223372036854775807|9223372136854775815 100000000007 18446744037500411848"
)

for workload in "${workloads[@]}"; do
    input=${workload%%|*}
    seq_arguments=${workload#*|}
    # seq ends its line without the space that a writes after each value.
    if ! cmp -s <("$a" <<<"$input") <(read -ra words <<<"$seq_arguments"; seq -s ' ' "${words[@]}" | sed 's/$/ /'); then
        echo "'$input': output differs from seq's" >&2
        exit 1
    fi
    for packager in "${packager_builds[@]}"; do
        if ! cmp -s <("$a" <<<"$input") <("$build-$packager/a" <<<"$input"); then
            echo "'$input': the $packager build's output differs" >&2
            exit 1
        fi
    done
    bytes=$("$a" <<<"$input" | wc -c)
    a_null=() seq_null=() a_pipe=() blocks_pipe=() small_blocks_pipe=() wide_pipe=()
    declare -A packager_null=() packager_pipe=()
    for ((run = 0; run < runs; run++)); do
        a_null+=("$(milliseconds a_to_null "$input")")
        seq_null+=("$(milliseconds seq_to_null "$seq_arguments")")
        a_pipe+=("$(milliseconds a_to_pipe "$input")")
        blocks_pipe+=("$(milliseconds blocks_to_pipe "$bytes")")
        small_blocks_pipe+=("$(milliseconds small_blocks_to_pipe "$bytes")")
        wide_pipe+=("$(milliseconds wide_pipe_blocks_to_pipe "$bytes")")
        for packager in "${packager_builds[@]}"; do
            packager_null[$packager]+=" $(a="$build-$packager/a" milliseconds a_to_null "$input")"
            packager_pipe[$packager]+=" $(a="$build-$packager/a" milliseconds a_to_pipe "$input")"
        done
    done
    a_null_median=$(printf '%s\n' "${a_null[@]}" | median)
    seq_null_median=$(printf '%s\n' "${seq_null[@]}" | median)
    a_pipe_median=$(printf '%s\n' "${a_pipe[@]}" | median)
    blocks_pipe_median=$(printf '%s\n' "${blocks_pipe[@]}" | median)
    small_blocks_pipe_median=$(printf '%s\n' "${small_blocks_pipe[@]}" | median)
    wide_pipe_median=$(printf '%s\n' "${wide_pipe[@]}" | median)
    echo "'$input': $bytes bytes, peak memory $(peak_kib "$input") KiB"
    echo "  /dev/null: a $a_null_median, seq $seq_null_median, ratio $(ratio "$a_null_median" "$seq_null_median")"
    echo "  pipe:      a $a_pipe_median, 128 KiB blocks $blocks_pipe_median, ratio $(ratio "$a_pipe_median" "$blocks_pipe_median")"
    echo "             64 KiB blocks $small_blocks_pipe_median, ratio $(ratio "$a_pipe_median" "$small_blocks_pipe_median")"
    echo "             64 KiB blocks into a 1 MiB pipe $wide_pipe_median, ratio $(ratio "$a_pipe_median" "$wide_pipe_median")"
    for packager in "${packager_builds[@]}"; do
        null_median=$(median <<<"${packager_null[$packager]}")
        pipe_median=$(median <<<"${packager_pipe[$packager]}")
        printf '  %-5s build: /dev/null %s, ratio %s; pipe %s, ratio %s (over the default build)\n' "$packager" \
            "$null_median" "$(ratio "$null_median" "$a_null_median")" "$pipe_median" "$(ratio "$pipe_median" "$a_pipe_median")"
    done
done
