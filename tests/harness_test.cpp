// The harness's own tests. Each option is shown to take effect by what
// a_probe (probe.cpp), run in place of the program, says it was given, or
// is refused where the harness cannot serve it; options that go wrong
// together are refused everywhere; and the rules both platforms share are
// held by tables that run on both.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <sys/resource.h>
#endif

#include "case_name.h"
#include "expected.h"
#include "harness.h"
#include "run_a.h"

namespace {

using From = RunOptions::Input::From;
using To = RunOptions::Output::To;
using Kind = RunOptions::Faults::PipeSizes::Kind;

// Win32's error codes, as the probe gives them on Windows.
constexpr long error_invalid_function = 1, error_invalid_handle = 6, error_access_denied = 5, error_broken_pipe = 109,
               error_no_data = 232, error_pipe_not_connected = 233;

// ---- What the probe said ----------------------------------------------------

// The probe's report: its lines "what: value", in the order said.
struct Report {
    std::vector<std::pair<std::string, std::string>> lines;

    // The value said last for `what`.
    std::string operator[](const std::string& what) const {
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->first == what) return line->second;
        }
        return "(not said)";
    }
    std::vector<std::string> all(const std::string& what) const {
        std::vector<std::string> values;
        for (const auto& line : lines) {
            if (line.first == what) values.push_back(line.second);
        }
        return values;
    }
};

Report report_of(const std::string& errors) {
    Report report;
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        const std::string line = errors.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) report.lines.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        start = end + 1;
    }
    return report;
}

// A run of the probe, and when the test asked for it, on the machine's
// clock, which the probe's times are on too.
struct Probed {
    Outcome outcome;
    Report report;
    long long asked_at;
};

Probed probe(const std::string& input, const RunOptions& options) {
    const long long asked_at = machine_clock_ms();
    Outcome outcome = run_probe(input, options);
    Report report = report_of(outcome.errors);
    return {std::move(outcome), std::move(report), asked_at};
}

std::string everything_said(const Probed& probed) {
    return "; it said:\n" + probed.outcome.errors + "(exit status " + std::to_string(probed.outcome.exit_status) +
           ", signal " + std::to_string(probed.outcome.signal) + (probed.outcome.timed_out ? ", timed out" : "") + ")";
}

testing::AssertionResult says(const Probed& probed, const std::string& what, const std::string& value) {
    const std::string said = probed.report[what];
    if (said == value) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the probe said \"" << what << ": " << said << "\", not \"" << value << "\""
                                       << everything_said(probed);
}

// What a value "… at T" says, and T.
struct Timed {
    std::string what;
    long long at;
};

long long number(const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' ? value : -1;
}

Timed timed(const std::string& value) {
    const std::size_t at = value.rfind(" at ");
    if (at == std::string::npos) return {value, -1};
    return {value.substr(0, at), number(value.substr(at + 4))};
}

// The input as the probe saw it come, a read at a time.
std::vector<Timed> arrivals(const Probed& probed) {
    std::vector<Timed> reads;
    for (const std::string& value : probed.report.all("read")) reads.push_back(timed(value));
    return reads;
}

std::string sizes_of(const std::vector<Timed>& reads) {
    std::string sizes;
    for (const Timed& read : reads) sizes += (sizes.empty() ? "" : ", ") + read.what;
    return sizes;
}

// What the probe's `write N` sends: the digits over and over.
std::string pattern(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The scratch files of the row under test.
std::list<std::string>& scratch_files() {  // a list: a path stays where it is
    static std::list<std::string> paths;
    return paths;
}

// A scratch file for a row, made anew with this text; its path lives until
// the row's files are removed.
const char* scratch_file(const char* name, const std::string& text) {
    scratch_files().push_back(scratch_path(name));
    std::ofstream(scratch_files().back(), std::ios::binary) << text;
    return scratch_files().back().c_str();
}

void remove_scratch_files() {
    for (const std::string& path : scratch_files()) std::remove(path.c_str());
    scratch_files().clear();
}

#ifndef _WIN32
// The probe's words for how this process has a signal, which a child
// inherits unless the harness says otherwise.
std::string own_disposition(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_IGN ? "ignored" : action.sa_handler == SIG_DFL ? "default" : "handled";
}

std::string own_file_size_limit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    return limit.rlim_cur == RLIM_INFINITY ? "none" : std::to_string(limit.rlim_cur);
}
#endif

std::string own_variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "unset" : value;
}

// Sets an environment variable of this process for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : name_(name), had_(std::getenv(name) != nullptr), old_(had_ ? std::getenv(name) : "") {
        set(value);
    }
    ~ScopedVariable() { set(had_ ? old_.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        ::_putenv_s(name_, value == nullptr ? "" : value);
#else
        if (value == nullptr) {
            ::unsetenv(name_);
        } else {
            ::setenv(name_, value, 1);
        }
#endif
    }
    const char* name_;
    const bool had_;
    const std::string old_;
};

// ---- The harnesses ----------------------------------------------------------

// The harnesses, which serve different options.
enum Harness : unsigned {
    linux_tests = 1,    // POSIX tests on Linux, starting a POSIX program
    posix_tests = 2,    // POSIX tests elsewhere (macOS)
    wine_tests = 4,     // POSIX tests starting a Windows program under Wine
    windows_tests = 8,  // Windows tests, starting a Windows program
};
constexpr unsigned posix = linux_tests | posix_tests, everywhere = posix | wine_tests | windows_tests;

unsigned this_harness() {
    if (harness_is_windows()) return windows_tests;
    if (target_is_windows()) return wine_tests;
#ifdef __linux__
    return linux_tests;
#else
    return posix_tests;
#endif
}

bool windows_probe() { return harness_is_windows(); }  // the probe is built as the tests are

// The error the probe's read or write of a closed stream gives.
long closed_stream_error() { return windows_probe() ? error_invalid_handle : EBADF; }

// What each harness says it serves, as each platform has it: the tests
// that skip on an answer of no would otherwise skip unseen.
TEST(Harness, ServesWhatItsPlatformHas) {
    const struct {
        const char* what;
        bool (*answer)();
        unsigned served;
    } rows[] = {
        {"a non-blocking input", nonblocking_input_supported, posix | windows_tests},
        {"a non-blocking output", nonblocking_output_supported, posix | windows_tests},
        {"a terminal", terminal_supported, posix},
        {"a console", console_supported, wine_tests},
        {"stopped sockets", interrupt_supported, linux_tests},
        {"a failed close", close_error_supported, linux_tests},
        {"pipe sizes", pipe_sizes_supported, linux_tests},
        {"named pipes", named_pipes_supported, windows_tests},
        {"a locale", locale_supported, posix | wine_tests},
        {"SIGPIPE", sigpipe_supported, posix | wine_tests},
        {"counted calls", counted_calls_supported, linux_tests},
    };
    for (const auto& row : rows) EXPECT_EQ(row.answer(), (row.served & this_harness()) != 0) << row.what;
}

