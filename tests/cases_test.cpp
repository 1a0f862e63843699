// Exact bytes, error text and exit status for chosen inputs.

#include <gtest/gtest.h>

#include "case_name.h"
#include "run_a.h"

namespace {

struct Case {
    const char* why;
    const char* input;
    const char* output;
    const char* errors;
    int exit_status;
};

const char* const y_missing = "a: y is missing; expected three integers: y k n\n";
const char* const k_missing = "a: k is missing; expected three integers: y k n\n";
const char* const y_out_of_range = "a: y is outside -9223372036854775808..9223372036854775807\n";
const char* const k_out_of_range = "a: k is outside -9223372036854775808..9223372036854775807\n";
const char* const bad_step = "a: the step k must be at least 1\n";

const Case cases[] = {
    // The basic rows.
    {"the multiple equal to n is written", "7 4 20", "1 5 9 13 \n", "", 0},
    {"only the last multiple exceeds y", "19 4 20", "1 \n", "", 0},
    {"a multiple equal to y gives nothing", "20 4 20", "-1\n", "", 0},
    {"step 1 up to y itself", "5 1 5", "-1\n", "", 0},
    {"y = 0 gives the multiples themselves", "0 3 10", "3 6 9 \n", "", 0},
    {"a negative offset", "-3 2 4", "5 7 \n", "", 0},
    {"the first multiple already exceeds n", "3 5 4", "-1\n", "", 0},

    // Spellings of the same input.
    {"signs and leading zeros", "+7 04 20", "1 5 9 13 \n", "", 0},
    {"one value a line", "7\n4\n20\n", "1 5 9 13 \n", "", 0},
    {"tabs, blank lines and carriage returns", "\t\n 7\r\n\t4   \n\n20", "1 5 9 13 \n", "", 0},
    {"vertical tabs and form feeds are blanks too", "\v7\f4\v\f20", "1 5 9 13 \n", "", 0},
    {"a fourth value is not read", "7 4 20 99", "1 5 9 13 \n", "", 0},
    {"the number ends at the first non-digit", "7 4 20x", "1 5 9 13 \n", "", 0},
    {"a sign right after a number begins the next", "7+4+20", "1 5 9 13 \n", "", 0},
    {"a minus right after a number begins a negative k", "7-4 20", "", bad_step, 1},
    {"text after the third value is not read", "7 4 20 garbage", "1 5 9 13 \n", "", 0},
    {"n = -0", "-1 1 -0", "-1\n", "", 0},

    // n that cannot be read stays 0.
    {"input ends after k", "7 4", "-1\n", "", 0},
    // With n = 1 this would give "6 ".
    {"n that is not read is 0, not any other value", "-5 1", "-1\n", "", 0},
    {"n above the 64-bit range is not stored", "7 4 99999999999999999999", "-1\n", "", 0},
    {"n below the 64-bit range is not stored", "-7 4 -99999999999999999999", "-1\n", "", 0},
    // Taken modulo 2^64, this n would be 5.
    {"n past 2^64 is not stored, not wrapped", "0 1 18446744073709551621", "-1\n", "", 0},
    {"n one past the top", "0 1 9223372036854775808", "-1\n", "", 0},
    {"n is not a number", "7 4 x", "-1\n", "", 0},
    {"n is a bare sign", "7 4 -", "-1\n", "", 0},

    // y or k that cannot be read.
    {"empty input", "", "", y_missing, 1},
    {"blank input", " \n\t\n", "", y_missing, 1},
    {"only y", "7", "", k_missing, 1},
    {"only y and blanks", "7 \n", "", k_missing, 1},
    {"y is not a number", "x", "", "a: y is not an integer: \"x\"\n", 1},
    {"k is not a number", "7 x 20", "", "a: k is not an integer: \"x\" follows y\n", 1},
    {"no base prefix", "0x10 4 5", "", "a: k is not an integer: \"x10\" follows y\n", 1},  // y is 0
    {"y above the 64-bit range", "9223372036854775808 1 5", "", y_out_of_range, 1},
    {"k above the 64-bit range", "0 9223372036854775808 5", "", k_out_of_range, 1},
    {"y one below the bottom", "-9223372036854775809 1 5", "", y_out_of_range, 1},
    // Taken modulo 2^64, these would be 1553255926290448384 and 1.
    {"y that would wrap to a small number", "20000000000000000000 1 5", "", y_out_of_range, 1},
    {"k that would wrap to 1", "0 18446744073709551617 5", "", k_out_of_range, 1},
    {"a sign followed by no digit", "+ 7 4 20", "", "a: y is not an integer: \"+\"\n", 1},
    {"a bare sign at the end of the input", "7 -", "", "a: k is not an integer: \"-\" follows y\n", 1},
    {"two signs", "--7 4 20", "", "a: y is not an integer: \"--7\"\n", 1},
    // Only the first value that fails is named.
    {"both y and k unreadable", "x x", "", "a: y is not an integer: \"x\"\n", 1},
    // What stood there is shown, so that a user who wrote k as 4 sees why.
    {"a decimal point in y", "7.5 4 20", "", "a: k is not an integer: \".5\" follows y\n", 1},
    {"commas between the values", "7, 4, 20", "", "a: k is not an integer: \",\" follows y\n", 1},
    {"an exponent", "1e3 4 20", "", "a: k is not an integer: \"e3\" follows y\n", 1},
    {"a long word is cut", "abcdefghijk 4 20", "", "a: y is not an integer: \"abcdefgh...\"\n", 1},
    {"a word of eight is shown whole", "abcdefgh 4 20", "", "a: y is not an integer: \"abcdefgh\"\n", 1},
    {"DEL is escaped", "7 \x7f" "4 20", "", "a: k is not an integer: \"\\x7f4\" follows y\n", 1},
    {"a quote and a backslash are escaped", "\"\\ 4 20", "", "a: y is not an integer: \"\\\"\\\\\"\n", 1},
    // Nothing from the input may reach a terminal as a control sequence.
    {"an escape sequence is shown escaped", "\x1b[31m 4 20", "", "a: y is not an integer: \"\\x1b[31m\"\n", 1},
    {"bytes outside ASCII are escaped", "7 \xef\xbb\xbf" "4", "", "a: k is not an integer: \"\\xef\\xbb\\xbf4\" follows y\n", 1},

    // A step below 1 never reaches n.
    {"k = 0", "7 0 20", "", bad_step, 1},
    {"k = 0 with a negative y", "-5 0 10", "", bad_step, 1},
    {"negative k", "7 -1 20", "", bad_step, 1},
    {"k = 0 and n unreadable", "7 0", "", bad_step, 1},
    {"the most negative k", "0 -9223372036854775808 9223372036854775807", "", bad_step, 1},
    {"negative k above n", "7 -1 -5", "-1\n", "", 0},
    {"k = 0 above n", "7 0 -1", "-1\n", "", 0},
    {"the most negative n", "0 -1 -9223372036854775808", "-1\n", "", 0},

    // The limits of the 64-bit range.
    {"the largest value, 2^64 - 1", "-9223372036854775808 9223372036854775807 9223372036854775807",
     "18446744073709551615 \n", "", 0},
    {"n + k above the signed range", "0 4611686018427387904 9223372036854775807", "4611686018427387904 \n", "", 0},
    {"y and n at the top", "9223372036854775806 1 9223372036854775807", "1 \n", "", 0},
    {"y = n at the top", "9223372036854775807 1 9223372036854775807", "-1\n", "", 0},
    {"y at the bottom, small n", "-9223372036854775808 1 2", "9223372036854775809 9223372036854775810 \n", "", 0},
    {"y at the bottom, n at the top, huge step", "-9223372036854775808 3074457345618258602 9223372036854775807",
     "12297829382473034410 15372286728091293012 18446744073709551614 \n", "", 0},
    {"the largest multiple above a y near the top",
     "9223372036854775800 4611686018427387904 9223372036854775807", "-1\n", "", 0},
    {"step 1 and n = 2^63 - 1, y one below", "9223372036854775805 1 9223372036854775807", "1 2 \n", "", 0},

    // Faults once found.
    // Walking up to y from the first multiple would take 10^18 passes.
    {"the start is found, not walked to", "1000000000000000000 1 1000000000000000000", "-1\n", "", 0},
    {"a value just above a far y", "999999999999999999 1 1000000000000000000", "1 \n", "", 0},
    // y / k rounds toward zero for a negative y; the first multiple is still k.
    {"negative y not a multiple of k", "-7 3 9", "10 13 16 \n", "", 0},
    {"y a multiple of k", "6 3 12", "3 6 \n", "", 0},
    // Taking y <= k as "below the first multiple" would start at 0.
    {"y equal to k", "4 4 20", "4 8 12 16 \n", "", 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class Cases : public testing::TestWithParam<Case> {};

TEST_P(Cases, ExactOutput) {
    const Case& c = GetParam();
    const Outcome outcome = run_a(c.input);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.output, target_text(c.output));
    EXPECT_EQ(outcome.errors, target_text(c.errors));
    EXPECT_EQ(outcome.exit_status, c.exit_status);
}

INSTANTIATE_TEST_SUITE_P(Table, Cases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& row) { return case_name(row.param.why); });

}  // namespace
