#!/usr/bin/env bash
# Times the writer's kept-text loop at each starting offset in its 64-byte
# line: a copy of a.cpp with an assembler directive before that loop
# (align to 64, then OFFSET bytes of nops) is built with the CMake flags
# of a default build, loop alignment left off, for each offset, and each
# build runs each workload to /dev/null, pinned, interleaved. A loop whose
# time changes with its offset is at the mercy of whatever code comes
# before it. x86-64 with GCC or clang only (the directive is GNU as).
# It prints the loop's actual offset beside each column, and the medians
# of the processor time in ms.
# Usage: bench/placement.sh [RUNS [WORKLOAD...]]
set -euo pipefail

runs=${1:-5}
shift $(($# < 1 ? $# : 1))
workloads=("0 1 100000000" "0 1003 100300000000" "0 100003 10000300000000" "0 10000019 1000001900000000"
           "-9223372036854775808 100000000007 9223372036854775807")
[ $# -gt 0 ] && workloads=("$@")
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-c++}

# The kept-text writer's inner loop is the second run loop in a.cpp.
awk '/for \(; run > 0; --run\) \{/ && ++seen == 2 {
         print "        asm volatile(\".p2align 6\\n\\t.fill %c0, 1, 0x90\" :: \"i\"(A_LOOP_OFFSET));" }
     { print }' "$root/a.cpp" >"$work/a.cpp"
grep -q A_LOOP_OFFSET "$work/a.cpp" || { echo "placement.sh: the writer's loop was not found" >&2; exit 1; }

offsets=(0 4 8 12 16 20 24 28 32 36 40 44 48 52 56 60)
for offset in "${offsets[@]}"; do
    "$cxx" -std=c++17 -O3 -DNDEBUG -falign-loops=1 -DA_LOOP_OFFSET="$offset" -static -o "$work/a-$offset" \
        "$work/a.cpp" &
done
wait
"$cxx" -O2 -o "$work/timed" "$root/bench/timed.cpp"

# Where the loop of each kept-text writer starts: the target of its
# backward branch, modulo 64.
starts() {
    objdump -d --no-show-raw-insn -C "$1" | awk '
        function low_bits(hex) { hex = substr(hex, length(hex) - 1); return ((index("0123456789abcdef", substr(hex, 1, 1)) - 1) * 16 + index("0123456789abcdef", substr(hex, 2, 1)) - 1) % 64 }
        /^[0-9a-f]+ </ { name = ""; if ($0 ~ /write_with_kept_text<[0-9]>/) { name = $0; sub(/.*write_with_kept_text</, "", name); sub(/>.*/, "", name) } next }
        name != "" && !(name in done) && $2 == "jne" && length($3) == length($1) - 1 && $3 < $1 { done[name] = 1; printf " %s:%d", name, low_bits($3) }'
}

echo "CPU: $(cpu), $("$cxx" --version | head -n 1)"
echo "loop starts (writer:offset) per build:"
for offset in "${offsets[@]}"; do echo "  $offset:$(starts "$work/a-$offset")"; done
echo "processor ms, medians of $runs, at offsets ${offsets[*]}"
for input in "${workloads[@]}"; do
    declare -A user=()
    for ((run = 0; run < runs; run++)); do
        for offset in "${offsets[@]}"; do
            read -r _ u < <("${pin[@]}" "$work/timed" "$input" /dev/null "$work/a-$offset")
            user[$offset]+=" $u"
        done
    done
    line="'$input':"
    for offset in "${offsets[@]}"; do line+=" $(median <<<"${user[$offset]}")"; done
    echo "$line"
    unset user
done
