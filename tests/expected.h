#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

struct Outcome;

// The program's exact standard output, standard error and exit status for
// an input of three readable values, worked out independently of it: each
// multiple is taken anew from its multiplier and turned into digits one by
// one.
struct Expected {
    std::string output;
    std::string errors;
    int exit_status;
};

Expected expected_for(std::int64_t y, std::int64_t k, std::int64_t n);

// How many values the output holds (0 for "-1" or an error).
std::uint64_t expected_count(std::int64_t y, std::int64_t k, std::int64_t n);

// Whether a run gave exactly what was expected: it ended in time, by
// itself, with the expected exit status, output and error text. The
// failure says where the output first differs.
testing::AssertionResult gave(const Outcome& outcome, const Expected& expected);

// Whether a run answered the example, "7 4 20": in time, with exit status
// 0, the expected output in the target's line ends, and, with
// `no_messages`, nothing on standard error.
testing::AssertionResult answered_the_example(const Outcome& outcome, bool no_messages = true);
