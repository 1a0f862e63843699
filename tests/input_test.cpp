// How the input arrives: late and in pieces, from a non-blocking pipe,
// from a file whose unread rest stays for the next reader, or not at all.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "expected.h"
#include "run_a.h"

namespace {

using From = RunOptions::Input::From;
using To = RunOptions::Output::To;
using PipeSizes = RunOptions::Faults::PipeSizes;

std::string write_file(const std::string& content) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    const std::string path = scratch_path("input-" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// "7 4 20" in two pieces split inside "20", each late, from a producer
// that keeps the pipe open until it has the answer, as a co-process does:
// the program must wait for the rest instead of taking the gap for the end,
// answer once the input is complete, not when the writer closes, and wait
// without spinning: by its read calls, counted, which a busy machine cannot
// hide as it hides processor time.
void expect_late_input_waited_for(bool nonblocking) {
    RunOptions options;
    options.input.from = nonblocking ? From::nonblocking_pipe : From::pipe;
    options.input.held_open = true;
    const Outcome prompt = run_a("7 4 20\n", options);
    options.input.pause_ms = 1500;
    options.input.split = 5;
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = run_a("7 4 20\n", options);
    const auto took = std::chrono::steady_clock::now() - start;
    for (const Outcome* run : {&prompt, &outcome}) {
        ASSERT_TRUE(answered_the_example(*run)) << (run->timed_out ? "no answer before the input was closed" : "");
    }
    // The pauses happened: a run with two of them cannot take less. (Only a
    // lower bound: a busy machine makes a run longer, never shorter.)
    EXPECT_GE(took, std::chrono::milliseconds(2 * options.input.pause_ms)) << "the input came without its pauses";
    // A wait costs a read that finds nothing and the one the next piece
    // wakes; a read that retries at once makes thousands in three seconds,
    // even with a hundredth of a processor.
    if (counted_calls_supported()) {
        ASSERT_GE(prompt.reads, 0) << "no count of the calls";
        EXPECT_LE(outcome.reads - prompt.reads, 20) << "read calls while waiting: " << prompt.reads << ", then " << outcome.reads;
    } else {
        EXPECT_EQ(outcome.reads, -1) << "calls counted where they are not looked at";
    }
    // Where the calls are not counted, the processor time: a loop that
    // polls takes all three seconds, or as much as a busy machine gives it.
    EXPECT_LT(outcome.cpu_ms - prompt.cpu_ms, 300) << "processor time while waiting, in ms";
}

TEST(LateInput, InPiecesIsWaitedFor) { expect_late_input_waited_for(false); }

// The message about an unreadable k quotes only what has already arrived:
// from a producer that keeps the pipe open, waiting for more to quote
// would never end.
TEST(LateInput, AnUnreadableValueIsReportedWithoutWaiting) {
    RunOptions options;
    options.input.held_open = true;
    options.limits.timeout_seconds = 60;
    const Outcome outcome = run_a("7 x", options);
    ASSERT_FALSE(outcome.timed_out) << "the message waited for more input";
    EXPECT_EQ(outcome.errors, target_text("a: k is not an integer: \"x\" follows y\n"));
    EXPECT_EQ(outcome.exit_status, 1);
}

TEST(LateInput, OnANonBlockingPipeIsWaitedFor) {
    if (!nonblocking_input_supported()) GTEST_SKIP() << "Wine gives a Windows program no non-blocking Unix pipe";
    expect_late_input_waited_for(true);
}

// Once the program has read the keys typed, it has this long to answer:
// far less than the run's time-out, which Wine's start on a busy machine
// may need, and far more than an answer takes once the program runs.
constexpr int answer_seconds = 60;

// Typed at a Windows console: Ctrl+Z, Enter at the start of a line ends
// the input, and one after the digits ends the number. The rows with
// Ctrl+Z at the start of a read are the ones a lost Ctrl+Z check shows:
// taken as a character, it is then no number, not the end.
TEST(ConsoleInput, EndsAtCtrlZ) {
    if (!console_supported()) GTEST_SKIP() << "no console to type into here";
    struct Typed {
        const char* keys;
        const char* output;
        const char* errors;
    } const rows[] = {
        {"\x1a\r", "", "a: y is missing; expected three integers: y k n\n"},
        {"7\r\x1a\r", "", "a: k is missing; expected three integers: y k n\n"},
        {"7 4 20\x1a\r", "1 5 9 13 \n", ""},
        {"7 4\r\x1a\r", "-1\n", ""},  // n is missing: it stays 0
    };
    for (const Typed& typed : rows) {
        RunOptions options;  // the default time-out: Wine starts slowly on a busy machine
        options.input.from = From::terminal;
        options.limits.answer_seconds = answer_seconds;
        const Outcome outcome = run_a(typed.keys, options);
        ASSERT_FALSE(outcome.unanswered) << typed.keys << ": read, and no answer in " << answer_seconds << " s";
        ASSERT_FALSE(outcome.timed_out) << typed.keys;
        EXPECT_EQ(outcome.errors, target_text(typed.errors)) << typed.keys;
        EXPECT_EQ(outcome.output, target_text(typed.output)) << typed.keys;
        EXPECT_EQ(outcome.exit_status, *typed.errors == '\0' ? 0 : 1) << typed.keys;
    }
}

// A console read cut short by a Ctrl+C that ends nothing (it is ignored)
// may succeed with nothing read and ERROR_OPERATION_ABORTED set, which
// only a_seams can make under Wine: that is no end of the input, and
// reading goes on.
TEST(ConsoleInput, AReadCutShortWithNothingReadIsReadAgain) {
    if (!console_supported() || !seams_supported()) GTEST_SKIP() << "no console to type into, or no a_seams, here";
    RunOptions options;
    options.input.from = From::terminal;
    options.limits.answer_seconds = answer_seconds;
    options.faults.seam = "A_SEAM_CONSOLE_READ_ABORTED";
    Outcome outcome = run_a("7 4 20\x1a\r", options);
    ASSERT_FALSE(outcome.unanswered) << "read, and no answer in " << answer_seconds << " s";
    EXPECT_EQ(take_seam_lines(outcome), "a_seams: ReadConsoleA cut short (ERROR_OPERATION_ABORTED)\n");
    EXPECT_TRUE(answered_the_example(outcome));
}

// Typed at a terminal, which stays open: a line is answered once it is
// complete, and after Ctrl-D at the start of a line (the end of the input)
// nothing more is read, though more is typed.
TEST(TerminalInput, IsAnsweredAndEndsAtCtrlD) {
    if (!terminal_supported()) GTEST_SKIP() << "no pseudo-terminals for a Windows program";
    struct Typed {
        const char* keys;
        const char* output;
    } const rows[] = {
        {"7 4 20\n", "1 5 9 13 \n"},
        {"7 4 20\x04\x04", "1 5 9 13 \n"},  // the first Ctrl-D sends the line, the second ends the input
        {"7 4\x04\x04" "20\n", "-1\n"},  // n is read after the end: it stays 0
    };
    for (const Typed& typed : rows) {
        RunOptions options;
        options.input.from = From::terminal;
        options.limits.timeout_seconds = 120;  // waits for input that will not come
        options.limits.answer_seconds = answer_seconds;
        const Outcome outcome = run_a(typed.keys, options);
        ASSERT_FALSE(outcome.unanswered) << typed.keys << ": read, and no answer in " << answer_seconds << " s";
        ASSERT_FALSE(outcome.timed_out) << typed.keys;
        EXPECT_EQ(outcome.errors, "") << typed.keys;
        EXPECT_EQ(outcome.output, typed.output) << typed.keys;
        EXPECT_EQ(outcome.exit_status, 0) << typed.keys;
    }
}

// The answer's time counts from when the program has read the keys, never
// from when they were typed: a program that a busy machine starts late
// finds them waiting, and is not taken for one that does not answer.
TEST(TerminalInput, ASlowStartIsNotTakenForNoAnswer) {
    if (!terminal_supported()) GTEST_SKIP() << "no pseudo-terminals for a Windows program";
    RunOptions options;
    options.input.from = From::terminal;
    options.faults.slow_start_seconds = 6;
    options.limits.answer_seconds = 3;
    options.limits.timeout_seconds = 120;
    const Outcome outcome = run_a("7 4 20\n", options);
    ASSERT_FALSE(outcome.unanswered) << "the time to answer ran out while the keys waited unread";
    EXPECT_TRUE(answered_the_example(outcome));
}

// A read blocked on a socket with a receive timeout fails with EINTR when
// the program is stopped and continued (Ctrl-Z, then fg); the read is
// retried, not reported.
TEST(InterruptedRead, IsRetried) {
    if (!interrupt_supported()) GTEST_SKIP() << "only Linux fails a blocked socket read on a stop";
    RunOptions options;
    options.input.from = From::stopped_socket;
    EXPECT_TRUE(answered_the_example(run_a("7 4 20\n", options)));
}

// A read that fails is an error, whichever value it stops, never the end
// of the input (which would give "-1" for a lost n), and the message gives
// the system's reason.
TEST(ReadFailure, IsReported) {
    struct Fault {
        const char* what;
        RunOptions options;
        int error;  // as the target's C library has it
        // What ReadFile fails with there: the words Microsoft's list of
        // system error codes gives it, then Wine's, unless a.exe gives
        // POSIX's words (error_text).
        std::vector<std::string> windows_words;
    };
    const std::string temporary = testing::TempDir();
    RunOptions directory;
    directory.input.from = From::file;
    directory.input.path = temporary.c_str();
    RunOptions closed;
    closed.input.from = From::closed;
    // ERROR_INVALID_FUNCTION, which has no POSIX name; ERROR_INVALID_HANDLE.
    for (const Fault& fault : {Fault{"a directory", directory, EISDIR, {"Incorrect function.", "Invalid function."}},
                               Fault{"a closed input", closed, EBADF, {}}}) {
        const Outcome outcome = run_a("", fault.options);
        ASSERT_FALSE(outcome.timed_out) << fault.what;
        EXPECT_EQ(outcome.output, "") << fault.what;
        EXPECT_EQ(outcome.exit_status, 1) << fault.what;
        const std::string prefix = "a: read error: ";
        std::vector<std::string> reasons;
        if (!target_is_windows()) {
            reasons = {error_text(fault.error)};
        } else if (harness_is_windows()) {
            reasons = fault.windows_words.empty() ? std::vector<std::string>{error_text(fault.error)} : fault.windows_words;
        }
        if (!reasons.empty()) {
            bool known = false;
            for (const std::string& reason : reasons) known = known || outcome.errors == target_text(prefix + reason + "\n");
            EXPECT_TRUE(known) << fault.what << ": " << outcome.errors;
        } else {
            // Started from here, Wine stands in for the handles with its
            // own, whose errors only Wine's own texts name.
            EXPECT_EQ(outcome.errors.rfind(prefix, 0), 0u) << fault.what << ": " << outcome.errors;
            EXPECT_GT(outcome.errors.size(), prefix.size() + 4) << fault.what;
            EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << fault.what;
        }
    }
}

// The reason reads the same whatever the user's language: on Windows the
// system's text in English, not in an ANSI code page that the console
// would show garbled; on POSIX, a never calls setlocale. Under Wine, LANG
// gives Windows its language; CI installs these locales.
// A reason as long as the room for it (a_seams makes the system's text as
// long as a.exe's buffer): the message is cut to fit, and still ends its
// line, with CR LF on Windows, in one write of at most 1024 bytes.
TEST(ReadFailure, ALongReasonStillEndsItsLine) {
    if (!seams_supported()) GTEST_SKIP() << "no a_seams here";
    const std::string temporary = testing::TempDir();
    RunOptions options;
    options.input.from = From::file;
    options.input.path = temporary.c_str();
    options.faults.seam = "A_SEAM_LONG_FAILURE_TEXT";
    Outcome outcome = run_a("", options);
    ASSERT_FALSE(outcome.timed_out);
    const std::string seam_lines = take_seam_lines(outcome);
    EXPECT_EQ(seam_lines.rfind("a_seams: FormatMessageA gave a text as long as its buffer", 0), 0u)
        << "the seam did not fire: " << seam_lines;
    EXPECT_EQ(outcome.exit_status, 1);
    const std::string prefix = "a: read error: abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(outcome.errors.rfind(prefix, 0), 0u) << outcome.errors.substr(0, 80);
    EXPECT_EQ(outcome.errors.size(), 1024u);
    EXPECT_EQ(outcome.errors.substr(outcome.errors.size() - 2), "\r\n");
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1);
}

TEST(ReadFailure, ReasonIsTheSameInEveryLanguage) {
    if (!locale_supported()) GTEST_SKIP() << "Wine takes a language from the Unix environment, which a Windows parent cannot set";
    const std::string temporary = testing::TempDir();
    RunOptions options;
    options.input.from = From::file;
    options.input.path = temporary.c_str();
    const Outcome reference = run_a("", options);
    ASSERT_EQ(reference.exit_status, 1);
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
        options.environment.locale = locale;
        const Outcome outcome = run_a("", options);
        ASSERT_FALSE(outcome.timed_out) << locale;
        EXPECT_EQ(outcome.exit_status, 1) << locale;
        EXPECT_EQ(outcome.errors, reference.errors) << locale;
        for (const char c : outcome.errors) {
            EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << locale << ": " << outcome.errors;
        }
    }
}