// ---- Each option, shown to take effect --------------------------------------

struct OptionRow {
    const char* why;  // the option and its value, and what shows it taken
    unsigned served;  // the harnesses that serve it; the others must refuse it
    std::function<void(RunOptions&)> ask;
    std::string input;  // the probe's input, with its orders
    std::function<void(const Probed&)> expect;
    bool (*here)() = nullptr;  // what this machine must have besides
};

// A pause long enough that a loaded machine does not run the pieces
// together, measured against half of it.
constexpr int pause_ms = 1000;

// What two clocks' ticks and an early wake from a sleep may take off a
// lower bound of time (Windows' ticks are 15.6 ms).
constexpr int clock_slack_ms = 50;

// An input held open never closed fails at this, not at the default, when
// the probe has long given up waiting for its end (a minute).
constexpr int held_timeout = 120;

const OptionRow option_rows[] = {
    // The input.
    {"the defaults: pipes that wait, the environment as it is, SIGPIPE as default", everywhere, [](RunOptions&) {},
     "write 5\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "pipe"));
         EXPECT_TRUE(says(p, "input waits", "yes"));
         EXPECT_TRUE(says(p, "output kind", "pipe"));
         EXPECT_TRUE(says(p, "output waits", "yes"));
         EXPECT_TRUE(says(p, "errors kind", "pipe"));
         EXPECT_TRUE(says(p, "after the line", "ended"));
         EXPECT_TRUE(says(p, "seams", "none"));
         EXPECT_TRUE(says(p, "LANG", own_variable("LANG")));
         EXPECT_TRUE(says(p, "LC_ALL", own_variable("LC_ALL")));
#ifndef _WIN32
         EXPECT_TRUE(says(p, "SIGPIPE", "default"));
         EXPECT_TRUE(says(p, "SIGXFSZ", own_disposition(SIGXFSZ)));
         EXPECT_TRUE(says(p, "file size limit", own_file_size_limit()));
#endif
         EXPECT_EQ(p.outcome.output, "01234");
         EXPECT_EQ(p.outcome.exit_status, 0);
         EXPECT_EQ(p.outcome.input_offset, -1) << "no file, no offset";
     }},
    {"Input::From::pipe with no line end: the input ends as the test closes the pipe", everywhere, [](RunOptions&) {},
     "write 1",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input ended by", "end"));
         EXPECT_EQ(p.outcome.output, "0");
     }},
    {"Input::From::nonblocking_pipe: the program's end does not wait", posix | windows_tests,
     [](RunOptions& o) { o.input.from = From::nonblocking_pipe; }, "write 5\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "pipe"));
         EXPECT_TRUE(says(p, "input waits", "no"));
         if (windows_probe()) {
             EXPECT_TRUE(says(p, "input pipe", "byte"));
         }
         EXPECT_EQ(p.outcome.output, "01234");
     }},
    {"Input::From::file: the program reads the file, and the rest stays for the next reader", everywhere,
     [](RunOptions& o) {
         o.input.from = From::file;
         o.input.path = scratch_file("probe-input", "write 3\nrest\n");
     },
     "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "file"));
         EXPECT_EQ(p.outcome.input_offset, 8) << "where the line \"write 3\\n\" ends";
         EXPECT_EQ(p.outcome.output, "012");
     }},
    {"Input::From::file, a directory: its read fails", everywhere,
     [](RunOptions& o) {
         static const std::string directory = testing::TempDir();
         o.input.from = From::file;
         o.input.path = directory.c_str();
     },
     "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "directory"));
         EXPECT_TRUE(says(p, "input ended by", "error " + std::to_string(windows_probe() ? error_invalid_function : EISDIR)));
     }},
    {"Input::From::closed: there is no input", everywhere, [](RunOptions& o) { o.input.from = From::closed; }, "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "closed"));
         EXPECT_TRUE(says(p, "input ended by", "error " + std::to_string(closed_stream_error())));
     }},
    {"Input::From::terminal: keys typed, the terminal held open until the output ends", posix | wine_tests,
     [](RunOptions& o) {
         o.input.from = From::terminal;
         o.limits.timeout_seconds = held_timeout;
     },
     "write 2\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "terminal"));
         // Raw for a Windows program, whose console under Wine edits the line.
         EXPECT_TRUE(says(p, "input line editing", target_is_windows() ? "raw" : "canonical"));
         EXPECT_TRUE(says(p, "after the line", "open"));
         EXPECT_TRUE(says(p, "once the output ended", "ended"));
     }},
    {"Input::From::message_pipe: a message-mode pipe, read in message mode", windows_tests,
     [](RunOptions& o) { o.input.from = From::message_pipe; },
     "write 2" + std::string(5000, ' ') + "\n",  // one message, longer than the probe's read
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input pipe", "message"));
         EXPECT_TRUE(says(p, "input read mode", "message"));
         EXPECT_TRUE(says(p, "input pipe end", "client"));
         EXPECT_TRUE(says(p, "input waits", "yes"));
         EXPECT_EQ(sizes_of(arrivals(p)), "4096 of a longer message, 912") << everything_said(p);
         EXPECT_EQ(p.outcome.output, "01");
     }},
    {"Input::From::server_pipe: the input ends as the server disconnects", windows_tests,
     [](RunOptions& o) { o.input.from = From::server_pipe; }, "no line end",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input pipe", "byte"));
         EXPECT_TRUE(says(p, "input pipe end", "client"));
         EXPECT_TRUE(says(p, "input ended by", "disconnected"));
     }},
    {"Input::From::stopped_socket: a blocked read is interrupted once", linux_tests,
     [](RunOptions& o) { o.input.from = From::stopped_socket; }, "write 2\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "input kind", "socket"));
         EXPECT_TRUE(says(p, "input timeout", "receive"));
         const std::vector<Timed> reads = arrivals(p);
         ASSERT_FALSE(reads.empty()) << everything_said(p);
         EXPECT_EQ(reads[0].what, "interrupted") << everything_said(p);
         EXPECT_EQ(p.report.all("read").size(), 2u) << everything_said(p);
         EXPECT_EQ(p.outcome.output, "01");
     }},
    {"Input::held_open: the input stays open until the output ends", everywhere,
     [](RunOptions& o) {
         o.input.held_open = true;
         o.limits.timeout_seconds = held_timeout;
     },
     "x\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "after the line", "open"));
         EXPECT_TRUE(says(p, "once the output ended", "ended"));
     }},
    {"Input::split: the input comes in two pieces", everywhere,
     [](RunOptions& o) {
         o.input.split = 3;
         o.input.pause_ms = pause_ms;
     },
     "abcdefg\n",
     [](const Probed& p) { EXPECT_EQ(sizes_of(arrivals(p)), "3, 5") << everything_said(p); }},
    {"Input::pause_ms: each piece comes after its pause", everywhere,
     [](RunOptions& o) {
         o.input.split = 3;
         o.input.pause_ms = pause_ms;
     },
     "abcdefg\n",
     [](const Probed& p) {
         const std::vector<Timed> reads = arrivals(p);
         ASSERT_EQ(reads.size(), 2u) << everything_said(p);
         EXPECT_GE(reads[1].at - reads[0].at, pause_ms / 2) << "between the pieces" << everything_said(p);
         EXPECT_GE(reads[1].at - p.asked_at, 2 * pause_ms - clock_slack_ms) << "two pauses" << everything_said(p);
     }},
    {"Input::pause_ms without a split: the input comes after it", everywhere,
     [](RunOptions& o) { o.input.pause_ms = pause_ms; }, "abcdefg\n",
     [](const Probed& p) {
         const std::vector<Timed> reads = arrivals(p);
         ASSERT_EQ(reads.size(), 1u) << everything_said(p);
         EXPECT_GE(reads[0].at - p.asked_at, pause_ms - clock_slack_ms) << everything_said(p);
     }},
    {"Input::empty_write: an empty message between the pieces", windows_tests,
     [](RunOptions& o) {
         o.input.from = From::message_pipe;
         o.input.split = 3;
         o.input.empty_write = true;
     },
     "abcdefg\n", [](const Probed& p) { EXPECT_EQ(sizes_of(arrivals(p)), "3, an empty message, 5") << everything_said(p); }},

    // The output.
    {"Output::To::nonblocking_pipe: the program's end does not wait, and is refused while full", posix | windows_tests,
     [](RunOptions& o) {
         o.output.to = To::nonblocking_pipe;
         o.output.pause_ms = pause_ms;
     },
     "write 2000000\n",  // more than the pipe holds while the reader pauses
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output kind", "pipe"));
         EXPECT_TRUE(says(p, "output waits", "no"));
         const std::string calls = p.report["write calls"];
         EXPECT_EQ(calls.find(", 0 refused"), std::string::npos) << calls;
         EXPECT_TRUE(p.outcome.output == pattern(2000000));
     }},
    {"Output::To::file: the file emptied, then written", everywhere,
     [](RunOptions& o) {
         o.output.to = To::file;
         o.output.path = scratch_file("probe-output", "earlier text");
     },
     "write 5\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output kind", "file"));
         EXPECT_TRUE(says(p, "output size", "0"));
         if (!windows_probe()) {
             EXPECT_TRUE(says(p, "output access", "write"));
         }
         EXPECT_EQ(file_text(scratch_path("probe-output")), "01234");
     }},
    {"Output::To::read_only_file: the file kept, and not written", everywhere,
     [](RunOptions& o) {
         o.output.to = To::read_only_file;
         o.output.path = scratch_file("probe-read-only-output", "earlier text");
     },
     "write 5\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output kind", "file"));
         EXPECT_TRUE(says(p, "output size", "12"));
         if (!windows_probe()) {
             EXPECT_TRUE(says(p, "output access", "read"));
         }
         EXPECT_TRUE(says(p, "write error", std::to_string(windows_probe() ? error_access_denied : EBADF)));
         EXPECT_EQ(file_text(scratch_path("probe-read-only-output")), "earlier text");
     }},
    {"Output::To::closed: there is no output", everywhere, [](RunOptions& o) { o.output.to = To::closed; }, "write 5\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output kind", "closed"));
         EXPECT_TRUE(says(p, "write error", std::to_string(closed_stream_error())));
     }},
    {"Output::To::server_pipe: the reader disconnects at its read limit", windows_tests,
     [](RunOptions& o) {
         o.output.to = To::server_pipe;
         o.output.read_limit = 4096;
     },
     "write 100000\n",
     [](const Probed& p) {
         // A server's end of an outbound pipe has no read access to ask
         // what end it is; the disconnect is what a closed pipe is not.
         EXPECT_TRUE(says(p, "write error", std::to_string(error_pipe_not_connected)));
         EXPECT_TRUE(p.outcome.output == pattern(4096));
     }},
    {"Output::To::nowait_message_pipe: a client's, its buffer inbound", windows_tests,
     [](RunOptions& o) {
         o.output.to = To::nowait_message_pipe;
         o.output.message_buffer = 4096;
     },
     "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output pipe", "message"));
         EXPECT_TRUE(says(p, "output pipe end", "client"));
         EXPECT_TRUE(says(p, "output waits", "no"));
         EXPECT_TRUE(says(p, "output buffers", "out 0, in 4096"));
     }},
    {"Output::message_server: the server's end, its buffer outbound", windows_tests,
     [](RunOptions& o) {
         o.output.to = To::nowait_message_pipe;
         o.output.message_buffer = 4096;
         o.output.message_server = true;
     },
     "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output pipe", "message"));
         EXPECT_TRUE(says(p, "output pipe end", "server"));
         EXPECT_TRUE(says(p, "output waits", "no"));
         EXPECT_TRUE(says(p, "output buffers", "out 4096, in 0"));
     }},
    {"Output::message_buffer 0: a buffer that grows", windows_tests,
     [](RunOptions& o) { o.output.to = To::nowait_message_pipe; }, "",
     [](const Probed& p) { EXPECT_TRUE(says(p, "output buffers", "out 0, in 0")); }},
    {"Output::To::stopped_socket: full at the start, a blocked write interrupted once", linux_tests,
     [](RunOptions& o) { o.output.to = To::stopped_socket; }, "write 100\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output kind", "socket"));
         EXPECT_TRUE(says(p, "output timeout", "send"));
         EXPECT_TRUE(says(p, "output room", "none"));
         EXPECT_TRUE(says(p, "write calls", "2, 0 short, 0 refused, 1 interrupted"));
         EXPECT_EQ(p.outcome.output, pattern(100));
     }},
    {"Output::pause_ms: the output is read only after it", everywhere, [](RunOptions& o) { o.output.pause_ms = 1500; },
     "write 2000000\n",  // more than any pipe holds
     [](const Probed& p) {
         EXPECT_GE(timed(p.report["written"]).at - p.asked_at, 1500 - clock_slack_ms) << everything_said(p);
         EXPECT_TRUE(p.outcome.output == pattern(2000000));
     }},
    {"Output::read_chunk: the output is read that much at a time", everywhere,
     [](RunOptions& o) { o.output.read_chunk = 500; }, "write 100000\n",
     [](const Probed& p) {
         EXPECT_GE(p.outcome.output_reads, 200);
         EXPECT_TRUE(p.outcome.output == pattern(100000));
     }},
    {"Output::read_limit: the reader leaves after that much", everywhere,
     [](RunOptions& o) { o.output.read_limit = 1000; }, "write 100000\n",
     [](const Probed& p) {
         EXPECT_TRUE(p.outcome.output == pattern(1000));
         EXPECT_EQ(p.outcome.output_bytes, 1000u);
         if (windows_probe()) {
             const std::string error = p.report["write error"];
             EXPECT_TRUE(error == std::to_string(error_no_data) || error == std::to_string(error_broken_pipe)) << error;
         } else {
             EXPECT_TRUE(p.outcome.ended_by_sigpipe) << everything_said(p);
         }
     }},
    {"Output::read_limit 0: the reader has left before the start", everywhere,
     [](RunOptions& o) { o.output.read_limit = 0; }, "write 10\n",
     [](const Probed& p) {
         EXPECT_EQ(p.outcome.output_bytes, 0u);
         if (windows_probe()) {
             EXPECT_TRUE(says(p, "write error", std::to_string(error_no_data)));
         } else {
             EXPECT_TRUE(says(p, "output room", "no reader"));
             EXPECT_TRUE(p.outcome.ended_by_sigpipe) << everything_said(p);
         }
     }},
    {"Output::keep_limit: only that much is kept, all of it counted", everywhere,
     [](RunOptions& o) { o.output.keep_limit = 100; }, "write 100000\n",
     [](const Probed& p) {
         EXPECT_EQ(p.outcome.output, pattern(100));
         EXPECT_EQ(p.outcome.output_bytes, 100000u);
     }},
    {"Output::errors_as_records: each write to standard error one record", everywhere,
     [](RunOptions& o) { o.output.errors_as_records = true; }, "write 5\n",
     [](const Probed& p) {
         if (windows_probe()) {
             EXPECT_TRUE(says(p, "errors pipe", "message"));
         } else {
             EXPECT_TRUE(says(p, "errors socket", "records"));
         }
         EXPECT_EQ(std::to_string(p.outcome.error_writes), p.report["writes to standard error"]) << everything_said(p);
     },
     records_supported},

    // The faults.
    {"Faults::close_error: the output's close fails, and only it", linux_tests,
     [](RunOptions& o) { o.faults.close_error = EIO; }, "close\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "close of the output", std::to_string(EIO)));
         EXPECT_TRUE(says(p, "another close", "0"));
     }},
    {"Faults::close_error 0: the output's close goes through", everywhere, [](RunOptions&) {}, "close\n",
     [](const Probed& p) {
         if (!windows_probe()) {
             EXPECT_TRUE(says(p, "close of the output", "0"));
         }
     }},
    {"PipeSizes::Kind::made: the pipe-size calls are made", everywhere, [](RunOptions&) {}, "pipe-sizes\n",
     [](const Probed& p) {
         if (this_harness() != linux_tests) return;  // no pipe sizes elsewhere
         EXPECT_EQ(p.report["first fcntl"].rfind("error", 0), std::string::npos) << everything_said(p);
         EXPECT_TRUE(says(p, "output pipe size", std::to_string(1 << 16)));
         EXPECT_TRUE(says(p, "output pipe size request", "made"));
         EXPECT_EQ(p.outcome.output_pipe_size, 1 << 20);
     }},
    {"PipeSizes::Kind::reported: the first fcntl call answered", linux_tests,
     [](RunOptions& o) { o.faults.pipe_sizes = {Kind::reported, 4 << 20}; }, "pipe-sizes\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "first fcntl", std::to_string(4 << 20)));
         EXPECT_TRUE(says(p, "output pipe size", std::to_string(1 << 16)));  // only the first is answered
     },
     strace_supported},
    {"PipeSizes::Kind::refused: a request for a size fails, a question does not", linux_tests,
     [](RunOptions& o) { o.faults.pipe_sizes = {Kind::refused, EBUSY}; }, "pipe-sizes\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "output pipe size", std::to_string(1 << 16)));
         EXPECT_TRUE(says(p, "output pipe size request", "error " + std::to_string(EBUSY)));
         EXPECT_EQ(p.outcome.output_pipe_size, 1 << 16);
     }},
    {"PipeSizes::Kind::fatal: a question for a size ends the run, another fcntl does not", linux_tests,
     [](RunOptions& o) { o.faults.pipe_sizes.kind = Kind::fatal; }, "pipe-sizes\n",
     [](const Probed& p) {
#ifdef SIGSYS
         EXPECT_EQ(p.outcome.signal, SIGSYS) << everything_said(p);
#endif
         EXPECT_EQ(p.report["first fcntl"].rfind("error", 0), std::string::npos) << everything_said(p);
         EXPECT_TRUE(says(p, "output pipe size", "(not said)"));
     }},
    {"Faults::seam: its variable is set", everywhere, [](RunOptions& o) { o.faults.seam = "A_SEAM_INPUT_NOT_READY"; }, "",
     [](const Probed& p) { EXPECT_TRUE(says(p, "seams", "A_SEAM_INPUT_NOT_READY=1")); }, seams_supported},
    {"Faults::slow_start_seconds: the program starts that late", everywhere,
     [](RunOptions& o) { o.faults.slow_start_seconds = 2; }, "",
     [](const Probed& p) { EXPECT_GE(number(p.report["started at"]) - p.asked_at, 2000 - clock_slack_ms) << everything_said(p); }},

    // The environment and the limits.
    {"Environment::locale: LANG set, and nothing that overrides it", posix | wine_tests,
     [](RunOptions& o) { o.environment.locale = "de_DE.UTF-8"; }, "",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "LANG", "de_DE.UTF-8"));
         EXPECT_TRUE(says(p, "LC_ALL", "unset"));
         EXPECT_TRUE(says(p, "LC_MESSAGES", "unset"));
     }},
    {"Environment::ignore_sigpipe: a write to a reader that has gone fails instead", posix | wine_tests,
     [](RunOptions& o) {
         o.environment.ignore_sigpipe = true;
         o.output.read_limit = 0;
     },
     "write 10\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "SIGPIPE", "ignored"));
         EXPECT_TRUE(says(p, "write error", std::to_string(EPIPE)));
         EXPECT_EQ(p.outcome.exit_status, 0);
     }},
    {"Limits::file_size 0: the first write fails", posix | wine_tests,
     [](RunOptions& o) {
         o.limits.file_size = 0;
         o.output.to = To::file;
         o.output.path = scratch_file("probe-size-zero", "");
     },
     "write 10\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "file size limit", "0"));
         EXPECT_EQ(timed(p.report["written"]).what, "0") << everything_said(p);
         EXPECT_TRUE(says(p, "write error", std::to_string(EFBIG)));
     }},
    {"Limits::file_size: a write past it fails, SIGXFSZ ignored", posix | wine_tests,
     [](RunOptions& o) {
         o.limits.file_size = 1000;
         o.output.to = To::file;
         o.output.path = scratch_file("probe-size-limited", "");
     },
     "write 5000\n",
     [](const Probed& p) {
         EXPECT_TRUE(says(p, "file size limit", "1000"));
         EXPECT_TRUE(says(p, "SIGXFSZ", "ignored"));
         EXPECT_EQ(timed(p.report["written"]).what, "1000") << everything_said(p);
         EXPECT_TRUE(says(p, "write error", std::to_string(EFBIG)));
     }},
    {"Limits::timeout_seconds: a run that outlives it is ended", everywhere,
     [](RunOptions& o) { o.limits.timeout_seconds = 2; }, "hang\n",
     [](const Probed& p) {
         EXPECT_TRUE(p.outcome.timed_out) << everything_said(p);
         EXPECT_EQ(p.outcome.exit_status, -1);
         EXPECT_EQ(p.outcome.signal, 0) << "the harness's own signal, taken for the program's";
     }},
    {"Limits::answer_seconds: a program that reads the keys and says nothing is unanswered", posix | wine_tests,
     [](RunOptions& o) {
         o.input.from = From::terminal;
         o.limits.answer_seconds = 2;
     },
     "hang\n",
     [](const Probed& p) {
         EXPECT_TRUE(p.outcome.unanswered) << everything_said(p);
         EXPECT_FALSE(p.outcome.timed_out);
         EXPECT_EQ(p.outcome.exit_status, -1);
     }},
};

