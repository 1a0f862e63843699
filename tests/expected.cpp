#include "expected.h"

#include <algorithm>

#include "run_a.h"

namespace {

__extension__ typedef __int128 wide;
__extension__ typedef unsigned __int128 wide_unsigned;

wide floor_div(wide a, wide b) {
    wide quotient = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --quotient;
    return quotient;
}

std::string decimal(wide_unsigned value) {
    std::string reversed;
    do {
        reversed += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return {reversed.rbegin(), reversed.rend()};
}

bool step_rejected(std::int64_t k, std::int64_t n) { return k <= n && k < 1; }

}  // namespace

std::uint64_t expected_count(std::int64_t y, std::int64_t k, std::int64_t n) {
    if (k > n || step_rejected(k, n)) return 0;
    const wide first = std::max<wide>(1, floor_div(y, k) + 1);
    const wide last = floor_div(n, k);
    return last < first ? 0 : static_cast<std::uint64_t>(last - first + 1);
}

Expected expected_for(std::int64_t y, std::int64_t k, std::int64_t n) {
    if (step_rejected(k, n)) return {"", target_text("a: the step k must be at least 1\n"), 1};
    if (expected_count(y, k, n) == 0) return {target_text("-1\n"), "", 0};
    std::string line;
    for (wide i = std::max<wide>(1, floor_div(y, k) + 1); wide{k} * i <= n; ++i) {
        line += decimal(static_cast<wide_unsigned>(wide{k} * i - y));
        line += ' ';
    }
    return {target_text(line + '\n'), "", 0};
}
