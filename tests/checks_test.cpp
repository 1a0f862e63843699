// The program's output against an independent computation, for inputs that
// stress the digit-by-digit writer and for seeded random inputs.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "case_name.h"
#include "expected.h"
#include "run_a.h"

namespace {

constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();

struct Input {
    std::int64_t y, k, n;
};

std::string text_of(const Input& in) {
    return std::to_string(in.y) + " " + std::to_string(in.k) + " " + std::to_string(in.n) + "\n";
}

// Compares one run; returns whether it matched, so that loops can stop at
// the first difference instead of printing thousands.
bool matches(const Input& in) {
    const testing::AssertionResult same = gave(run_a(text_of(in)), expected_for(in.y, in.k, in.n));
    if (!same) ADD_FAILURE() << "input " << text_of(in) << same.message();
    return same;
}

// Input whose values are first, first + step, … (count of them).
Input values_from(std::int64_t first, std::int64_t step, std::int64_t count) {
    return {step - first, step, step * count};
}

// Each row places the values where the writer changes what it does.
struct Stress {
    const char* why;
    Input input;
};

const Stress stresses[] = {
    {"one digit to two", values_from(1, 1, 30)},
    {"the one-group values end, 9999 to 10000", values_from(9990, 1, 30)},
    {"a step that lands exactly on 10^4", values_from(9998, 2, 10)},
    {"a carry through every kept digit", values_from(999999999990, 1, 30)},
    // A carry out of the lowest group that carries again out of the next
    // (a step of three or four low groups): the carries go lowest first.
    {"a carry through three low groups", values_from(199999999, 100000001, 3000)},
    {"a carry through four low groups", values_from(1999999999999, 100000000001, 3000)},
    {"the kept text grows past 12 digits at 10^16", values_from(9999999999999990, 1, 30)},
    // The digits above the low groups exactly a power of 10^4 (10^4, 10^4
    // and 10^12): the kept text begins with a whole group of its own.
    {"the first value exactly 10^8, one low group", values_from(100000000, 1, 30)},
    {"the first value exactly 10^12, two low groups", values_from(1000000000000, 3000, 30)},
    {"the first value exactly 10^16, one low group", values_from(10000000000000000, 1, 30)},
    {"step 999, the largest with one low group", values_from(1, 999, 30000)},
    {"step 1000, the smallest with two low groups", values_from(1, 1000, 30000)},
    {"step 9999, a carry between low groups at nearly every value", values_from(9999, 9999, 30000)},
    {"step 10^4, exactly a group", values_from(10000, 10000, 30000)},
    {"step 10^7 - 1, the largest with two low groups", values_from(1, 9999999, 30000)},
    {"step 10^7, the smallest with three low groups", values_from(10000000, 10000000, 30000)},
    {"step 10^8 + 1", values_from(1, 100000001, 30000)},
    {"step 10^11 - 1, the largest with three low groups", values_from(1, 99999999999, 30000)},
    {"step 10^11, the smallest with four low groups", values_from(100000000000, 100000000000, 30000)},
    {"step 10^15 - 1, the largest with a kept text", {lowest, 999999999999999, highest}},
    {"step 10^15, all five groups advanced", {lowest, 1000000000000000, highest}},
    {"step 1000003 across 10^12", values_from(999999000001, 1000003, 3000)},
    {"large steps across 10^19", {lowest, 100000000000000000, highest}},
    {"largest step, values up to 2^64 - 1", {lowest, highest, highest}},
    {"step of 2^62 from the bottom", {lowest, 4611686018427387904, highest}},
    {"step 7 from the bottom, 19 digits", {lowest, 7, 63}},
    // More than a block of output each: the writer refills its buffer
    // mid-run and keeps the bytes written past a block.
    {"step 1 over several blocks and digit counts", values_from(1, 1, 300000)},
    {"step 7 over several blocks", values_from(99999, 7, 200000)},
    {"step 1000003 over several blocks", values_from(1, 1000003, 100000)},
    {"step 10^8 + 1 over several blocks", values_from(999999999, 100000001, 100000)},
    {"step 10^11 + 7 over several blocks", values_from(1, 100000000007, 100000)},
    // 20-digit values across 29 block ends (1.9 MB): a value that begins at
    // the very end of a block stores its whole length into the slack.
    {"the longest values across many block ends", {lowest, 100000000000000, highest}},
};

void PrintTo(const Stress& s, std::ostream* os) { *os << text_of(s.input); }

class Writer : public testing::TestWithParam<Stress> {};

TEST_P(Writer, MatchesIndependentComputation) {
    EXPECT_GT(expected_count(GetParam().input.y, GetParam().input.k, GetParam().input.n), 0u);
    matches(GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Writer, testing::ValuesIn(stresses),
                         [](const testing::TestParamInfo<Stress>& row) { return case_name(row.param.why); });

// Outputs that end just before, on and just past a block boundary, for
// every block size the writer might use: step 1 from a first value chosen
// so that some run of values gives exactly the total length.
TEST(Writer, OutputsEndingAtBlockBoundaries) {
    for (std::int64_t block = std::int64_t{1} << 12; block <= std::int64_t{1} << 21; block *= 2) {
        for (std::int64_t total : {block - 1, block, block + 1}) {
            bool found = false;
            for (std::int64_t first = 1; first <= 10000 && !found; ++first) {
                auto length = static_cast<std::int64_t>(target_text("\n").size());
                for (std::int64_t v = first; length < total; ++v) {
                    length += static_cast<std::int64_t>(std::to_string(v).size()) + 1;
                    if (length == total) {
                        found = true;
                        const Input in = values_from(first, 1, v - first + 1);
                        ASSERT_EQ(expected_for(in.y, in.k, in.n).output.size(), static_cast<std::size_t>(total));
                        if (!matches(in)) return;
                    }
                }
            }
            ASSERT_TRUE(found) << "no input of " << total << " bytes";
        }
    }
}

// Where the random inputs are drawn from.
enum class Draw { near_zero, range_ends, anywhere, near_powers_of_ten, group_sized_steps, mixed_and_long };

void PrintTo(Draw draw, std::ostream* os) { *os << static_cast<int>(draw); }

class Random : public testing::TestWithParam<Draw> {};

// Seeded, so that a failure can be run again.
TEST_P(Random, MatchesIndependentComputation) {
    const Draw draw = GetParam();
    std::mt19937_64 random(20261221 + static_cast<int>(draw));
    auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    // Keeps k so large that at most about max_values values are written.
    auto bounded_step = [&](std::int64_t y, std::int64_t n, std::int64_t max_values) {
        const std::int64_t low = y > 0 ? y : 0;
        if (n <= low) return between(1, highest);  // nothing to write whatever the step
        const std::uint64_t span = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(low);
        const std::uint64_t least = span / static_cast<std::uint64_t>(max_values) + 1;
        return least >= static_cast<std::uint64_t>(highest) ? highest
                                                             : between(static_cast<std::int64_t>(least), highest);
    };
    for (int round = 0; round < 500; ++round) {
        Input in{};
        switch (draw) {
            case Draw::near_zero:  // every sign, also a step below 1
                in = {between(-40, 40), between(-5, 40), between(-40, 120)};
                break;
            case Draw::range_ends:  // y and n near the bottom and the top
                in.y = round % 2 == 0 ? between(lowest, lowest + 1000) : between(highest - 1000, highest);
                in.n = between(highest - 1000, highest);
                in.k = bounded_step(in.y, in.n, 300);
                break;
            case Draw::anywhere:  // with a bounded output
                in.y = static_cast<std::int64_t>(random());
                in.n = static_cast<std::int64_t>(random());
                in.k = bounded_step(in.y, in.n, 300);
                break;
            case Draw::near_powers_of_ten: {  // small steps, digit counts change
                std::int64_t power = 1;
                for (std::int64_t digits = between(1, 18); digits > 0; --digits) power *= 10;
                const std::int64_t step = between(1, 12000);
                in = values_from(std::max<std::int64_t>(1, power - between(0, 3) * step - between(0, step)), step,
                                 between(1, 400));
                break;
            }
            case Draw::group_sized_steps: {  // around the writer's group sizes
                const std::int64_t sizes[] = {1,         10,           1000,          10000,           10000000,
                                              100000000, 100000000000, 1000000000000, 1000000000000000, 10000000000000000};
                const std::int64_t step = std::max<std::int64_t>(1, sizes[between(0, 9)] + between(-3, 3));
                in = values_from(between(1, highest / 4), step, between(1, 200));
                break;
            }
            case Draw::mixed_and_long:  // now and then several blocks long
                if (round % 10 == 0) {
                    const std::int64_t step = between(1, 3000);
                    in = values_from(between(1, 2000000), step, between(20000, 60000));
                } else {
                    in = {between(-1000000, 1000000), between(1, 1000000), between(-1000, 100000000)};
                    in.k = std::max(in.k, bounded_step(in.y, in.n, 2000));
                }
                break;
        }
        if (!matches(in)) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, Random,
                         testing::Values(Draw::near_zero, Draw::range_ends, Draw::anywhere, Draw::near_powers_of_ten,
                                         Draw::group_sized_steps, Draw::mixed_and_long));

}  // namespace
