#!/usr/bin/env bash
# Times the writer's kept-text loop at each starting offset in its 64-byte
# line: in a copy of this tree, the directive that starts that loop a line
# (A_ALIGN_NEXT_LOOP) becomes one that aligns to 64 and then puts OFFSET
# bytes of nops, for every compiler, and GCC's section pragma asks for no
# loop alignment; each copy is built as the default build is (CMake,
# Release, the project's flags) with -falign-loops=1 after them, for each
# offset, and each build runs each workload to /dev/null, pinned,
# interleaved. A loop whose time changes with its offset is at the mercy of
# whatever code comes before it. x86-64 with GCC or clang only (the
# directive is GNU as); CXX chooses the compiler.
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

# The tree's files as they stand, edits included.
mkdir "$work/tree"
git -C "$root" ls-files -z | tar -C "$root" --null --ignore-failed-read -T - -cf - | tar -C "$work/tree" -xf -

# The kept-text writer's loop is the one that A_ALIGN_NEXT_LOOP starts: the
# macro is defined again right before that use. For clang it stays an asm
# goto whose label is the loop's exit, as in a.cpp, so that nothing comes
# between it and the loop; GCC, given that asm goto, made three of its four
# loops 4 to 6 bytes longer than the default build's, and given a plain asm
# statement makes them as that build does.
awk '/^[[:space:]]*A_ALIGN_NEXT_LOOP\(/ {
         directive = "\".p2align 6\\n\\t.fill %c0, 1, 0x90\" : : \"i\"(A_LOOP_OFFSET)"
         print "#undef A_ALIGN_NEXT_LOOP"
         print "#undef A_LOOP_EXIT"
         print "#if defined(__clang__)"
         print "#define A_ALIGN_NEXT_LOOP(exit) __asm__ goto(" directive " : : exit)"
         print "#define A_LOOP_EXIT(exit) exit:"
         print "#else"
         print "#define A_ALIGN_NEXT_LOOP(exit) __asm__ volatile(" directive ")"
         print "#define A_LOOP_EXIT(exit)"
         print "#endif"
         ++seen }
     /^#pragma GCC optimize\(.*"align-loops=64"/ { sub(/"align-loops=64"/, "\"align-loops=1\""); ++pragma }
     { print }
     END { if (seen != 1 || pragma != 1) exit 1 }' "$root/a.cpp" >"$work/tree/a.cpp" ||
    { echo "placement.sh: the writer's loop (one use of A_ALIGN_NEXT_LOOP) or GCC's pragma was not found" >&2; exit 1; }

offsets=(0 4 8 12 16 20 24 28 32 36 40 44 48 52 56 60)
# Usage: build OFFSET
build() {
    CXX=$cxx cmake -S "$work/tree" -B "$work/build-$1" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_CXX_FLAGS=-falign-loops=1 -DA_LOOP_OFFSET=$1" >/dev/null
    cmake --build "$work/build-$1" >/dev/null
    cp "$work/build-$1/a" "$work/a-$1"
}
for offset in "${offsets[@]}"; do
    # At most six builds at a time.
    while [ "$(jobs -rp | wc -l)" -ge 6 ]; do wait -n; done
    build "$offset" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n; done
for offset in "${offsets[@]}"; do
    [ -x "$work/a-$offset" ] || { echo "placement.sh: the build at offset $offset failed" >&2; exit 1; }
done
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
