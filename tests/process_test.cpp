// What the program does to its surroundings: lost output, an early reader,
// memory.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "expected.h"
#include "run_a.h"

namespace {

using From = RunOptions::Input::From;
using To = RunOptions::Output::To;
using PipeSizes = RunOptions::Faults::PipeSizes;

// Far more output than any test reads: about 170 exabytes.
const char* const endless = "0 1 9223372036854775807";

TEST(WriteFailure, FullDiskIsReported) {
    if (full_device() == nullptr) GTEST_SKIP() << "no /dev/full here";
    // Both the one-block output and one that fails midway; the timeout tells
    // a hang apart from the error.
    for (const char* input : {"7 4 20", "-1 1 5", endless}) {
        RunOptions options;
        options.output.to = To::file;
        options.output.path = full_device();
        const Outcome outcome = run_a(input, options);
        ASSERT_FALSE(outcome.timed_out) << input;
        EXPECT_EQ(outcome.errors, target_text("a: write error: " + error_text(ENOSPC) + "\n")) << input;
        EXPECT_EQ(outcome.exit_status, 1) << input;
    }
}

// A sink that takes part of a block and then no more: what fit is kept,
// exactly, and the failure is reported. A file system of its own is needed
// for a full disk; without one, a file-size limit stops the writes.
TEST(WriteFailure, SinkFullPartWayThroughABlock) {
    const char* small_disk = std::getenv("A_TEST_SMALL_DISK");
    RunOptions options;
    std::string path;
    std::string reason;
    if (small_disk != nullptr && *small_disk != '\0') {
        path = std::string(small_disk) + "/a-output";  // the disk is this run's alone
        reason = error_text(ENOSPC);
    } else if (target_is_windows()) {
        GTEST_SKIP() << "Wine reports a file-size limit as an I/O error; A_TEST_SMALL_DISK names no small file system";
    } else {
        path = scratch_path("output-size-limited");
        options.limits.file_size = 100000;  // a block and a half
        reason = error_text(EFBIG);
    }
    options.output.to = To::file;
    options.output.path = path.c_str();
    const std::string whole = expected_for(0, 1, 30000).output;  // about 170 KB
    const Outcome outcome = run_a("0 1 30000", options);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.errors, target_text("a: write error: " + reason + "\n"));
    EXPECT_EQ(outcome.exit_status, 1);
    std::ifstream file(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_GT(kept.size(), std::size_t{1} << 16);
    EXPECT_NE(kept.size() % (std::size_t{1} << 16), 0u) << "the sink did not fill part-way through a block";
    EXPECT_LT(kept.size(), whole.size());
    EXPECT_TRUE(kept == whole.substr(0, kept.size()));
}

// Each message leaves in one write, so that it stays one line in a log
// that other processes write to as well.
TEST(Errors, EachMessageIsOneWrite) {
    if (!records_supported()) GTEST_SKIP() << "no SOCK_SEQPACKET sockets here";
    RunOptions bad_input, bad_step, read_error, write_error;
    const std::string directory = testing::TempDir();
    read_error.input.from = From::file;
    read_error.input.path = directory.c_str();
    write_error.output.to = To::closed;
    const std::pair<const char*, RunOptions*> runs[] = {
        {"x", &bad_input}, {"7 0 20", &bad_step}, {"", &read_error}, {"7 4 20", &write_error}};
    for (const auto& run : runs) {
        run.second->output.errors_as_records = true;
        const Outcome outcome = run_a(run.first, *run.second);
        ASSERT_FALSE(outcome.timed_out) << run.first;
        EXPECT_EQ(outcome.exit_status, 1) << run.first;
        EXPECT_EQ(outcome.error_writes, 1) << run.first << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors.rfind("a: ", 0), 0u) << outcome.errors;
    }
}

// An output that cannot be written at all: closed, or open for reading only.
TEST(WriteFailure, UnwritableOutputIsReported) {
    const std::string path = scratch_path("read-only-output");
    RunOptions closed, read_only;
    closed.output.to = To::closed;
    read_only.output.to = To::read_only_file;
    read_only.output.path = path.c_str();
    // Windows tells a handle without write access (ERROR_ACCESS_DENIED)
    // from an invalid one; POSIX calls both a bad descriptor, and so does
    // Wine for the descriptor it is given from here.
    const int read_only_error = harness_is_windows() ? EACCES : EBADF;
    const std::pair<RunOptions*, int> runs[] = {{&closed, EBADF}, {&read_only, read_only_error}};
    for (const auto& run : runs) {
        const Outcome outcome = run_a("7 4 20", *run.first);
        ASSERT_FALSE(outcome.timed_out);
        EXPECT_EQ(outcome.errors, target_text("a: write error: " + error_text(run.second) + "\n"));
        EXPECT_EQ(outcome.exit_status, 1);
    }
    std::remove(path.c_str());
}

