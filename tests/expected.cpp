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

namespace {

// How the run ended, for a failure's message.
std::string ending_of(const Outcome& outcome) {
    return std::string(outcome.timed_out ? "timed out, " : "") + (outcome.unanswered ? "unanswered, " : "") + "exit status " +
           std::to_string(outcome.exit_status) + ", signal " + std::to_string(outcome.signal);
}

}  // namespace

testing::AssertionResult gave(const Outcome& outcome, const Expected& expected) {
    if (!outcome.timed_out && !outcome.unanswered && outcome.signal == 0 && outcome.exit_status == expected.exit_status &&
        outcome.output == expected.output && outcome.errors == expected.errors) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < outcome.output.size() && at < expected.output.size() && outcome.output[at] == expected.output[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure() << ending_of(outcome) << ", not exit status " << expected.exit_status
                                       << "; first difference at byte " << at << "\n  got:      "
                                       << outcome.output.substr(from, 80) << "\n  expected: " << expected.output.substr(from, 80)
                                       << "\n  errors: \"" << outcome.errors << "\", not \"" << expected.errors << "\"";
}

testing::AssertionResult answered_the_example(const Outcome& outcome, bool no_messages) {
    Expected expected = expected_for(7, 4, 20);  // in the target's line ends
    if (!no_messages) expected.errors = outcome.errors;
    return gave(outcome, expected);
}
