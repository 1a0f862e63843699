#include "expected.h"

#include "run_a.h"

namespace {

// The largest i with k·i ≤ a, for k ≥ 1: a / k rounded down, not toward 0.
std::int64_t floor_div(std::int64_t a, std::int64_t k) {
    std::int64_t quotient = a / k;
    if (a % k != 0 && a < 0) --quotient;
    return quotient;
}

std::string decimal(std::uint64_t value) {
    std::string reversed;
    do {
        reversed += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return {reversed.rbegin(), reversed.rend()};
}

bool step_rejected(std::int64_t k, std::int64_t n) { return k <= n && k < 1; }

// The multipliers i of the values: first … last, empty when first > last.
// Needs 1 ≤ k ≤ n.
struct Multipliers {
    std::int64_t first, last;
};

Multipliers multipliers(std::int64_t y, std::int64_t k, std::int64_t n) {
    const std::int64_t last = floor_div(n, k);
    const std::int64_t below = floor_div(y, k);  // the last multiplier not above y
    if (below >= last) return {1, 0};           // also keeps below + 1 from overflowing
    return {below < 1 ? 1 : below + 1, last};
}

}  // namespace

std::uint64_t expected_count(std::int64_t y, std::int64_t k, std::int64_t n) {
    if (k > n || step_rejected(k, n)) return 0;
    const Multipliers i = multipliers(y, k, n);
    return i.first > i.last ? 0 : static_cast<std::uint64_t>(i.last) - static_cast<std::uint64_t>(i.first) + 1;
}

Expected expected_for(std::int64_t y, std::int64_t k, std::int64_t n) {
    if (step_rejected(k, n)) return {"", target_text("a: the step k must be at least 1\n"), 1};
    if (expected_count(y, k, n) == 0) return {target_text("-1\n"), "", 0};
    const Multipliers i = multipliers(y, k, n);
    std::string line;
    for (std::int64_t at = i.first;; ++at) {
        // k·at ≤ n fits; the difference lies in 1 … 2^64 − 1, so taken
        // modulo 2^64 it is exact.
        line += decimal(static_cast<std::uint64_t>(k * at) - static_cast<std::uint64_t>(y));
        line += ' ';
        if (at == i.last) break;  // at + 1 may not fit
    }
    return {target_text(line + '\n'), "", 0};
}

testing::AssertionResult answered_the_example(const Outcome& outcome, bool no_messages) {
    const std::string output = expected_for(7, 4, 20).output;  // in the target's line ends
    if (!outcome.timed_out && !outcome.unanswered && outcome.exit_status == 0 && outcome.output == output &&
        (!no_messages || outcome.errors.empty())) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the example's answer: " << (outcome.timed_out ? "timed out, " : "")
                                       << (outcome.unanswered ? "unanswered, " : "") << "exit status " << outcome.exit_status
                                       << ", signal " << outcome.signal << ", output \"" << outcome.output.substr(0, 100)
                                       << "\", errors \"" << outcome.errors << "\", not \"" << output << "\"";
}