void PrintTo(const OptionRow& row, std::ostream* os) { *os << row.why; }

class Options : public testing::TestWithParam<OptionRow> {};

// Where the harness serves an option, the probe shows it taken; elsewhere
// the harness refuses it, naming it, before anything starts.
TEST_P(Options, TakeEffectOrAreRefused) {
    const OptionRow& row = GetParam();
    RunOptions options;
    row.ask(options);
    const bool served = (row.served & this_harness()) != 0 && (row.here == nullptr || row.here());
    if (!served) {
        EXPECT_NE(unserved(options, row.input), nullptr) << "served where it should be refused";
        EXPECT_THROW(run_probe(row.input, options), std::invalid_argument);
        remove_scratch_files();
        return;
    }
    ASSERT_EQ(unserved(options, row.input), nullptr) << "refused where it should be served";
    // The locale row: what the harness must take away is there to take.
    ScopedVariable all("LC_ALL", "C"), messages("LC_MESSAGES", "C");
    const Probed probed = probe(row.input, options);
    row.expect(probed);
    remove_scratch_files();
}

INSTANTIATE_TEST_SUITE_P(Probed, Options, testing::ValuesIn(option_rows),
                         [](const testing::TestParamInfo<OptionRow>& row) { return case_name(row.param.why); });