// Messages of a message-mode pipe: one longer than a read comes in parts
// (ERROR_MORE_DATA, with the bytes valid), and an empty one is not the end
// of the input, which on a pipe is ERROR_BROKEN_PIPE. (An empty write into
// an anonymous pipe gives the reader no empty read under Wine, nor into a
// POSIX pipe: only a message makes one.)
TEST(MessageInput, IsReadWhole) {
    if (!named_pipes_supported()) GTEST_SKIP() << "no message-mode pipes here";
    RunOptions long_message;
    long_message.input.from = From::message_pipe;
    RunOptions empty_message = long_message;
    empty_message.input.split = 5;
    empty_message.input.empty_write = true;
    const std::pair<std::string, RunOptions*> runs[] = {{"7 4 " + std::string(5000, ' ') + "20\n", &long_message},
                                                        {"7 4 20\n", &empty_message}};
    for (const auto& run : runs) {
        EXPECT_TRUE(answered_the_example(run_a(run.first, *run.second))) << run.first.size() << " bytes";
    }
}

// A server that ends a client's input as Microsoft documents it, by
// flushing and disconnecting the pipe, has ended the input: the client's
// next read fails with ERROR_PIPE_NOT_CONNECTED. With no line end after n,
// that read comes before the answer.
TEST(LateInput, FromAServerThatDisconnectsEndsThere) {
    if (!named_pipes_supported()) GTEST_SKIP() << "no named pipes here";
    RunOptions options;
    options.input.from = From::server_pipe;
    EXPECT_TRUE(answered_the_example(run_a("7 4 20", options)));
}

