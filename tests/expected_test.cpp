// The judges of a run (expected.cpp): what they must accept and what they
// must reject. A run that ended with a failure, or that did not end by
// itself, never passes for the answer expected.

#include <gtest/gtest.h>

#include <string>

#include "expected.h"
#include "run_a.h"

namespace {

// The example's run as it should end, which each row then spoils.
Outcome answered() {
    Outcome outcome;
    outcome.output = target_text("1 5 9 13 \n");
    outcome.output_bytes = outcome.output.size();
    outcome.exit_status = 0;
    return outcome;
}

struct Judged {
    const char* why;
    void (*spoil)(Outcome&);
    bool no_messages;
    bool accepted;
};

const Judged example_rows[] = {
    {"the answer, in time, quietly", [](Outcome&) {}, true, true},
    {"the answer with a message, where messages are allowed", [](Outcome& o) { o.errors = "a_seams: Sleep(1)\n"; }, false,
     true},
    {"the answer with a message, where none is allowed", [](Outcome& o) { o.errors = "a_seams: Sleep(1)\n"; }, true, false},
    {"the answer, then an exit with 1", [](Outcome& o) { o.exit_status = 1; }, true, false},
    {"the answer, then an exit with 1, messages allowed", [](Outcome& o) { o.exit_status = 1; }, false, false},
    {"the answer, then an exit with 2", [](Outcome& o) { o.exit_status = 2; }, true, false},
    {"the answer, then an exit with 255", [](Outcome& o) { o.exit_status = 255; }, true, false},
    {"the answer, then ended by a signal",
     [](Outcome& o) {
         o.exit_status = -1;
         o.signal = 11;
     },
     true, false},
    {"the answer and a signal, the exit status left as 0", [](Outcome& o) { o.signal = 6; }, true, false},
    {"the answer, then timed out", [](Outcome& o) { o.timed_out = true; }, true, false},
    {"the answer, then timed out, messages allowed", [](Outcome& o) { o.timed_out = true; }, false, false},
    {"the answer, then unanswered", [](Outcome& o) { o.unanswered = true; }, true, false},
    {"no output", [](Outcome& o) { o.output.clear(); }, true, false},
    {"the answer without its line end", [](Outcome& o) { o.output = "1 5 9 13 "; }, true, false},
    {"the answer in the other platform's line end",
     [](Outcome& o) { o.output = target_is_windows() ? "1 5 9 13 \n" : "1 5 9 13 \r\n"; }, true, false},
    {"the answer twice", [](Outcome& o) { o.output += o.output; }, true, false},
    {"the answer and one value more", [](Outcome& o) { o.output = target_text("1 5 9 13 17 \n"); }, true, false},
    {"a value short", [](Outcome& o) { o.output = target_text("1 5 9 \n"); }, true, false},
    {"-1", [](Outcome& o) { o.output = target_text("-1\n"); }, true, false},
};

TEST(Judges, AnsweredTheExampleAcceptsOnlyTheAnswerEndedWell) {
    for (const Judged& row : example_rows) {
        Outcome outcome = answered();
        row.spoil(outcome);
        EXPECT_EQ(static_cast<bool>(answered_the_example(outcome, row.no_messages)), row.accepted) << row.why;
    }
}

// gave: the exact output, error text and exit status, also of a run that
// is expected to fail.
TEST(Judges, GaveAcceptsOnlyWhatWasExpected) {
    const Expected fails = {"", target_text("a: the step k must be at least 1\n"), 1};
    const struct {
        const char* why;
        Expected expected;
        void (*spoil)(Outcome&);
        bool accepted;
    } rows[] = {
        {"the answer", expected_for(7, 4, 20), [](Outcome&) {}, true},
        {"the answer, then an exit with 1", expected_for(7, 4, 20), [](Outcome& o) { o.exit_status = 1; }, false},
        {"the answer, with a message", expected_for(7, 4, 20), [](Outcome& o) { o.errors = "a: x\n"; }, false},
        {"the answer, then timed out", expected_for(7, 4, 20), [](Outcome& o) { o.timed_out = true; }, false},
        {"the answer, then a signal", expected_for(7, 4, 20),
         [](Outcome& o) {
             o.exit_status = -1;
             o.signal = 9;
         },
         false},
        {"another output", expected_for(7, 4, 24), [](Outcome&) {}, false},
        {"the expected failure",
         fails,
         [](Outcome& o) {
             o.output.clear();
             o.errors = target_text("a: the step k must be at least 1\n");
             o.exit_status = 1;
         },
         true},
        {"the failure's message with an exit with 0",
         fails,
         [](Outcome& o) {
             o.output.clear();
             o.errors = target_text("a: the step k must be at least 1\n");
         },
         false},
        {"the failure's exit status with another message",
         fails,
         [](Outcome& o) {
             o.output.clear();
             o.errors = target_text("a: k is missing\n");
             o.exit_status = 1;
         },
         false},
        {"the failure, and output besides",
         fails,
         [](Outcome& o) {
             o.errors = target_text("a: the step k must be at least 1\n");
             o.exit_status = 1;
         },
         false},
    };
    for (const auto& row : rows) {
        Outcome outcome = answered();
        row.spoil(outcome);
        EXPECT_EQ(static_cast<bool>(gave(outcome, row.expected)), row.accepted) << row.why;
    }
}

}  // namespace
