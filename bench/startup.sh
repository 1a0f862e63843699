#!/usr/bin/env bash
# Times the start-up of `a` as each link makes it, on "7 4 20": the default
# build (a static PIE), the same object linked static without PIE (its
# link line with -static -no-pie for -static-pie), and the build a
# packager gets with A_STATIC=OFF (a dynamic PIE), beside /bin/true. Each
# round is one run of bench/startup.cpp: RUNS runs of each program in turn,
# started directly, pinned to one core; it prints each program's median
# and its ratio over the static program's, per round, then the range of
# each ratio over the rounds.
# Usage: bench/startup.sh [RUNS [ROUNDS]]   e.g. bench/startup.sh 1000 5
set -euo pipefail
runs=${1:-1000}
rounds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$work/default" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/default" >/dev/null
cmake -S "$root" -B "$work/dynamic" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DA_STATIC=OFF >/dev/null
cmake --build "$work/dynamic" >/dev/null
link=$(cat "$work/default/CMakeFiles/a.dir/link.txt")
(cd "$work/default" && eval "${link/ -static-pie / -static -no-pie } -o a-static")
cp "$work/default/a" "$work/a-static-pie"
cp "$work/default/a-static" "$work/a-static"
cp "$work/dynamic/a" "$work/a-dynamic-pie"

# What each link made, from its ELF header and program headers.
kind() {
    local headers
    headers=$(readelf -hlW "$1")
    if grep -q INTERP <<<"$headers"; then
        grep -q "Type: *DYN" <<<"$headers" && echo "dynamic PIE" || echo "dynamic"
    elif grep -q "Type: *DYN" <<<"$headers"; then
        echo "static PIE"
    else
        echo "static"
    fi
}
programs=(a-static a-static-pie a-dynamic-pie)
expected=("static" "static PIE" "dynamic PIE")
for i in "${!programs[@]}"; do
    made=$(kind "$work/${programs[i]}")
    if [ "$made" != "${expected[i]}" ]; then
        echo "startup.sh: ${programs[i]} is $made, not ${expected[i]}" >&2
        exit 1
    fi
done
c++ -O2 -o "$work/startup" "$root/bench/startup.cpp"
echo "7 4 20" >"$work/input"
true_program=$(type -P true)

echo "CPU: $(cpu)"
echo "start-up of '7 4 20': $runs runs of each in turn a round${pin[*]:+, under ${pin[*]}}; medians in microseconds,"
echo "and each over the static program's"
declare -A ratios=()
for ((round = 1; round <= rounds; round++)); do
    output=$("${pin[@]}" "$work/startup" "$runs" "$work/input" "$work/a-static" -- "$work/a-static-pie" \
        -- "$work/a-dynamic-pie" -- "$true_program")
    read -r static_us < <(awk '$1 == "a-static" { print $2 }' <<<"$output")
    line="round $round:"
    for name in a-static a-static-pie a-dynamic-pie true; do
        us=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$output")
        line+=" $name $us"
        [ "$name" = a-static ] && continue
        r=$(ratio "$us" "$static_us")
        ratios[$name]+="$r "
        line+=" ($r)"
    done
    echo "$line"
done
for name in a-static-pie a-dynamic-pie true; do
    range=$(tr ' ' '\n' <<<"${ratios[$name]}" | grep . | sort -g | sed -n '1p;$p' | tr '\n' ' ')
    echo "$name over a-static: ${range% } (the least and the most of $rounds rounds)"
done