// What the program leaves of a file for the next reader: all that follows
// the last character it took, as `{ a; cat; } < file` shows.
struct Rest {
    const char* why;
    std::string content;
    long long offset;  // of the first byte left
    int exit_status;
};

const Rest rests[] = {
    {"the line end after n stays", "7 4 20\nrest\n", 6, 0},
    {"a rest longer than one read stays", "7 4 20 " + std::string(100000, 'r'), 6, 0},
    {"the first non-digit of n stays", "7 4 20x", 6, 0},
    {"a fourth value stays", "7 4 20 99", 6, 0},
    {"an n that is not a number stays", "7 4 x rest", 4, 0},
    {"the digits of an out-of-range n are taken", "7 4 99999999999999999999 rest", 24, 0},
    {"the sign before a non-digit is taken", "7 4 - rest", 5, 0},
    {"an unreadable y stays", " x 4 20", 1, 1},
    // After a failed read nothing more is read.
    {"the sign of a bare-sign y is taken, nothing after it", "- 4 20", 1, 1},
    {"the digits of an out-of-range y are taken, nothing after them", "99999999999999999999 4 20", 20, 1},
    {"an unreadable k stays, and n is not read", "7 x 20", 2, 1},
    {"the sign of a bare-sign k is taken, nothing after it", "7 + 20", 3, 1},
    {"an empty file", "", 0, 1},
};

void PrintTo(const Rest& r, std::ostream* os) { *os << '"' << r.content.substr(0, 40) << '"'; }

class SeekableInput : public testing::TestWithParam<Rest> {};

TEST_P(SeekableInput, LeavesTheRestForTheNextReader) {
    const Rest& rest = GetParam();
    const std::string path = write_file(rest.content);
    RunOptions options;
    options.input.from = From::file;
    options.input.path = path.c_str();
    const Outcome outcome = run_a("", options);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, rest.exit_status) << outcome.errors;
    EXPECT_EQ(outcome.input_offset, rest.offset);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rests, SeekableInput, testing::ValuesIn(rests),
                         [](const testing::TestParamInfo<Rest>& row) { return case_name(row.param.why); });

}  // namespace
