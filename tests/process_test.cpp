// What the program does to its surroundings: lost output, an early reader,
// memory.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <unistd.h>

#include "expected.h"
#include "run_a.h"

namespace {

// Far more output than any test reads: about 170 exabytes.
const char* const endless = "0 1 9223372036854775807";

bool have_full_device() { return ::access("/dev/full", W_OK) == 0; }

TEST(WriteFailure, FullDiskIsReported) {
    if (!have_full_device()) GTEST_SKIP() << "no /dev/full here";
    // Both the one-block output and one that fails midway; the timeout tells
    // a hang apart from the error.
    for (const char* input : {"7 4 20", "-1 1 5", endless}) {
        RunOptions options;
        options.output_path = "/dev/full";
        const Outcome outcome = run_a(input, options);
        ASSERT_FALSE(outcome.timed_out) << input;
        EXPECT_EQ(outcome.errors, target_text("a: write error: No space left on device\n")) << input;
        EXPECT_EQ(outcome.exit_status, 1) << input;
    }
}

TEST(WriteFailure, ClosedOutputIsReported) {
    RunOptions options;
    options.output_closed = true;
    const Outcome outcome = run_a("7 4 20", options);
    EXPECT_EQ(outcome.errors, target_text("a: write error: Bad file descriptor\n"));
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(WriteFailure, InputErrorsWriteNothingToOutput) {
    if (!have_full_device()) GTEST_SKIP() << "no /dev/full here";
    RunOptions options;
    options.output_path = "/dev/full";
    const Outcome outcome = run_a("7 0 20", options);
    EXPECT_EQ(outcome.errors, target_text("a: the step k must be at least 1\n"));
    EXPECT_EQ(outcome.exit_status, 1);
}

// The first 100 bytes of the endless output.
const std::string endless_start =
    std::string("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 3")
        .substr(0, 100);

TEST(EarlyReader, EndsTheRunThroughSigpipe) {
    if (target_is_windows()) GTEST_SKIP() << "no SIGPIPE on Windows";
    RunOptions options;
    options.read_limit = 100;
    const Outcome outcome = run_a(endless, options);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.output, endless_start);
}

// Where no signal ends the run (Windows, or SIGPIPE ignored by the parent),
// a reader that has gone ends it at once, without a message, but not as a
// success.
TEST(EarlyReader, WithoutSigpipeEndsQuietlyAsAFailure) {
    RunOptions options;
    options.read_limit = 100;
    options.ignore_sigpipe = true;
    const Outcome outcome = run_a(endless, options);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.output, endless_start);
}

// A full non-blocking pipe answers EAGAIN: the program waits for the
// reader instead of calling that a write error.
TEST(SlowReader, NonBlockingOutputLosesNothing) {
    if (target_is_windows()) GTEST_SKIP() << "no non-blocking pipes on Windows";
    RunOptions options;
    options.output_nonblocking = true;
    const Outcome outcome = run_a("0 1 300000", options);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_TRUE(outcome.output == expected_for(0, 1, 300000).output);
}

TEST(Memory, DoesNotGrowWithTheOutput) {
    if (target_is_emulated()) GTEST_SKIP() << "peak memory would be the emulator's, not the program's";
    const Outcome small = run_a("7 4 20");
    RunOptions options;
    options.keep_limit = 0;
    const Outcome large = run_a("0 1 3000000", options);  // about 23 MB
    ASSERT_EQ(large.exit_status, 0);
    EXPECT_EQ(large.output_bytes, expected_for(0, 1, 3000000).output.size());
    EXPECT_LT(large.peak_kib - small.peak_kib, 1024);
}

}  // namespace
