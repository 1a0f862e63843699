#include "run_a.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "target.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// pipe2 is not everywhere (macOS); the tests start no threads, so setting
// the flag afterwards leaks nothing into a child.
void make_pipe(int ends[2]) {
    check(::pipe(ends) == 0, "pipe");
    for (int i = 0; i < 2; ++i) check(::fcntl(ends[i], F_SETFD, FD_CLOEXEC) == 0, "fcntl");
}

// The launcher's words, then the program.
std::vector<char*> command_line() {
    std::vector<char*> words;
    for (const char* const* word = target::launcher; *word != nullptr; ++word) words.push_back(const_cast<char*>(*word));
    words.push_back(const_cast<char*>(target::program));
    words.push_back(nullptr);
    return words;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void start_program(const RunOptions& options, char* const* command, int input, int output, int errors) {
    std::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::dup2(input, STDIN_FILENO);
    if (options.output_closed) {
        ::close(STDOUT_FILENO);
    } else if (options.output_path != nullptr) {
        const int file = ::open(options.output_path, O_WRONLY);
        if (file < 0) ::_exit(126);
        ::dup2(file, STDOUT_FILENO);
    } else {
        ::dup2(output, STDOUT_FILENO);
    }
    ::dup2(errors, STDERR_FILENO);
    ::execvp(command[0], command);
    ::_exit(127);
}

}  // namespace

bool target_is_windows() { return target::windows; }

bool target_is_emulated() { return target::launcher[0] != nullptr; }

std::string target_text(const std::string& text) {
    if (!target::windows) return text;
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

Outcome run_a(const std::string& input, const RunOptions& options) {
    // A program that stops reading its input early must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input_pipe[2], output_pipe[2], error_pipe[2];
    make_pipe(input_pipe);
    make_pipe(output_pipe);
    make_pipe(error_pipe);
    if (options.output_nonblocking) check(::fcntl(output_pipe[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    const std::vector<char*> command = command_line();
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) start_program(options, command.data(), input_pipe[0], output_pipe[1], error_pipe[1]);
    ::close(input_pipe[0]);
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);

    Outcome outcome;
    int to_child = input_pipe[1], from_output = output_pipe[0], from_errors = error_pipe[0];
    std::size_t input_sent = 0;
    if (input.empty()) {
        ::close(to_child);
        to_child = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    char chunk[1 << 16];
    while (to_child >= 0 || from_output >= 0 || from_errors >= 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            outcome.timed_out = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd watched[3] = {{to_child, POLLOUT, 0}, {from_output, POLLIN, 0}, {from_errors, POLLIN, 0}};
        const int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
        if (::poll(watched, 3, wait_ms) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        if (to_child >= 0 && watched[0].revents != 0) {
            const ssize_t sent = ::write(to_child, input.data() + input_sent, input.size() - input_sent);
            if (sent > 0) input_sent += static_cast<std::size_t>(sent);
            if (sent < 0 || input_sent == input.size()) {
                ::close(to_child);
                to_child = -1;
            }
        }
        if (from_output >= 0 && watched[1].revents != 0) {
            std::size_t wanted = sizeof chunk;
            if (options.read_limit - outcome.output_bytes < wanted) wanted = options.read_limit - outcome.output_bytes;
            const ssize_t got = ::read(from_output, chunk, wanted);
            if (got > 0) {
                const auto size = static_cast<std::size_t>(got);
                const std::size_t room = options.keep_limit - outcome.output.size();
                outcome.output.append(chunk, size < room ? size : room);
                outcome.output_bytes += size;
            }
            if (got <= 0 || outcome.output_bytes == options.read_limit) {
                ::close(from_output);
                from_output = -1;
            }
        }
        if (from_errors >= 0 && watched[2].revents != 0) {
            const ssize_t got = ::read(from_errors, chunk, sizeof chunk);
            if (got > 0) outcome.errors.append(chunk, static_cast<std::size_t>(got));
            if (got <= 0) {
                ::close(from_errors);
                from_errors = -1;
            }
        }
    }
    for (int end : {to_child, from_output, from_errors}) {
        if (end >= 0) ::close(end);
    }

    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        waited = ::wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    check(waited == child, "wait4");
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
#ifdef __APPLE__
    outcome.peak_kib = usage.ru_maxrss / 1024;  // bytes there, KiB elsewhere
#else
    outcome.peak_kib = usage.ru_maxrss;
#endif
    return outcome;
}