// ---- What a run's status means ----------------------------------------------

struct EndingRow {
    const char* why;
    std::string orders;  // the probe's
    int exit_status, signal;
    bool sigpipe;
};

const EndingRow ending_rows[] = {
    {"an exit with 0", "exit 0\n", 0, 0, false},
    {"an exit with 3", "exit 3\n", 3, 0, false},
    {"an exit with 255", "exit 255\n", 255, 0, false},
#ifndef _WIN32  // a probe built for Windows has no signals to raise
    {"ended by SIGTERM", "raise " + std::to_string(SIGTERM) + "\n", -1, SIGTERM, false},
    {"ended by SIGPIPE", "raise " + std::to_string(SIGPIPE) + "\n", -1, SIGPIPE, true},
#endif
};

void PrintTo(const EndingRow& row, std::ostream* os) { *os << row.why; }

class Endings : public testing::TestWithParam<EndingRow> {};

// What the platform tells of a process's end means the same on both: the
// exit status, or the signal, never both.
TEST_P(Endings, AreRecordedAsTheProgramEnded) {
    const EndingRow& row = GetParam();
    const Outcome outcome = run_probe(row.orders);
    EXPECT_EQ(outcome.exit_status, row.exit_status);
    EXPECT_EQ(outcome.signal, row.signal);
    EXPECT_EQ(outcome.ended_by_sigpipe, row.sigpipe);
    EXPECT_FALSE(outcome.timed_out);
}