// Some file systems report a lost write only when the file is closed: that
// is a write error. An interrupted close has closed the descriptor all the
// same on Linux, and retrying it could close another one: that is success.
TEST(WriteFailure, CloseIsChecked) {
    if (!close_error_supported()) GTEST_SKIP() << "no close errors to make here (a seccomp filter on Linux)";
    struct Close {
        int error;
        std::string errors;
        int exit_status;
    } const closes[] = {{EIO, "a: write error: " + error_text(EIO) + "\n", 1}, {EINTR, "", 0}};
    for (const Close& close : closes) {
        RunOptions options;
        options.faults.close_error = close.error;
        const Outcome outcome = run_a("7 4 20", options);
        ASSERT_FALSE(outcome.timed_out) << close.error;
        EXPECT_EQ(outcome.output, "1 5 9 13 \n") << close.error;
        EXPECT_EQ(outcome.errors, close.errors) << close.error;
        EXPECT_EQ(outcome.exit_status, close.exit_status) << close.error;
    }
}

// A write blocked on a socket with a send timeout fails with EINTR, or falls
// short, when the program is stopped and continued (Ctrl-Z, then fg): the
// rest is sent, nothing is reported.
TEST(InterruptedWrite, IsRetried) {
    if (!interrupt_supported()) GTEST_SKIP() << "only Linux fails a blocked socket write on a stop";
    RunOptions options;
    options.output.to = To::stopped_socket;
    const Outcome outcome = run_a("0 1 300000", options);  // 2 MB, far more than the socket holds
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_TRUE(outcome.output == expected_for(0, 1, 300000).output);
}

// An input error leaves the output as it was: nothing, not even "-1".
TEST(InputFailure, WritesNothingToOutput) {
    const std::string path = scratch_path("output-of-input-error");
    const std::string directory = testing::TempDir();
    RunOptions options;
    options.output.to = To::file;
    options.output.path = path.c_str();
    RunOptions read_error = options;
    read_error.input.from = From::file;
    read_error.input.path = directory.c_str();
    const std::pair<const char*, RunOptions*> runs[] = {{"x", &options}, {"7 0 20", &options}, {"", &read_error}};
    for (const auto& run : runs) {
        const Outcome outcome = run_a(run.first, *run.second);
        EXPECT_EQ(outcome.exit_status, 1) << run.first;
        EXPECT_NE(outcome.errors, "") << run.first;
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(file.peek(), std::ifstream::traits_type::eof()) << run.first;
    }
    std::remove(path.c_str());
}

// The reader leaves before the first write (Windows reports that as
// ERROR_NO_DATA, not as a broken pipe), after a few bytes, within the first
// block, and in the middle of the second block, where a write is cut short.
const std::size_t read_limits[] = {0, 100, 4096, 70000};

// The start of the endless output, longer than any read limit.
const std::string endless_start = expected_for(0, 1, 20000).output;

TEST(EarlyReader, EndsTheRunThroughSigpipe) {
    if (target_is_windows()) GTEST_SKIP() << "no SIGPIPE on Windows";
    for (const std::size_t limit : read_limits) {
        RunOptions options;
        options.output.read_limit = limit;
        const Outcome outcome = run_a(endless, options);
        ASSERT_FALSE(outcome.timed_out) << limit;
        EXPECT_TRUE(outcome.ended_by_sigpipe) << limit << ": signal " << outcome.signal;
        EXPECT_EQ(outcome.errors, "") << limit;
        EXPECT_TRUE(outcome.output == endless_start.substr(0, limit)) << limit;
    }
}

