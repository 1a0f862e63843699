#!/usr/bin/env bash
# Times the default build beside the same build without each of its
# hardening flags: none of them, fortify alone, stack clash protection
# alone, control-flow protection alone, and all three (the default). Each
# flag is turned off through the cache entry of its configure check.
# Processor time into /dev/null, pinned to one core, interleaved rounds;
# it prints, for each workload of the matrix, the PICK-th fastest of the
# rounds of each build (default: the median) and each build's ratio over
# the one with none.
# Usage: bench/flags.sh [ROUNDS [PICK]]   e.g. bench/flags.sh 31 2
set -euo pipefail
rounds=${1:-11}
pick=${2:-$(((rounds + 1) / 2))}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fortify_off=(-DA_HAS_GLIBC=OFF)
clash_off=(-DA_HAS_STACK_CLASH_PROTECTION=OFF)
control_flow_off=(-DA_HAS_CF_PROTECTION=OFF -DA_HAS_BRANCH_PROTECTION=OFF)
declare -A off=(
    [none]="${fortify_off[*]} ${clash_off[*]} ${control_flow_off[*]}"
    [fortify]="${clash_off[*]} ${control_flow_off[*]}"
    [clash]="${fortify_off[*]} ${control_flow_off[*]}"
    [cf]="${fortify_off[*]} ${clash_off[*]}"
    [all]=""
)
builds=(none fortify clash cf all)
for build in "${builds[@]}"; do
    # shellcheck disable=SC2086  # the switches are words
    cmake -S "$root" -B "$work/$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release ${off[$build]} >/dev/null
    cmake --build "$work/$build" >/dev/null
done
c++ -O2 -o "$work/timed" "$root/bench/timed.cpp"
echo "CPU: $(cpu)"
echo "processor ms, the fastest but $((pick - 1)) of $rounds rounds; ratios over the build with none"
for input in "0 1 100000000" "0 7 700000000" "0 1003 100300000000" "0 100003 10000300000000" \
    "0 1000003 100000300000000" "0 10000019 1000001900000000" \
    "-9223372036854775808 100000000007 9223372036854775807"; do
    declare -A times=()
    for _ in $(seq "$rounds"); do
        for build in "${builds[@]}"; do
            read -r _ cpu < <("${pin[@]}" "$work/timed" "$input" /dev/null "$work/$build/a")
            times[$build]+="$cpu "
        done
    done
    declare -A picked=()
    line="'$input':"
    for build in "${builds[@]}"; do
        picked[$build]=$(tr ' ' '\n' <<<"${times[$build]}" | grep . | sort -g | sed -n "${pick}p")
        line+=" $build ${picked[$build]}"
    done
    for build in fortify clash cf all; do
        line+=" $build/none $(awk -v a="${picked[$build]}" -v b="${picked[none]}" 'BEGIN { printf "%.3f", a / b }')"
    done
    echo "$line"
done