INSTANTIATE_TEST_SUITE_P(Probed, Endings, testing::ValuesIn(ending_rows),
                         [](const testing::TestParamInfo<EndingRow>& row) { return case_name(row.param.why); });

// The rule itself, as both platforms apply it.
TEST(Harness, RecordsAnEndingByOneRule) {
    struct Row {
        const char* why;
        Ending ending;
        bool timed_out, unanswered;
        int exit_status, signal;
    } const rows[] = {
        {"an exit", {false, 3}, false, false, 3, 0},
        {"an exit with 0", {false, 0}, false, false, 0, 0},
        {"a signal", {true, 15}, false, false, -1, 15},
        {"a time-out's kill by signal (POSIX)", {true, 9}, true, false, -1, 0},
        {"a time-out's termination with an exit code (Windows)", {false, 255}, true, false, -1, 0},
        {"no answer's kill", {true, 9}, false, true, -1, 0},
        {"an exit with 0 after the time-out", {false, 0}, true, false, -1, 0},
    };
    for (const Row& row : rows) {
        Outcome outcome;
        outcome.exit_status = 7;  // stale values, which the rule replaces
        outcome.signal = 7;
        outcome.ended_by_sigpipe = true;
        outcome.timed_out = row.timed_out;
        outcome.unanswered = row.unanswered;
        record_ending(row.ending, outcome);
        EXPECT_EQ(outcome.exit_status, row.exit_status) << row.why;
        EXPECT_EQ(outcome.signal, row.signal) << row.why;
        EXPECT_FALSE(outcome.ended_by_sigpipe) << row.why;
    }
#ifdef SIGPIPE
    Outcome outcome;
    record_ending({true, SIGPIPE}, outcome);
    EXPECT_TRUE(outcome.ended_by_sigpipe) << "SIGPIPE";
#endif
}

// ---- The input's pieces, the output's reads ---------------------------------

std::string pieces_text(const std::vector<Piece>& pieces) {
    std::string text;
    for (const Piece& piece : pieces) {
        text += (text.empty() ? "" : "; ") + std::to_string(piece.begin) + "-" + std::to_string(piece.end) + " after " +
                std::to_string(piece.pause_ms) + (piece.empty_write_first ? ", an empty write first" : "");
    }
    return text;
}