// Where no signal ends the run (Windows, or SIGPIPE ignored by the parent),
// a reader that has gone ends it at once, without a message, but not as a
// success.
TEST(EarlyReader, WithoutSigpipeEndsQuietlyAsAFailure) {
    for (const std::size_t limit : read_limits) {
        RunOptions options;
        options.output.read_limit = limit;
        options.environment.ignore_sigpipe = sigpipe_supported();  // Windows has no SIGPIPE to ignore
        const Outcome outcome = run_a(endless, options);
        ASSERT_FALSE(outcome.timed_out) << limit;
        EXPECT_EQ(outcome.errors, "") << limit;
        EXPECT_EQ(outcome.exit_status, 1) << limit;
        EXPECT_TRUE(outcome.output == endless_start.substr(0, limit)) << limit;
    }
}

// A reader that disconnects the named pipe it serves (Windows:
// ERROR_PIPE_NOT_CONNECTED) has gone as well.
TEST(EarlyReader, ThatDisconnectsEndsQuietlyAsAFailure) {
    if (!named_pipes_supported()) GTEST_SKIP() << "no named pipes here";
    RunOptions options;
    options.output.to = To::server_pipe;
    options.output.read_limit = 4096;
    const Outcome outcome = run_a(endless, options);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_TRUE(outcome.output == endless_start.substr(0, 4096));
}

// A full non-blocking pipe answers EAGAIN (on Windows, a PIPE_NOWAIT pipe
// takes nothing), and a part-full one takes part of a block: the program
// waits for the reader and sends the rest, instead of calling that a write
// error or sending a block twice. While the reader pauses, the program
// waits without spinning, as its write calls show.
TEST(SlowReader, NonBlockingOutputLosesNothing) {
    if (!nonblocking_output_supported()) GTEST_SKIP() << "Wine gives a Windows program no non-blocking Unix pipe";
    RunOptions options;
    options.output.to = To::nonblocking_pipe;
    options.output.read_chunk = 5000;
    const Outcome prompt = run_a("0 1 300000", options);
    options.output.pause_ms = 3000;
    const Outcome paused = run_a("0 1 300000", options);
    const std::string expected = expected_for(0, 1, 300000).output;
    for (const Outcome* outcome : {&prompt, &paused}) {
        ASSERT_FALSE(outcome->timed_out);
        EXPECT_EQ(outcome->errors, "");
        EXPECT_EQ(outcome->exit_status, 0);
        EXPECT_TRUE(outcome->output == expected);
    }
    // A write that waits makes at most two calls for each page the reader
    // frees (one that goes, one refused), and one more a block: about a
    // thousand for these 2 MB. One that retries at once makes many
    // thousands more in the pause, even with a hundredth of a processor.
    const long long most_writes = 2 * static_cast<long long>(expected.size() / 4096 + expected.size() / 65536 + 1) + 16;
    for (const Outcome* outcome : {&prompt, &paused}) {
        if (counted_calls_supported()) {
            ASSERT_GE(outcome->writes, 0) << "no count of the calls";
            EXPECT_LE(outcome->writes, most_writes) << (outcome == &paused ? "paused" : "prompt") << ": write calls";
        } else {
            EXPECT_EQ(outcome->writes, -1) << "calls counted where they are not looked at";
        }
    }
    // Where the calls are not counted, the processor time: a loop that
    // retries at once takes the whole pause, or as much of it as a busy
    // machine gives it.
    EXPECT_LT(paused.cpu_ms - prompt.cpu_ms, 300) << "processor time while waiting, in ms";
}

