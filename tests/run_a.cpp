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
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "target.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// pipe2 is not everywhere (macOS); the tests start no threads, so setting
// the flag afterwards leaks nothing into a child.
void keep_from_child(int end) { check(::fcntl(end, F_SETFD, FD_CLOEXEC) == 0, "fcntl"); }

void make_pipe(int ends[2]) {
    check(::pipe(ends) == 0, "pipe");
    for (int i = 0; i < 2; ++i) keep_from_child(ends[i]);
}

// A pipe that keeps the boundaries of writes.
void make_record_pipe(int ends[2]) {
    check(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0, "socketpair");
    for (int i = 0; i < 2; ++i) keep_from_child(ends[i]);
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
    if (options.file_size_limit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                              static_cast<rlim_t>(options.file_size_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (options.input_closed) {
        ::close(STDIN_FILENO);
    } else {
        ::dup2(input, STDIN_FILENO);
    }
    if (options.output_closed) {
        ::close(STDOUT_FILENO);
    } else if (options.output_path != nullptr) {
        const int file = ::open(options.output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

std::string scratch_path(const std::string& name) {
    return testing::TempDir() + "a-" + name + "-" + std::to_string(::getpid());
}

bool records_supported() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return false;
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
}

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
    using Clock = std::chrono::steady_clock;
    // A program that stops reading its input early must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input_pipe[2], output_pipe[2], error_pipe[2];
    make_pipe(input_pipe);
    make_pipe(output_pipe);
    if (options.errors_as_records) {
        make_record_pipe(error_pipe);
    } else {
        make_pipe(error_pipe);
    }
    if (options.input_nonblocking) check(::fcntl(input_pipe[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    if (options.output_nonblocking) check(::fcntl(output_pipe[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    int input_file = -1;
    if (options.input_path != nullptr) {
        input_file = ::open(options.input_path, O_RDONLY);
        check(input_file >= 0, options.input_path);
        keep_from_child(input_file);
    }
    const std::vector<char*> command = command_line();
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        start_program(options, command.data(), input_file >= 0 ? input_file : input_pipe[0], output_pipe[1],
                      error_pipe[1]);
    }
    ::close(input_pipe[0]);
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);

    Outcome outcome;
    int to_child = input_pipe[1], from_output = output_pipe[0], from_errors = error_pipe[0];
    std::size_t input_sent = 0;
    if (input.empty() || input_file >= 0) {
        ::close(to_child);
        to_child = -1;
    }
    const auto pause = std::chrono::milliseconds(options.input_pause_ms);
    auto next_piece = Clock::now() + pause;
    const auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
    char chunk[1 << 16];
    while (to_child >= 0 || from_output >= 0 || from_errors >= 0) {
        const auto now = Clock::now();
        if (now >= deadline) {
            outcome.timed_out = true;
            ::kill(child, SIGKILL);
            break;
        }
        const bool sending = to_child >= 0 && now >= next_piece;
        const auto wake = to_child >= 0 && !sending && next_piece < deadline ? next_piece : deadline;
        pollfd watched[3] = {{sending ? to_child : -1, POLLOUT, 0}, {from_output, POLLIN, 0}, {from_errors, POLLIN, 0}};
        const int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
        if (::poll(watched, 3, wait_ms) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        if (sending && watched[0].revents != 0) {
            const bool split = options.input_split > input_sent && options.input_split < input.size();
            const std::size_t piece_end = split ? options.input_split : input.size();
            const ssize_t sent = ::write(to_child, input.data() + input_sent, piece_end - input_sent);
            if (sent > 0) input_sent += static_cast<std::size_t>(sent);
            if (sent < 0 || input_sent == input.size()) {
                ::close(to_child);
                to_child = -1;
            } else if (input_sent == piece_end) {
                next_piece = Clock::now() + pause;
            }
        }
        if (from_output >= 0 && watched[1].revents != 0) {
            std::size_t wanted = options.read_chunk < sizeof chunk ? options.read_chunk : sizeof chunk;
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
            const ssize_t got = ::read(from_errors, chunk, sizeof chunk);  // one record each, if records
            if (got > 0) {
                outcome.errors.append(chunk, static_cast<std::size_t>(got));
                ++outcome.error_writes;
            } else {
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
    if (input_file >= 0) {
        outcome.input_offset = ::lseek(input_file, 0, SEEK_CUR);
        ::close(input_file);
    }
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
#ifdef __APPLE__
    outcome.peak_kib = usage.ru_maxrss / 1024;  // bytes there, KiB elsewhere
#else
    outcome.peak_kib = usage.ru_maxrss;
#endif
    return outcome;
}