TEST(Harness, SendsTheInputInItsPieces) {
    struct Row {
        const char* why;
        std::string input;
        std::size_t split;
        int pause_ms;
        bool empty_write;
        const char* pieces;
    } const rows[] = {
        {"no text, no piece", "", 0, 0, false, ""},
        {"no text, a split and a pause: still no piece", "", 3, 5, false, ""},
        {"no split: one piece", "abcdefg", 0, 0, false, "0-7 after 0"},
        {"a split inside: two pieces", "abcdefg", 3, 0, false, "0-3 after 0; 3-7 after 0"},
        {"a split at the first byte", "abcdefg", 1, 0, false, "0-1 after 0; 1-7 after 0"},
        {"a split at the last byte", "abcdefg", 6, 0, false, "0-6 after 0; 6-7 after 0"},
        {"a split at the end: one piece", "abcdefg", 7, 0, false, "0-7 after 0"},
        {"a split past the end: one piece", "abcdefg", 9, 0, false, "0-7 after 0"},
        {"the pause before each piece", "abcdefg", 3, 5, false, "0-3 after 5; 3-7 after 5"},
        {"the pause before the one piece", "abcdefg", 0, 5, false, "0-7 after 5"},
        {"the empty write before the second piece alone", "abcdefg", 3, 0, true, "0-3 after 0; 3-7 after 0, an empty write first"},
        {"no empty write without a second piece", "abcdefg", 0, 0, true, "0-7 after 0"},
    };
    for (const Row& row : rows) {
        RunOptions::Input how;
        how.split = row.split;
        how.pause_ms = row.pause_ms;
        how.empty_write = row.empty_write;
        EXPECT_EQ(pieces_text(input_pieces(row.input, how)), row.pieces) << row.why;
    }
}