// A message-mode pipe that does not wait takes a write whole or not at all.
// Into one whose buffer is smaller than a block, the program writes what
// fits, instead of asking for a block that never goes; which buffer that
// is depends on the end it has (a server writes into its outbound one, a
// client into the server's inbound one: the other is made 0 here, which
// would let whole blocks through). Wine takes a write larger than the
// buffer whenever a read is pending, so the pieces are counted instead of
// waiting for the hang Windows would show. Into one with room for a block,
// or with a buffer that grows (0), it writes whole blocks, also while the
// reader pauses and the buffer fills, instead of splitting them into
// smaller and smaller messages. Where the pipe's state cannot be read (an
// end without read access, which Windows refuses and Wine does not: only
// a_seams can make it), the program takes the pipe for one that does not
// wait, and writes pieces that fit.
TEST(SlowReader, MessageOutputThatDoesNotWaitGetsWholeWrites) {
    if (!named_pipes_supported()) GTEST_SKIP() << "no message-mode pipes here";
    const std::string expected = expected_for(0, 1, 30000).output;  // about 170 KB: three blocks
    const int blocks = static_cast<int>((expected.size() + 65535) / 65536);
    struct Case {
        const char* name;
        std::size_t buffer;
        bool server;
        int pause_ms;
        int least_writes, most_writes;
        const char* seam;
    };
    const int small_pieces = static_cast<int>((expected.size() + 4095) / 4096);
    const Case cases[] = {
        {"a client, into a small buffer", 4096, false, 0, small_pieces, 1 << 30, nullptr},
        {"a server, into a small buffer", 4096, true, 0, small_pieces, 1 << 30, nullptr},
        {"a client, into a buffer that grows", 0, false, 0, blocks, blocks, nullptr},
        {"a client, into a roomy buffer with a paused reader", std::size_t{1} << 17, false, 500, blocks, blocks, nullptr},
        {"a client whose pipe state is refused, into a small buffer", 4096, false, 0, small_pieces, 1 << 30,
         "A_SEAM_PIPE_STATE_DENIED"},
    };
    for (const Case& each : cases) {
        if (each.seam != nullptr && !seams_supported()) continue;  // no a_seams here
        RunOptions options;
        options.faults.seam = each.seam;
        options.output.to = To::nowait_message_pipe;
        options.output.message_buffer = each.buffer;
        options.output.message_server = each.server;
        options.output.pause_ms = each.pause_ms;
        options.limits.timeout_seconds = 60;
        Outcome outcome = run_a("0 1 30000", options);
        ASSERT_FALSE(outcome.timed_out) << each.name << ": a write that never goes";
        const std::string seam_lines = take_seam_lines(outcome);
        if (each.seam != nullptr) {
            EXPECT_EQ(seam_lines.rfind("a_seams: GetNamedPipeHandleState refused", 0), 0u) << each.name << ": the seam did not fire";
        }
        EXPECT_EQ(outcome.errors, "") << each.name;
        EXPECT_EQ(outcome.exit_status, 0) << each.name;
        EXPECT_TRUE(outcome.output == expected) << each.name << ": " << outcome.output_bytes << " bytes of " << expected.size();
        EXPECT_GE(outcome.output_writes, each.least_writes) << each.name << ": messages";
        EXPECT_LE(outcome.output_writes, each.most_writes) << each.name << ": messages";
    }
}

// A pipe that does not wait (PIPE_NOWAIT) offers nothing to wait on while
// it is empty or full; a_seams makes its reads and writes refused in turns
// (tests/seams.h: six refused, one through for a part, three refused) and
// writes down each sleep asked for. Every refusal is waited for by a sleep
// of 1 ms, twice as long each time it is refused again, 16 ms at most, and
// 1 ms again once a read or write has gone through: a retry with no sleep
// spins, a longer cap or a missing reset keeps a paused reader waiting.
TEST(NoWaitPipe, RefusalsAreWaitedForBySleepsThatBackOff) {
    if (!seams_supported()) GTEST_SKIP() << "no a_seams here";
    const struct {
        const char* seam;
        const char* call;
    } seams[] = {{"A_SEAM_INPUT_NOT_READY", "ReadFile"}, {"A_SEAM_OUTPUT_NOT_READY", "WriteFile"}};
    for (const auto& each : seams) {
        // Each refusal, as the seam says it, and the sleep that follows.
        const std::string call = std::string("a_seams: ") + each.call;
        std::string expected;
        int refusal = 0;
        for (int ms : {1, 2, 4, 8, 16, 16, 1, 2, 4}) {
            if (++refusal == 7) expected += call + " cut to 2 bytes\n";
            expected += call + " refused\na_seams: Sleep(" + std::to_string(ms) + ")\n";
        }
        RunOptions options;
        options.faults.seam = each.seam;
        options.limits.timeout_seconds = 60;
        const Outcome outcome = run_a("7 4 20\n", options);
        ASSERT_FALSE(outcome.timed_out) << each.seam;
        EXPECT_EQ(outcome.errors, expected) << each.seam << ": the refusals and the sleeps asked for";
        EXPECT_TRUE(answered_the_example(outcome, false)) << each.seam;
    }
}

