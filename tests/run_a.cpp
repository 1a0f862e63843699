// What the harness shares between platforms: what each can serve, and the
// texts as the target writes them. How a program is started and its
// streams served is each platform's own: run_a_posix.cpp, run_a_windows.cpp.
#include "run_a.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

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

// What each harness can serve, and why not.
struct Support {
    bool nonblocking_input, nonblocking_output;
    bool terminal, console;
    bool interrupt, close_error, pipe_sizes, file_size_limit;
    bool named_pipes;
    bool locale;
};

// The Windows tests, starting a.exe themselves: PIPE_NOWAIT pipes and
// named pipes, but no console to type into from here, nothing of POSIX's
// to make fail, and no language to set: Wine takes a program's from its
// Unix environment, which a Windows parent does not set.
constexpr Support windows_harness = {true, true, false, false, false, false, false, false, true, false};
// POSIX tests starting a.exe under Wine, which reads and writes its Unix
// descriptors in its own way: a Windows program sees no non-blocking pipe
// or terminal through them, but Wine gives it a console on a raw
// pseudo-terminal. Wine's a.exe writes to a Unix pipe too, but Windows has
// no pipe sizes to change.
constexpr Support wine_harness = {false, false, false, true, false, false, false, true, false, true};
// POSIX tests starting a POSIX program: the stopped sockets, the failed
// close and the pipe sizes are Linux's (its EINTR, a seccomp filter, its
// fcntl). A record longer than the read is cut short on a POSIX socket,
// and an empty one reads as the end: no input of records can be read whole.
#ifdef __linux__
constexpr Support posix_harness = {true, true, true, false, true, true, true, true, false, true};
#else
constexpr Support posix_harness = {true, true, true, false, false, false, false, true, false, true};
#endif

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
bool seams_supported() { return *target::seams_program != '\0'; }

const char* unserved(const RunOptions& options) {
    using From = RunOptions::Input::From;
    using To = RunOptions::Output::To;
    using Kind = RunOptions::Faults::PipeSizes::Kind;
    const Support& can = support();
    const From from = options.input.from;
    const To to = options.output.to;
    if ((from == From::file) != (options.input.path != nullptr)) return "Input::path, which goes with From::file alone";
    if ((to == To::file || to == To::read_only_file) != (options.output.path != nullptr)) {
        return "Output::path, which goes with To::file and To::read_only_file alone";
    }
    if (options.limits.answer_seconds != 0 && from != From::terminal) return "Limits::answer_seconds, without a terminal";
    if (from == From::terminal && (options.input.split != 0 || options.input.pause_ms != 0)) {
        return "Input::split or pause_ms with a terminal, where the keys are typed before the start";
    }
    if (from == From::nonblocking_pipe && !can.nonblocking_input) return "Input::From::nonblocking_pipe";
    if (from == From::terminal && !can.terminal && !can.console) return "Input::From::terminal";
    if ((from == From::message_pipe || from == From::server_pipe) && !can.named_pipes) return "a named pipe for the input";
    if (from == From::stopped_socket && !can.interrupt) return "Input::From::stopped_socket";
    if (to == To::nonblocking_pipe && !can.nonblocking_output) return "Output::To::nonblocking_pipe";
    if ((to == To::server_pipe || to == To::nowait_message_pipe) && !can.named_pipes) return "a named pipe for the output";
    if (to == To::stopped_socket && !can.interrupt) return "Output::To::stopped_socket";
    if (options.output.errors_as_records && !records_supported()) return "Output::errors_as_records";
    if (options.faults.close_error != 0 && !can.close_error) return "Faults::close_error";
    if (options.faults.pipe_sizes.kind != Kind::made && !can.pipe_sizes) return "Faults::pipe_sizes";
    if (options.faults.pipe_sizes.kind == Kind::reported && !strace_supported()) return "PipeSizes::Kind::reported, without strace";
    if (options.faults.seam != nullptr && !seams_supported()) return "Faults::seam, without a_seams";
    if (options.environment.locale != nullptr && !can.locale) return "Environment::locale";
    if (options.limits.file_size >= 0 && !can.file_size_limit) return "Limits::file_size";
    return nullptr;
}

void refuse_unserved(const RunOptions& options) {
    if (const char* option = unserved(options)) throw std::invalid_argument(std::string("the harness cannot serve ") + option);
}
