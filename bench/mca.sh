#!/usr/bin/env bash
# The kept-text writers' run loops as llvm-mca models them, for GCC's and
# clang's x86-64 and aarch64 builds, and what can be counted of them:
# instructions per value under qemu-aarch64, and cycles per value on this
# machine's own core. Each loop writes one value a pass, so llvm-mca's
# cycles per iteration are cycles per value.
#  - x86-64 on Zen 4 (znver4, the newest AMD model in llvm-mca 19);
#    aarch64 on Neoverse N1, V1 and V2.
#  - llvm-mca takes the loop as straight-line code: the carries' branches
#    are taken as not taken, which the margin of the kept text makes the
#    common case, and the out-of-line blocks are left out. It models no
#    store-to-load forwarding and no front end beyond decode, so a loop that
#    the chain or the ports limit is modelled best. Its Apple models
#    (apple-m1 … m4) are the old Cyclone one under new names: no figure is
#    given for them.
#  - Instructions per value are counted under qemu-aarch64 (-singlestep
#    -d exec,nochain: one line per instruction run) over two output
#    lengths, whose difference leaves start-up out; step 1 from 20000 to
#    40000 values runs the one-low-group writer alone.
# Usage: bench/mca.sh [RUNS [SOURCE]]   (RUNS: for the measured cycles,
# default 5; SOURCE: the a.cpp to model, default the tree's, as
# `git show COMMIT:a.cpp` gives another's)
# Needs: g++, clang++, aarch64-linux-gnu-g++, llvm-mca-19 (Debian: llvm-19),
# qemu-aarch64-static.
set -euo pipefail
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
source_file=$(realpath "${2:-$root/a.cpp}")
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mca=$(command -v llvm-mca-19 || command -v llvm-mca)
flags=(-std=c++17 -O3 -DNDEBUG -falign-loops=64)

# Each build: a name, the compiler and its target flags.
declare -A compile=(
    [gcc-x86_64]="g++"
    [clang-x86_64]="clang++"
    [gcc-aarch64]="aarch64-linux-gnu-g++"
    [clang-aarch64]="clang++ --target=aarch64-linux-gnu"
)
builds=(gcc-x86_64 clang-x86_64 gcc-aarch64 clang-aarch64)
for build in "${builds[@]}"; do
    read -ra compiler <<<"${compile[$build]}"
    "${compiler[@]}" "${flags[@]}" -S -o "$work/$build.s" "$source_file"
    "${compiler[@]}" "${flags[@]}" -static -o "$work/$build" "$source_file"
done

# The run loop of write_with_kept_text<N> in an assembly file: the
# innermost loop that ends in a branch back on "not equal" and counts down
# by one (the decrement may be scheduled before other instructions).
run_loop() {
    awk -v writer="write_with_kept_textILi$2E" '
        $0 ~ "^_Z.*" writer ".*:" { inside = 1; n = 0; next }
        inside && /^\t\.(size|cfi_endproc)/ { inside = 0 }
        !inside { next }
        /^[.A-Za-z0-9_$]+:/ { label[substr($1, 1, length($1) - 1)] = n; line[n++] = $0; next }
        /^\t[a-z]/ { line[n++] = $0
            if (match($0, /^\t(jne|b\.ne|bne)\t/) && ($2 in label)) {
                counts = 0
                for (i = label[$2]; i < n; i++) {
                    if (line[i] ~ /^\t(sub[lq]?\t\$1,|add[lq]?\t\$-1,|dec[lq]?\t|subs\t[wx][0-9]+, [wx][0-9]+, #1$)/) counts = 1
                }
                size = n - label[$2]
                if (counts && (!best || size < best)) { best = size; from = label[$2]; to = n - 1 }
            }
        }
        END { for (i = from; i <= to; i++) if (line[i] ~ /^\t[a-z]/) print line[i] }' "$1"
}

# llvm-mca's cycles per iteration of the loop on its stdin for a core.
modelled() {
    "$mca" -mtriple="$1" -mcpu="$2" -iterations=1000 2>/dev/null |
        awk '/^Total Cycles:/ { c = $3 } /^Iterations:/ { i = $2 } END { if (i > 0) printf "%.2f", c / i; else printf "n/a" }'
}

# Instructions run under qemu for step 1 from 0 to N.  Usage: traced BUILD N
traced() {
    qemu-aarch64-static -singlestep -d exec,nochain -D "$work/trace" "$work/$1" <<<"0 1 $2" >/dev/null
    grep -c '^Trace' "$work/trace"
}

# Cycles per value on this core for step 1 or 7: the program's processor
# time against the clock the core says it runs at.
measured() {
    local input=$1 values=$2 times=() mhz
    for _ in $(seq "$runs"); do
        times+=("$("${pin[@]}" "$work/timed" "$input" /dev/null "$work/$3" | awk '{ print $2 }')")
    done
    mhz=$(awk -F': ' '/^cpu MHz/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo 0)
    awk -v ms="$(median <<<"${times[*]}")" -v mhz="$mhz" -v n="$values" \
        'BEGIN { if (mhz > 0 && n > 0) printf "%.2f", ms / 1000 * mhz * 1e6 / n; else printf "n/a" }'
}
c++ -O2 -o "$work/timed" "$root/bench/timed.cpp"

echo "$source_file; CPU: $(cpu); $("$mca" --version | sed -n 's/^ *\(.*LLVM version [0-9.]*\).*/\1/p' | head -n 1)"
echo "run loops of write_with_kept_text<low groups>: instructions, and cycles per value modelled by llvm-mca"
printf '%-14s %-6s %6s %8s %8s %8s %8s\n' build groups instr znver4 n1 v1 v2
for build in "${builds[@]}"; do
    for groups in 1 2 3 4; do
        run_loop "$work/$build.s" "$groups" >"$work/loop.s"
        instructions=$(wc -l <"$work/loop.s")
        if [[ $build == *x86_64 ]]; then
            printf '%-14s %-6s %6s %8s %8s %8s %8s\n' "$build" "$groups" "$instructions" \
                "$(modelled x86_64 znver4 <"$work/loop.s")" - - -
        else
            printf '%-14s %-6s %6s %8s %8s %8s %8s\n' "$build" "$groups" "$instructions" - \
                "$(modelled aarch64 neoverse-n1 <"$work/loop.s")" "$(modelled aarch64 neoverse-v1 <"$work/loop.s")" \
                "$(modelled aarch64 neoverse-v2 <"$work/loop.s")"
        fi
    done
done
echo
echo "step 1, instructions per value under qemu-aarch64 (20000 to 40000 values):"
for build in gcc-aarch64 clang-aarch64; do
    short=$(traced "$build" 20000)
    long=$(traced "$build" 40000)
    echo "  $build: $(awk -v a="$short" -v b="$long" 'BEGIN { printf "%.2f", (b - a) / 20000 }')"
done
echo
echo "cycles per value measured on this core (processor time, medians of $runs, at the clock /proc/cpuinfo gives):"
for build in gcc-x86_64 clang-x86_64; do
    echo "  $build: step 1 $(measured "0 1 200000000" 200000000 "$build"), step 7 $(measured "0 7 1400000000" 200000000 "$build")"
done