TEST(Harness, ReadsTheOutputToItsLimits) {
    struct Row {
        const char* why;
        std::size_t chunk, read_limit, keep_limit;
        std::vector<std::size_t> reads;  // what each read brought
        std::size_t room;                // the buffer of the next read
        std::size_t next, kept, bytes;
        int counted;
        bool at_limit;
    } const rows[] = {
        {"a chunk at most", 500, 100000, 100000, {}, 65536, 500, 0, 0, 0, false},
        {"the buffer at most", 100000, 100000, 100000, {}, 65536, 65536, 0, 0, 0, false},
        {"never past the read limit", 500, 1000, 100000, {700}, 65536, 300, 700, 700, 1, false},
        {"nothing at the read limit", 500, 1000, 100000, {500, 500}, 65536, 0, 1000, 1000, 2, true},
        {"nothing with a read limit of 0", 500, 0, 100000, {}, 65536, 0, 0, 0, 0, true},
        {"kept to the keep limit, all counted", 500, 100000, 100, {60, 60}, 65536, 500, 100, 120, 2, false},
        {"none kept with a keep limit of 0", 500, 100000, 0, {60}, 65536, 500, 0, 60, 1, false},
        {"a read that brought nothing is no read", 500, 100000, 100000, {0}, 65536, 500, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        std::string kept;
        std::size_t bytes = 0;
        int reads = 0;
        Intake intake(kept, bytes, reads, row.chunk, row.read_limit, row.keep_limit);
        for (const std::size_t size : row.reads) intake.took(pattern(size).c_str(), size);
        EXPECT_EQ(intake.next_read(row.room), row.next) << row.why;
        EXPECT_EQ(kept, pattern(row.kept)) << row.why;
        EXPECT_EQ(bytes, row.bytes) << row.why;
        EXPECT_EQ(reads, row.counted) << row.why;
        EXPECT_EQ(intake.at_limit(), row.at_limit) << row.why;
    }
}

// The output as the options ask and standard error whole: each intake
// reads into its own fields.
TEST(Harness, TakesTheOutputAndTheErrorsApart) {
    RunOptions::Output how;
    how.read_chunk = 10;
    how.read_limit = 30;
    how.keep_limit = 5;
    Outcome outcome;
    Intake output = output_intake(how, outcome);
    std::size_t error_bytes = 0;
    int error_reads = 0;
    Intake errors = errors_intake(outcome, error_bytes, error_reads);
    output.took("0123456789", 10);
    errors.took("abc", 3);
    EXPECT_EQ(output.next_read(65536), 10u);
    EXPECT_EQ(errors.next_read(65536), 65536u);
    EXPECT_EQ(outcome.output, "01234");
    EXPECT_EQ(outcome.output_bytes, 10u);
    EXPECT_EQ(outcome.output_reads, 1);
    EXPECT_EQ(outcome.errors, "abc");
    EXPECT_EQ(error_bytes, 3u);
    EXPECT_EQ(error_reads, 1);
}

// ---- What the harness refuses everywhere ------------------------------------

struct Misuse {
    const char* why;
    std::function<void(RunOptions&)> ask;
    std::string input;
    const char* named;  // what the refusal names
};

const Misuse misuses[] = {
    {"a file input without a path", [](RunOptions& o) { o.input.from = From::file; }, "", "Input::path"},
    {"an input path with a pipe", [](RunOptions& o) { o.input.path = "x"; }, "", "Input::path"},
    {"a file output without a path", [](RunOptions& o) { o.output.to = To::file; }, "", "Output::path"},
    {"a read-only output without a path", [](RunOptions& o) { o.output.to = To::read_only_file; }, "", "Output::path"},
    {"an output path with a pipe", [](RunOptions& o) { o.output.path = "x"; }, "", "Output::path"},
    {"input text for a file input",
     [](RunOptions& o) {
         o.input.from = From::file;
         o.input.path = "x";
     },
     "7 4 20", "an input text"},
    {"input text for a closed input", [](RunOptions& o) { o.input.from = From::closed; }, "7 4 20", "an input text"},
    {"a file input held open",
     [](RunOptions& o) {
         o.input.from = From::file;
         o.input.path = "x";
         o.input.held_open = true;
     },
     "", "Input::held_open, split"},
    {"a closed input split",
     [](RunOptions& o) {
         o.input.from = From::closed;
         o.input.split = 1;
     },
     "", "Input::held_open, split"},
    {"a closed input paused",
     [](RunOptions& o) {
         o.input.from = From::closed;
         o.input.pause_ms = 5;
     },
     "", "Input::held_open, split"},
    {"a file input with an empty write",
     [](RunOptions& o) {
         o.input.from = From::file;
         o.input.path = "x";
         o.input.empty_write = true;
     },
     "", "Input::held_open, split"},
    {"a terminal with no keys", [](RunOptions& o) { o.input.from = From::terminal; }, "", "with no keys"},
    {"a terminal's keys split",
     [](RunOptions& o) {
         o.input.from = From::terminal;
         o.input.split = 2;
     },
     "7 4 20\n", "with a terminal"},
    {"a terminal's keys paused",
     [](RunOptions& o) {
         o.input.from = From::terminal;
         o.input.pause_ms = 5;
     },
     "7 4 20\n", "with a terminal"},
    {"a split at the end of the input", [](RunOptions& o) { o.input.split = 6; }, "7 4 20", "not inside the input"},
    {"a split past the end of the input", [](RunOptions& o) { o.input.split = 60; }, "7 4 20", "not inside the input"},
    {"a split with no input", [](RunOptions& o) { o.input.split = 1; }, "", "not inside the input"},
    {"an input pause below 0", [](RunOptions& o) { o.input.pause_ms = -1; }, "7 4 20", "below 0"},
    {"an output pause below 0", [](RunOptions& o) { o.output.pause_ms = -1; }, "7 4 20", "below 0"},
    {"an input pause with no input", [](RunOptions& o) { o.input.pause_ms = 5; }, "", "no input to pause before"},
    {"an empty write without a split", [](RunOptions& o) { o.input.empty_write = true; }, "7 4 20",
     "without a split"},
    {"an empty write into a byte pipe",
     [](RunOptions& o) {
         o.input.split = 2;
         o.input.empty_write = true;
     },
     "7 4 20", "only a message pipe"},
    {"an empty write into a non-blocking pipe",
     [](RunOptions& o) {
         o.input.from = From::nonblocking_pipe;
         o.input.split = 2;
         o.input.empty_write = true;
     },
     "7 4 20", "only a message pipe"},
    {"a split input, with a stopped output socket",
     [](RunOptions& o) {
         o.output.to = To::stopped_socket;
         o.input.split = 2;
     },
     "7 4 20", "with Output::To::stopped_socket"},
    {"a paused input, with a stopped output socket",
     [](RunOptions& o) {
         o.output.to = To::stopped_socket;
         o.input.pause_ms = 5;
     },
     "7 4 20", "with Output::To::stopped_socket"},
    {"a held input, with a stopped output socket",
     [](RunOptions& o) {
         o.output.to = To::stopped_socket;
         o.input.held_open = true;
     },
     "7 4 20", "with Output::To::stopped_socket"},
    {"two stopped sockets",
     [](RunOptions& o) {
         o.output.to = To::stopped_socket;
         o.input.from = From::stopped_socket;
     },
     "7 4 20", "with Output::To::stopped_socket"},
    {"a message buffer, with a byte pipe", [](RunOptions& o) { o.output.message_buffer = 4096; }, "",
     "Output::message_buffer"},
    {"a message server, with a byte pipe", [](RunOptions& o) { o.output.message_server = true; }, "",
     "Output::message_buffer"},
    {"a message buffer, with a non-blocking byte pipe",
     [](RunOptions& o) {
         o.output.to = To::nonblocking_pipe;
         o.output.message_buffer = 4096;
     },
     "", "Output::message_buffer"},
    {"a read limit, with a file output",
     [](RunOptions& o) {
         o.output.to = To::file;
         o.output.path = "x";
         o.output.read_limit = 10;
     },
     "", "an output the test does not read"},
    {"a keep limit, with a closed output",
     [](RunOptions& o) {
         o.output.to = To::closed;
         o.output.keep_limit = 10;
     },
     "", "an output the test does not read"},
    {"a read chunk, with a read-only file",
     [](RunOptions& o) {
         o.output.to = To::read_only_file;
         o.output.path = "x";
         o.output.read_chunk = 10;
     },
     "", "an output the test does not read"},
    {"an output pause, with a file",
     [](RunOptions& o) {
         o.output.to = To::file;
         o.output.path = "x";
         o.output.pause_ms = 10;
     },
     "", "an output the test does not read"},
    {"a read chunk of 0", [](RunOptions& o) { o.output.read_chunk = 0; }, "", "outside 1 byte to 64 KiB"},
    {"a read chunk past 64 KiB", [](RunOptions& o) { o.output.read_chunk = (1 << 16) + 1; }, "",
     "outside 1 byte to 64 KiB"},
    {"an answer time without a terminal", [](RunOptions& o) { o.limits.answer_seconds = 5; }, "",
     "Limits::answer_seconds, without a terminal"},
    {"an answer time below 0",
     [](RunOptions& o) {
         o.input.from = From::terminal;
         o.limits.answer_seconds = -1;
     },
     "7 4 20\n", "Limits::answer_seconds, below 0"},
    {"a time-out of 0", [](RunOptions& o) { o.limits.timeout_seconds = 0; }, "", "Limits::timeout_seconds"},
    {"a file-size limit below -1", [](RunOptions& o) { o.limits.file_size = -2; }, "", "Limits::file_size, below -1"},
    {"a slow start below 0", [](RunOptions& o) { o.faults.slow_start_seconds = -1; }, "", "Faults::slow_start_seconds"},
    {"a close errno below 0", [](RunOptions& o) { o.faults.close_error = -1; }, "", "Faults::close_error, below 0"},
    {"a value for pipe sizes made", [](RunOptions& o) { o.faults.pipe_sizes.value = 5; }, "", "PipeSizes::value"},
    {"a value for fatal pipe sizes", [](RunOptions& o) { o.faults.pipe_sizes = {Kind::fatal, 5}; }, "",
     "PipeSizes::value"},
    {"refused pipe sizes without an errno", [](RunOptions& o) { o.faults.pipe_sizes.kind = Kind::refused; }, "",
     "without an errno"},
    {"a reported pipe size below 0", [](RunOptions& o) { o.faults.pipe_sizes = {Kind::reported, -1}; }, "",
     "Kind::reported, below 0"},
    {"an empty seam", [](RunOptions& o) { o.faults.seam = ""; }, "", "Faults::seam, empty"},
    {"an empty locale", [](RunOptions& o) { o.environment.locale = ""; }, "", "Environment::locale, empty"},
};

void PrintTo(const Misuse& row, std::ostream* os) { *os << row.why; }

class Refusals : public testing::TestWithParam<Misuse> {};

// Options that do not go together, or would not take effect, are refused
// on every harness, before anything starts, each by the rule that names it.
TEST_P(Refusals, NameTheOptionEverywhere) {
    const Misuse& row = GetParam();
    RunOptions options;
    row.ask(options);
    const char* answer = unserved(options, row.input);
    ASSERT_NE(answer, nullptr) << "served";
    EXPECT_NE(std::string(answer).find(row.named), std::string::npos) << answer;
    EXPECT_THROW(run_a(row.input, options), std::invalid_argument);
    EXPECT_THROW(run_probe(row.input, options), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, testing::ValuesIn(misuses),
                         [](const testing::TestParamInfo<Misuse>& row) { return case_name(row.param.why); });

// The other side of each refusal's boundary: these go through the rule
// that would refuse their neighbour (a platform may still not serve them).
TEST(Harness, LetsThroughWhatGoesTogether) {
    const struct {
        const char* why;
        void (*ask)(RunOptions&);
        const char* input;
        const char* not_named;  // the rule that must not refuse it
    } rows[] = {
        {"a split at the first byte", [](RunOptions& o) { o.input.split = 1; }, "7 4 20", "not inside"},
        {"a split at the last byte", [](RunOptions& o) { o.input.split = 5; }, "7 4 20", "not inside"},
        {"a pause before some input", [](RunOptions& o) { o.input.pause_ms = 5; }, "7 4 20", "pause"},
        {"held open with no input", [](RunOptions& o) { o.input.held_open = true; }, "", "held_open"},
        {"a terminal with keys", [](RunOptions& o) { o.input.from = From::terminal; }, "7 4 20\n", "no keys"},
        {"an empty write between pieces of a message pipe",
         [](RunOptions& o) {
             o.input.from = From::message_pipe;
             o.input.split = 2;
             o.input.empty_write = true;
         },
         "7 4 20", "empty_write"},
        {"a message buffer and server with a message pipe",
         [](RunOptions& o) {
             o.output.to = To::nowait_message_pipe;
             o.output.message_buffer = 4096;
             o.output.message_server = true;
         },
         "", "message_buffer"},
        {"read and keep limits and a pause with a pipe",
         [](RunOptions& o) {
             o.output.read_limit = 10;
             o.output.keep_limit = 10;
             o.output.pause_ms = 10;
         },
         "", "does not read"},
        {"a read chunk of 1 byte", [](RunOptions& o) { o.output.read_chunk = 1; }, "", "read_chunk"},
        {"a read chunk of 64 KiB", [](RunOptions& o) { o.output.read_chunk = 1 << 16; }, "", "read_chunk"},
        {"a time-out of 1 second", [](RunOptions& o) { o.limits.timeout_seconds = 1; }, "", "timeout_seconds"},
        {"a file-size limit of 0", [](RunOptions& o) { o.limits.file_size = 0; }, "", "file_size, below"},
        {"a reported pipe size of 0", [](RunOptions& o) { o.faults.pipe_sizes.kind = Kind::reported; }, "", "below 0"},
        {"a refused pipe size with errno 1", [](RunOptions& o) { o.faults.pipe_sizes = {Kind::refused, 1}; }, "",
         "without an errno"},
        {"a split input with a stopped input socket",
         [](RunOptions& o) {
             o.input.from = From::stopped_socket;
             o.input.split = 2;
         },
         "7 4 20", "stopped_socket, with"},
    };
    for (const auto& row : rows) {
        RunOptions options;
        row.ask(options);
        const char* answer = unserved(options, row.input);
        EXPECT_TRUE(answer == nullptr || std::string(answer).find(row.not_named) == std::string::npos) << row.why << ": " << answer;
    }
}

// The harness refuses what it cannot serve before the program starts, and
// a set-up that fails ends the test with what failed, instead of running
// the program on a stream that is not there.
TEST(Harness, RefusesWhatItCannotServeAndReportsAFailedSetUp) {
    EXPECT_EQ(unserved(RunOptions{}), nullptr);
    EXPECT_EQ(unserved(RunOptions{}, "7 4 20"), nullptr);
    const std::string missing = scratch_path("no-such-input");
    RunOptions missing_file;
    missing_file.input.from = From::file;
    missing_file.input.path = missing.c_str();
    EXPECT_THROW(run_a("", missing_file), std::runtime_error);
}

// A run that outlives its time is ended, and says so: the input held open
// without its n keeps the program waiting for it.
TEST(Harness, EndsARunThatOutlivesItsTime) {
    RunOptions options;
    options.input.held_open = true;
    options.limits.timeout_seconds = 2;
    const Outcome outcome = run_a("7 4", options);
    EXPECT_TRUE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_status, -1);
    EXPECT_EQ(outcome.output, "");
}

// A slow start is one: the program is held back (a sleep before exec on
// POSIX, a suspended thread on Windows) and then answers as ever. A lower
// bound only, which a busy machine cannot break.
TEST(Harness, HoldsBackASlowStart) {
    RunOptions options;
    options.faults.slow_start_seconds = 1;
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = run_a("7 4 20\n", options);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the start was not held back";
    EXPECT_TRUE(answered_the_example(outcome));
}

// ---- What the program does while it runs ------------------------------------

// The harness counts the program's read and write calls, all of them: a
// thousand more of each are a thousand more, neither the harness's nor
// lost, so that a program that spins on a call is told from one that waits.
TEST(Harness, CountsTheProgramsReadsAndWrites) {
    const Outcome few = run_probe("x\n"), many = run_probe("writes 1000 reads 1000\n");
    if (!counted_calls_supported()) {
        EXPECT_EQ(few.reads, -1);
        EXPECT_EQ(few.writes, -1);
        GTEST_SKIP() << "no count of a process's calls here (Linux's /proc/PID/io)";
    }
    ASSERT_GE(few.reads, 0) << "no count of the calls";
    ASSERT_GE(few.writes, 0) << "no count of the calls";
    EXPECT_EQ(many.output, std::string(1000, '0'));
    EXPECT_GE(many.writes - few.writes, 1000);
    EXPECT_LE(many.writes - few.writes, 1000 + 16);
    EXPECT_GE(many.reads - few.reads, 1000);
    EXPECT_LE(many.reads - few.reads, 1000 + 16);
}

#ifdef _WIN32
// The launcher's words and the program's path reach the program as they
// are: each word quoted as the C runtime reads a command line, read back
// by Windows' own parser. A path with a blank is a user's build folder.
TEST(Harness, QuotesEachWordAsWindowsReadsIt) {
    const std::string words[] = {"a.exe",          "",         "C:\\a build\\a.exe", "a folder\\", "ends in two\\\\",
                                 "say \"hi\"",     "a\\\"b",   "\\\\server\\share\\a.exe", "a\ttab",   "\\\\\""};
    for (const std::string& word : words) {
        const std::string line = "a_tests.exe " + quoted(word);
        const std::wstring wide_line(line.begin(), line.end());  // ASCII
        int count = 0;
        LPWSTR* const arguments = ::CommandLineToArgvW(wide_line.c_str(), &count);
        ASSERT_NE(arguments, nullptr) << line;
        const std::wstring wide_back = count == 2 ? arguments[1] : L"";
        ::LocalFree(arguments);
        ASSERT_EQ(count, 2) << line;
        EXPECT_EQ(std::string(wide_back.begin(), wide_back.end()), word) << line;
    }
}
#endif
}  // namespace
