// What the harness shares between platforms: what each can serve, the
// texts as the target writes them, and the rules of a run that are the
// same on both (harness.h). How a program is started and its streams
// served is each platform's own: run_a_posix.cpp, run_a_windows.cpp.
#include "run_a.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "target.h"

bool target_is_windows() { return target::windows; }

#ifdef _WIN32
bool harness_is_windows() { return true; }
#else
bool harness_is_windows() { return false; }
#endif

bool target_is_emulated() { return target::launcher[0] != nullptr; }

std::string error_text(int error) {
    if (!target::windows) return std::strerror(error);
    switch (error) {
        case ENOSPC:
            return "No space left on device";
        case EBADF:
            return "Bad file descriptor";
        case EACCES:
            return "Permission denied";
        default:
            throw std::logic_error("a.exe has no POSIX words for error " + std::to_string(error));
    }
}

std::string target_text(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (target::windows && c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

std::string scratch_path(const std::string& name) { return testing::TempDir() + "a-" + name + "-" + process_id(); }

std::string take_seam_lines(Outcome& outcome) {
    static const std::string mark = "a_seams: ";
    std::string seams, rest;
    std::size_t start = 0;
    while (start < outcome.errors.size()) {
        std::size_t end = outcome.errors.find('\n', start);
        end = end == std::string::npos ? outcome.errors.size() : end + 1;
        (outcome.errors.compare(start, mark.size(), mark) == 0 ? seams : rest) += outcome.errors.substr(start, end - start);
        start = end;
    }
    outcome.errors = rest;
    return seams;
}

namespace {

// What each harness can serve, and why not; a field not set is not served.
struct Support {
    bool nonblocking_input = false, nonblocking_output = false;
    bool terminal = false, console = false;
    bool interrupt = false, close_error = false, pipe_sizes = false, file_size_limit = false;
    bool named_pipes = false;
    bool locale = false, sigpipe = false;
    bool counted_calls = false;  // Outcome::reads and writes
};

// The Windows tests, starting a.exe themselves: PIPE_NOWAIT pipes and
// named pipes, but no console to type into from here, nothing of POSIX's
// to make fail, no signals, and no language to set: Wine takes a
// program's from its Unix environment, which a Windows parent does not set.
constexpr Support windows_harness = [] {
    Support can;
    can.nonblocking_input = true;
    can.nonblocking_output = true;
    can.named_pipes = true;
    return can;
}();
// POSIX tests starting a.exe under Wine, which reads and writes its Unix
// descriptors in its own way: a Windows program sees no non-blocking pipe
// or terminal through them, but Wine gives it a console on a raw
// pseudo-terminal. Wine's a.exe writes to a Unix pipe too, but Windows has
// no pipe sizes to change. Linux would count the calls of Wine's whole
// process, whose own reads while a.exe waits grow with the machine's load
// (109 in one wait of three seconds), so no count is a.exe's.
constexpr Support wine_harness = [] {
    Support can;
    can.console = true;
    can.file_size_limit = true;
    can.locale = true;
    can.sigpipe = true;
    return can;
}();
// POSIX tests starting a POSIX program: the stopped sockets, the failed
// close, the pipe sizes and the count of calls are Linux's (its EINTR, a
// seccomp filter, its fcntl, its /proc). A record longer than the read is cut short on a POSIX socket,
// and an empty one reads as the end: no input of records can be read whole.
constexpr Support posix_harness = [] {
    Support can;
    can.nonblocking_input = true;
    can.nonblocking_output = true;
    can.terminal = true;
    can.file_size_limit = true;
    can.locale = true;
    can.sigpipe = true;
#ifdef __linux__
    can.interrupt = true;
    can.close_error = true;
    can.pipe_sizes = true;
    can.counted_calls = true;
#endif
    return can;
}();

const Support& support() {
    if (harness_is_windows()) return windows_harness;
    return target::windows ? wine_harness : posix_harness;
}

}  // namespace

bool nonblocking_input_supported() { return support().nonblocking_input; }
bool nonblocking_output_supported() { return support().nonblocking_output; }
bool terminal_supported() { return support().terminal; }
bool console_supported() { return support().console; }
bool interrupt_supported() { return support().interrupt; }
bool close_error_supported() { return support().close_error; }
bool pipe_sizes_supported() { return support().pipe_sizes; }
bool named_pipes_supported() { return support().named_pipes; }
bool locale_supported() { return support().locale; }
bool sigpipe_supported() { return support().sigpipe; }
bool counted_calls_supported() { return support().counted_calls; }
bool seams_supported() { return *target::seams_program != '\0'; }

const char* unserved(const RunOptions& options, const std::string& input) {
    using From = RunOptions::Input::From;
    using To = RunOptions::Output::To;
    using Kind = RunOptions::Faults::PipeSizes::Kind;
    const Support& can = support();
    const RunOptions::Input& in = options.input;
    const RunOptions::Output& out = options.output;
    const RunOptions::Output usual;
    const From from = in.from;
    const To to = out.to;
    const Kind kind = options.faults.pipe_sizes.kind;
    const bool sent = from != From::file && from != From::closed;  // by the test
    const bool read = to != To::file && to != To::read_only_file && to != To::closed;  // by the test
    // Options that go together, or would not take effect.
    if ((from == From::file) != (in.path != nullptr)) return "Input::path, which goes with From::file alone";
    if ((to == To::file || to == To::read_only_file) != (out.path != nullptr)) {
        return "Output::path, which goes with To::file and To::read_only_file alone";
    }
    if (!sent && !input.empty()) return "an input text, with a file or a closed input, which the test does not send";
    if (!sent && (in.held_open || in.split != 0 || in.pause_ms != 0 || in.empty_write)) {
        return "Input::held_open, split, pause_ms or empty_write, with a file or a closed input";
    }
    if (from == From::terminal && input.empty()) return "Input::From::terminal, with no keys to type";
    if (from == From::terminal && (in.split != 0 || in.pause_ms != 0)) {
        return "Input::split or pause_ms with a terminal, where the keys are typed before the start";
    }
    if (in.split != 0 && in.split >= input.size()) return "Input::split, not inside the input";
    if (in.pause_ms < 0 || out.pause_ms < 0) return "Input::pause_ms or Output::pause_ms, below 0";
    if (in.pause_ms != 0 && input.empty()) return "Input::pause_ms, with no input to pause before";
    if (in.empty_write && in.split == 0) return "Input::empty_write, without a split for it to go before";
    if (in.empty_write && from != From::message_pipe) return "Input::empty_write, which only a message pipe passes on";
    if (to == To::stopped_socket && (in.split != 0 || in.pause_ms != 0 || in.held_open || from == From::stopped_socket)) {
        return "Input::split, pause_ms, held_open or From::stopped_socket, with Output::To::stopped_socket, before "
               "which the input goes whole";
    }
    if (to != To::nowait_message_pipe && (out.message_buffer != 0 || out.message_server)) {
        return "Output::message_buffer or message_server, which go with To::nowait_message_pipe alone";
    }
    if (!read && (out.pause_ms != 0 || out.read_chunk != usual.read_chunk || out.read_limit != usual.read_limit ||
                  out.keep_limit != usual.keep_limit)) {
        return "Output::pause_ms, read_chunk, read_limit or keep_limit, with an output the test does not read";
    }
    if (out.read_chunk == 0 || out.read_chunk > usual.read_chunk) return "Output::read_chunk, outside 1 byte to 64 KiB";
    if (options.limits.answer_seconds != 0 && from != From::terminal) return "Limits::answer_seconds, without a terminal";
    if (options.limits.answer_seconds < 0) return "Limits::answer_seconds, below 0";
    if (options.limits.timeout_seconds <= 0) return "Limits::timeout_seconds, not above 0";
    if (options.limits.file_size < -1) return "Limits::file_size, below -1 (no limit)";
    if (options.faults.slow_start_seconds < 0) return "Faults::slow_start_seconds, below 0";
    if (options.faults.close_error < 0) return "Faults::close_error, below 0";
    if ((kind == Kind::made || kind == Kind::fatal) && options.faults.pipe_sizes.value != 0) {
        return "PipeSizes::value, which goes with Kind::reported and Kind::refused alone";
    }
    if (kind == Kind::refused && options.faults.pipe_sizes.value <= 0) return "PipeSizes::Kind::refused, without an errno";
    if (kind == Kind::reported && options.faults.pipe_sizes.value < 0) return "PipeSizes::Kind::reported, below 0";
    if (options.faults.seam != nullptr && *options.faults.seam == '\0') return "Faults::seam, empty";
    if (options.environment.locale != nullptr && *options.environment.locale == '\0') return "Environment::locale, empty";
    // What this platform's harness serves.
    if (from == From::nonblocking_pipe && !can.nonblocking_input) return "Input::From::nonblocking_pipe";
    if (from == From::terminal && !can.terminal && !can.console) return "Input::From::terminal";
    if ((from == From::message_pipe || from == From::server_pipe) && !can.named_pipes) return "a named pipe for the input";
    if (from == From::stopped_socket && !can.interrupt) return "Input::From::stopped_socket";
    if (to == To::nonblocking_pipe && !can.nonblocking_output) return "Output::To::nonblocking_pipe";
    if ((to == To::server_pipe || to == To::nowait_message_pipe) && !can.named_pipes) return "a named pipe for the output";
    if (to == To::stopped_socket && !can.interrupt) return "Output::To::stopped_socket";
    if (out.errors_as_records && !records_supported()) return "Output::errors_as_records";
    if (options.faults.close_error != 0 && !can.close_error) return "Faults::close_error";
    if (kind != Kind::made && !can.pipe_sizes) return "Faults::pipe_sizes";
    if (kind == Kind::reported && !strace_supported()) return "PipeSizes::Kind::reported, without strace";
    if (options.faults.seam != nullptr && !seams_supported()) return "Faults::seam, without a_seams";
    if (options.environment.locale != nullptr && !can.locale) return "Environment::locale";
    if (options.environment.ignore_sigpipe && !can.sigpipe) return "Environment::ignore_sigpipe, without signals";
    if (options.limits.file_size >= 0 && !can.file_size_limit) return "Limits::file_size";
    return nullptr;
}

namespace {

void refuse_unserved(const RunOptions& options, const std::string& input) {
    if (const char* option = unserved(options, input)) {
        throw std::invalid_argument(std::string("the harness cannot serve ") + option);
    }
}

}  // namespace

Outcome run_a(const std::string& input, const RunOptions& options) {
    refuse_unserved(options, input);
    return run_program({options.faults.seam != nullptr ? target::seams_program : target::program, true}, input, options);
}

Outcome run_probe(const std::string& input, const RunOptions& options) {
    refuse_unserved(options, input);
    return run_program({probe::program, false}, input, options);
}

// ---- The rules both platforms follow ----------------------------------------

std::vector<Piece> input_pieces(const std::string& input, const RunOptions::Input& how) {
    if (input.empty()) return {};
    if (how.split == 0 || how.split >= input.size()) return {{0, input.size(), how.pause_ms, false}};
    return {{0, how.split, how.pause_ms, false}, {how.split, input.size(), how.pause_ms, how.empty_write}};
}

Intake::Intake(std::string& kept, std::size_t& bytes, int& reads, std::size_t chunk, std::size_t read_limit,
               std::size_t keep_limit)
    : kept_(kept), bytes_(bytes), reads_(reads), chunk_(chunk), read_limit_(read_limit), keep_limit_(keep_limit) {}

std::size_t Intake::next_read(std::size_t room) const {
    std::size_t wanted = chunk_ < room ? chunk_ : room;
    if (read_limit_ - bytes_ < wanted) wanted = read_limit_ - bytes_;
    return wanted;
}

void Intake::took(const char* data, std::size_t size) {
    const std::size_t room = keep_limit_ > kept_.size() ? keep_limit_ - kept_.size() : 0;
    kept_.append(data, size < room ? size : room);
    bytes_ += size;
    if (size > 0) ++reads_;
}

Intake output_intake(const RunOptions::Output& how, Outcome& outcome) {
    return {outcome.output, outcome.output_bytes, outcome.output_reads, how.read_chunk, how.read_limit, how.keep_limit};
}

Intake errors_intake(Outcome& outcome, std::size_t& bytes, int& reads) {
    constexpr std::size_t all = static_cast<std::size_t>(-1);
    return {outcome.errors, bytes, reads, all, all, all};
}

void record_ending(const Ending& ending, Outcome& outcome) {
    outcome.exit_status = -1;
    outcome.signal = 0;
    if (!outcome.timed_out && !outcome.unanswered) (ending.signalled ? outcome.signal : outcome.exit_status) = ending.value;
#ifdef SIGPIPE
    outcome.ended_by_sigpipe = outcome.signal == SIGPIPE;
#else
    outcome.ended_by_sigpipe = false;
#endif
}