// The processor-time checks of the waits (SlowReader's above, LateInput's
// in input_test.cpp), which hold where the calls are not counted, can
// fail only if the harness measures the program's time: a run with a long
// output shows some.
TEST(SlowReader, ProcessorTimeIsMeasured) {
    RunOptions options;
    options.output.keep_limit = 0;
    const Outcome outcome = run_a("0 1 20000000", options);  // about 170 MB
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_GE(outcome.cpu_ms, 20) << "processor time of a run that writes 170 MB, in ms";
    EXPECT_GE(outcome.sampled_cpu_ms, 20) << "the same, sampled while it ran, in ms";
}

// A long output into a pipe asks Linux for a pipe of 1 MiB, which lets the
// reader and the writer run side by side; a short one makes no call for
// it, and a pipe already larger is left as it is.
constexpr int default_pipe = 1 << 16, wanted_pipe = 1 << 20;
const char* const long_output = "0 1 100000";  // about 570 KB: several blocks
const char* const one_block = "0 1 10000";     // about 49 KB

TEST(OutputPipe, IsWidenedForALongOutput) {
    if (!pipe_sizes_supported()) GTEST_SKIP() << "no pipe sizes to change on Windows, or off Linux";
    const Outcome outcome = run_a(long_output);
    EXPECT_TRUE(outcome.output == expected_for(0, 1, 100000).output);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output_pipe_size, wanted_pipe);
}

TEST(OutputPipe, ShortOutputMakesNoPipeSizeCall) {
    if (!pipe_sizes_supported()) GTEST_SKIP() << "no pipe sizes to change on Windows, or off Linux";
    RunOptions options;
    options.faults.pipe_sizes.kind = PipeSizes::Kind::fatal;  // a call ends the run by SIGSYS
    for (const char* input : {"7 4 20", one_block, "20 4 20"}) {
        const Outcome outcome = run_a(input, options);
        EXPECT_EQ(outcome.signal, 0) << input;
        EXPECT_EQ(outcome.exit_status, 0) << input;
        EXPECT_EQ(outcome.output_pipe_size, default_pipe) << input;
    }
    // The control: the same filter ends a long output (by SIGSYS).
    EXPECT_NE(run_a(long_output, options).signal, 0) << "the filter let a call for a pipe size pass";
}

TEST(OutputPipe, LargerPipeIsNotShrunk) {
    if (!pipe_sizes_supported()) GTEST_SKIP() << "no pipe sizes to change on Windows, or off Linux";
    if (!strace_supported()) {
        GTEST_SKIP() << "no strace to report a larger pipe (Debian: strace), an emulator, or a runtime that calls "
                        "fcntl first (a sanitizer's)";
    }
    RunOptions options;
    options.faults.pipe_sizes = {PipeSizes::Kind::reported, 4 * wanted_pipe};
    const Outcome outcome = run_a(long_output, options);
    EXPECT_TRUE(outcome.output == expected_for(0, 1, 100000).output);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.output_pipe_size, default_pipe) << "asked for a size after the pipe said it had more";
}

// A refused request changes nothing the user sees.
TEST(OutputPipe, RefusedWideningChangesNothing) {
    if (!pipe_sizes_supported()) GTEST_SKIP() << "no pipe sizes to change on Windows, or off Linux";
    const Expected expected = expected_for(0, 1, 100000);
    for (int error : {EPERM, EBUSY, EINVAL, ENOSYS}) {
        RunOptions options;
        options.faults.pipe_sizes = {PipeSizes::Kind::refused, error};
        const Outcome outcome = run_a(long_output, options);
        EXPECT_TRUE(outcome.output == expected.output) << error_text(error);
        EXPECT_EQ(outcome.errors, "") << error_text(error);
        EXPECT_EQ(outcome.exit_status, 0) << error_text(error);
        EXPECT_EQ(outcome.output_pipe_size, default_pipe) << error_text(error);
    }
}

TEST(Memory, DoesNotGrowWithTheOutput) {
    if (target_is_emulated()) GTEST_SKIP() << "peak memory would be the emulator's, not the program's";
    const Outcome brief = run_a("7 4 20");
    RunOptions options;
    options.output.keep_limit = 0;
    const Outcome large = run_a("0 1 3000000", options);  // about 23 MB
    ASSERT_EQ(large.exit_status, 0);
    EXPECT_EQ(large.output_bytes, expected_for(0, 1, 3000000).output.size());
    EXPECT_LT(large.peak_kib - brief.peak_kib, 1024)
        << "peak memory of a brief run " << brief.peak_kib << " KiB, of a large one " << large.peak_kib << " KiB";
}

}  // namespace
