// The harness on POSIX: the program's ends made for the options, the
// program started on them, its streams served, its status collected.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include "harness.h"
#include "run_a.h"
#include "target.h"

// POSIX declares it for the program to define; macOS's headers do not.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using From = RunOptions::Input::From;
using To = RunOptions::Output::To;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void close_end(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
}

// ---- The ends ---------------------------------------------------------------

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

// A socket pair whose end `timed` has a receive or send timeout, so that
// Linux fails a call blocked on it with EINTR when the process is stopped
// and continued. The timeout itself is never reached.
void make_timed_socket(int ends[2], int timed, int option) {
    check(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0, "socketpair");
    for (int i = 0; i < 2; ++i) keep_from_child(ends[i]);
    const timeval timeout = {3600, 0};
    check(::setsockopt(ends[timed], SOL_SOCKET, option, &timeout, sizeof timeout) == 0, "setsockopt");
}

// Fills the socket from the program's end, so that the program's first
// write blocks with nothing sent: stopped and continued, it can then only
// fail with EINTR, never return a short count. Returns the bytes written,
// which the reader skips.
std::size_t fill_from_program_end(int end) {
    const int flags = ::fcntl(end, F_GETFL);
    check(flags >= 0 && ::fcntl(end, F_SETFL, flags | O_NONBLOCK) == 0, "fcntl");
    static const char filler[4096] = {};
    std::size_t filled = 0;
    for (;;) {
        const ssize_t written = ::write(end, filler, sizeof filler);
        if (written <= 0) {
            check(written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK), "write");
            break;
        }
        filled += static_cast<std::size_t>(written);
    }
    check(::fcntl(end, F_SETFL, flags) == 0, "fcntl");
    return filled;
}

// A pseudo-terminal: the end the program reads, and the test's. For a
// Windows program it is raw: Wine's console edits the line itself.
void make_terminal(int ends[2]) {
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    check(controller >= 0, "posix_openpt");
    check(::grantpt(controller) == 0 && ::unlockpt(controller) == 0, "grantpt");
    const char* name = ::ptsname(controller);
    check(name != nullptr, "ptsname");
    const int terminal = ::open(name, O_RDWR | O_NOCTTY);
    check(terminal >= 0, name);
    ends[0] = terminal;
    ends[1] = controller;
    for (int i = 0; i < 2; ++i) keep_from_child(ends[i]);
    if (target::windows) {
        termios mode{};
        check(::tcgetattr(terminal, &mode) == 0, "tcgetattr");
        ::cfmakeraw(&mode);
        check(::tcsetattr(terminal, TCSANOW, &mode) == 0, "tcsetattr");
    }
}

// The three streams: [0] the program's end of each, [1] the test's (for
// the input, the end it writes).
struct Ends {
    int input[2] = {-1, -1}, output[2] = {-1, -1}, errors[2] = {-1, -1};
    int input_file = -1;  // From::file: the test keeps a copy, to tell the offset
    int terminal = -1;    // From::terminal: a copy of the program's end, to ask what is unread
    std::size_t filler = 0;  // To::stopped_socket: bytes put in before the start, skipped by the reader
};

Ends make_ends(const RunOptions& options) {
    Ends ends;
    switch (options.input.from) {
        case From::terminal:
            make_terminal(ends.input);
            ends.terminal = ::dup(ends.input[0]);
            check(ends.terminal >= 0, "dup");
            keep_from_child(ends.terminal);
            break;
        case From::stopped_socket:
            make_timed_socket(ends.input, 0, SO_RCVTIMEO);
            break;
        case From::file:
            ends.input_file = ::open(options.input.path, O_RDONLY);
            check(ends.input_file >= 0, options.input.path);
            keep_from_child(ends.input_file);
            break;
        default:
            make_pipe(ends.input);
    }
    if (options.input.from == From::nonblocking_pipe) check(::fcntl(ends.input[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    if (options.output.to == To::stopped_socket) {
        // The program's end is [1] of the pair, the reader's [0].
        int pair[2];
        make_timed_socket(pair, 1, SO_SNDTIMEO);
        ends.filler = fill_from_program_end(pair[1]);
        ends.output[0] = pair[1];
        ends.output[1] = pair[0];
    } else {
        int pipe[2];
        make_pipe(pipe);
        ends.output[0] = pipe[1];
        ends.output[1] = pipe[0];
    }
    if (options.output.to == To::nonblocking_pipe) check(::fcntl(ends.output[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    int errors[2];
    if (options.output.errors_as_records) {
        make_record_pipe(errors);
    } else {
        make_pipe(errors);
    }
    ends.errors[0] = errors[1];
    ends.errors[1] = errors[0];
    if (options.output.read_limit == 0) close_end(ends.output[1]);  // gone before the program starts
    return ends;
}

// ---- The program's start ----------------------------------------------------

#ifdef __linux__
// A seccomp filter: each rule answers one call whose argument (0 or 1) is
// the given value with the given action; every other call is allowed.
struct CallRule {
    long number;
    unsigned argument;
    unsigned value;
    unsigned action;
};

std::vector<sock_filter> call_filter(const std::vector<CallRule>& rules) {
    std::vector<sock_filter> code;
    for (const CallRule& rule : rules) {
        // The arguments are ints: the low half of each.
        const unsigned argument = static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * rule.argument +
                                                        (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0));
        // On a mismatch, on to the next rule's first instruction.
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(rule.number), 0, 3));
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, rule.value, 0, 1));
        code.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return code;
}

unsigned fails_with(int error) { return SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA); }

// The rules for the faults that fail or forbid calls.
std::vector<CallRule> call_rules(const RunOptions::Faults& faults) {
    using Kind = RunOptions::Faults::PipeSizes::Kind;
    std::vector<CallRule> rules;
    if (faults.close_error != 0) rules.push_back({SYS_close, 0, STDOUT_FILENO, fails_with(faults.close_error)});
    std::vector<long> fcntl_calls = {SYS_fcntl};
#ifdef SYS_fcntl64
    fcntl_calls.push_back(SYS_fcntl64);
#endif
    for (long call : fcntl_calls) {
        if (faults.pipe_sizes.kind == Kind::fatal) {
            rules.push_back({call, 1, F_GETPIPE_SZ, SECCOMP_RET_KILL_PROCESS});
            rules.push_back({call, 1, F_SETPIPE_SZ, SECCOMP_RET_KILL_PROCESS});
        } else if (faults.pipe_sizes.kind == Kind::refused) {
            rules.push_back({call, 1, F_SETPIPE_SZ, fails_with(faults.pipe_sizes.value)});
        }
    }
    return rules;
}

// The filter for the faults, made before the fork, installed in the child.
class CallFilter {
public:
    explicit CallFilter(const RunOptions::Faults& faults) {
        const std::vector<CallRule> rules = call_rules(faults);
        if (!rules.empty()) code_ = call_filter(rules);
    }
    // In the child: only async-signal-safe calls here.
    bool install() const {
        if (code_.empty()) return true;  // no fault to serve
        const sock_fprog program = {static_cast<unsigned short>(code_.size()), const_cast<sock_filter*>(code_.data())};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
    }

private:
    std::vector<sock_filter> code_;
};
#endif

// strace's words, where a call is to be answered by it, then the
// launcher's, if the program goes through it, then the program; `storage`
// holds what is made here.
std::vector<char*> command_line(const Program& program, const RunOptions& options, std::vector<std::string>& storage) {
    std::vector<char*> words;
    if (options.faults.pipe_sizes.kind == RunOptions::Faults::PipeSizes::Kind::reported) {
        storage = {"strace", "-o", "/dev/null", "-e", "trace=fcntl", "-e",
                   "inject=fcntl:retval=" + std::to_string(options.faults.pipe_sizes.value) + ":when=1"};
        for (std::string& word : storage) words.push_back(&word[0]);
    }
    for (const char* const* word = target::launcher; program.launched && *word != nullptr; ++word) {
        words.push_back(const_cast<char*>(*word));
    }
    words.push_back(const_cast<char*>(program.path));
    words.push_back(nullptr);
    return words;
}

// This process's environment with LANG, and nothing that overrides it, set
// to `lang`, and with `seam` set, if not nullptr; the strings live in
// `storage`.
std::vector<char*> child_environment(const char* lang, const char* seam, std::vector<std::string>& storage) {
    for (char* const* entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (lang != nullptr &&
            (text.rfind("LANG=", 0) == 0 || text.rfind("LC_ALL=", 0) == 0 || text.rfind("LC_MESSAGES=", 0) == 0)) {
            continue;
        }
        storage.push_back(text);
    }
    if (lang != nullptr) storage.push_back(std::string("LANG=") + lang);
    if (seam != nullptr) storage.push_back(std::string(seam) + "=1");
    std::vector<char*> pointers;
    for (std::string& text : storage) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program on its ends, which are then closed here.
pid_t start(const Program& program, const RunOptions& options, Ends& ends) {
    std::vector<std::string> command_storage, environment_storage;
    const std::vector<char*> command = command_line(program, options, command_storage);
    std::vector<char*> environment = child_environment(options.environment.locale, options.faults.seam, environment_storage);
#ifdef __linux__
    const CallFilter filter(options.faults);
#endif
    const int input = ends.input_file >= 0 ? ends.input_file : ends.input[0];
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        std::signal(SIGPIPE, options.environment.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (options.limits.file_size >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {static_cast<rlim_t>(options.limits.file_size), static_cast<rlim_t>(options.limits.file_size)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        if (options.input.from == From::closed) {
            ::close(STDIN_FILENO);
        } else {
            ::dup2(input, STDIN_FILENO);
        }
        if (options.output.to == To::closed) {
            ::close(STDOUT_FILENO);
        } else if (options.output.path != nullptr) {
            const int file = options.output.to == To::read_only_file
                                 ? ::open(options.output.path, O_RDONLY | O_CREAT, 0644)
                                 : ::open(options.output.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0) ::_exit(126);
            ::dup2(file, STDOUT_FILENO);
        } else {
            ::dup2(ends.output[0], STDOUT_FILENO);
        }
        ::dup2(ends.errors[0], STDERR_FILENO);
#ifdef __linux__
        if (!filter.install()) ::_exit(126);
#endif
        if (options.faults.slow_start_seconds > 0) ::sleep(static_cast<unsigned>(options.faults.slow_start_seconds));
        environ = environment.data();
        ::execvp(command[0], command.data());
        ::_exit(127);
    }
    close_end(ends.input[0]);
    close_end(ends.output[0]);
    close_end(ends.errors[0]);
    return child;
}

#ifdef __linux__
// Whether the process is asleep in a call of this number on this
// descriptor. /proc tells, whether it runs natively or under an emulator,
// whose own calls for the guest are the same.
bool blocked_in(pid_t process, long call, int descriptor) {
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    std::string argument;
    file >> number >> argument;
    return number == call && argument == "0x" + std::to_string(descriptor);
}
#endif

// Stops and continues the program once it is blocked reading or writing
// its stopped socket, as job control does. A program that ends first, or
// cannot start, fails the test at once with its status.
void interrupt_when_blocked(pid_t child, bool reading, Clock::time_point deadline) {
#ifdef __linux__
    while (!blocked_in(child, reading ? SYS_read : SYS_write, reading ? STDIN_FILENO : STDOUT_FILENO)) {
        if (Clock::now() > deadline) return;  // the serving loop reports the time-out
        siginfo_t ended{};
        check(::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0, "waitid");
        if (ended.si_pid == child) {
            throw std::runtime_error("the program ended before it blocked in " + std::string(reading ? "a read" : "a write") +
                                     ": " + (ended.si_code == CLD_EXITED ? "exit status " : "signal ") +
                                     std::to_string(ended.si_status));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    check(::kill(child, SIGSTOP) == 0, "kill");
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) < 0) check(errno == EINTR, "waitpid");
    check(::kill(child, SIGCONT) == 0, "kill");
#else
    (void)child, (void)reading, (void)deadline;
    throw std::runtime_error("no interrupted calls to make here");
#endif
}

// ---- Serving the streams ----------------------------------------------------

// The test's end of the input: the pieces, each after its pause, then the
// end of the input, unless it is held open until the output has ended.
// (An empty write goes only into a message pipe, which POSIX has not.)
struct Feed {
    int end;
    const std::string& text;
    const std::vector<Piece> pieces;
    bool hold;
    std::size_t piece = 0, sent = 0;
    Clock::time_point next_piece = Clock::now() + std::chrono::milliseconds(pieces.empty() ? 0 : pieces[0].pause_ms);

    bool has_more() const { return end >= 0 && piece < pieces.size(); }
    bool due(Clock::time_point now) const { return has_more() && now >= next_piece; }
    void send() {
        const ssize_t written = ::write(end, text.data() + sent, pieces[piece].end - sent);
        if (written > 0) sent += static_cast<std::size_t>(written);
        if (sent == pieces[piece].end && ++piece < pieces.size()) {
            next_piece = Clock::now() + std::chrono::milliseconds(pieces[piece].pause_ms);
        }
        if (written < 0 || (piece == pieces.size() && !hold)) close_end(end);
    }
};

// The test's end of the output: read after its pause, to its end or the
// read limit; the filler of a stopped socket skipped.
struct Collector {
    int end;
    std::size_t filler;
    Intake intake;
    Clock::time_point reading_from;

    void read(Outcome& outcome) {
        char chunk[1 << 16];
        std::size_t wanted = intake.next_read(sizeof chunk);
        if (filler > 0 && filler < wanted) wanted = filler;
        const ssize_t got = ::read(end, chunk, wanted);
        if (got > 0 && filler > 0) {
            filler -= static_cast<std::size_t>(got);
        } else if (got > 0) {
            intake.took(chunk, static_cast<std::size_t>(got));
        }
        if (got <= 0 || intake.at_limit()) {
#ifdef __linux__
            if (got == 0 && filler == 0) outcome.output_pipe_size = ::fcntl(end, F_GETPIPE_SZ);
#else
            (void)outcome;
#endif
            close_end(end);
        }
    }
};

// Standard error, each read one record where it keeps them.
void read_errors(int& end, Intake& intake, Outcome& outcome) {
    char chunk[1 << 16];
    const ssize_t got = ::read(end, chunk, intake.next_read(sizeof chunk));
    if (got <= 0) return close_end(end);
    intake.took(chunk, static_cast<std::size_t>(got));
    ++outcome.error_writes;
}

// Keys typed at a terminal reach the program's end only when the kernel
// has passed them on, some time after the write: until then the end shows
// nothing unread, as it does once the program has read them. So the keys
// are typed before the program starts, and the start waits until its end
// has them (a whole line at least, in canonical mode).
void type_ahead(int terminal, const std::string& keys, Feed& feed, Clock::time_point deadline) {
    check(::write(feed.end, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "write");
    feed.sent = keys.size();
    feed.piece = feed.pieces.size();
    int unread = 0;
    while (::ioctl(terminal, FIONREAD, &unread) == 0 && unread == 0) {
        if (Clock::now() > deadline) throw std::runtime_error("the keys typed never reached the terminal's end");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The time a program reading a terminal has to answer: from when it has
// read every key typed (its end has nothing unread, once type_ahead has
// put them there), so that a slow start does not count.
struct AnswerWatch {
    int terminal;  // -1: no watch
    int seconds;
    Clock::time_point by = Clock::time_point::max();

    static bool silent(const Outcome& outcome) { return outcome.output_bytes == 0 && outcome.errors.empty(); }
    void look(Clock::time_point now, const Outcome& outcome) {
        if (terminal < 0 || by != Clock::time_point::max() || !silent(outcome)) return;
        int unread = -1;
        if (::ioctl(terminal, FIONREAD, &unread) == 0 && unread == 0) by = now + std::chrono::seconds(seconds);
    }
    bool expired(Clock::time_point now, const Outcome& outcome) const { return now >= by && silent(outcome); }
    // Until it starts, looked at again soon.
    Clock::time_point wake(Clock::time_point now) const {
        return terminal < 0 ? Clock::time_point::max() : by != Clock::time_point::max() ? by : now + std::chrono::milliseconds(100);
    }
};

// Serves the three streams side by side, so that no full pipe can stop the
// program while the test waits on another, until all have ended, the
// deadline has passed or the answer has not come in time.
void serve(const RunOptions& options, const std::string& input, Feed& feed, Ends& ends, pid_t child,
           Clock::time_point deadline, Outcome& outcome) {
    const bool hold = feed.hold;
    if (options.output.to == To::stopped_socket && feed.end >= 0) {
        // The input first: the program blocks only once the output is full.
        check(::write(feed.end, input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write");
        close_end(feed.end);
    }
    const bool stopped_reading = options.input.from == From::stopped_socket;
    if (stopped_reading || options.output.to == To::stopped_socket) interrupt_when_blocked(child, stopped_reading, deadline);
    Collector collector{ends.output[1], ends.filler, output_intake(options.output, outcome),
                        Clock::now() + std::chrono::milliseconds(options.output.pause_ms)};
    AnswerWatch answer{options.limits.answer_seconds > 0 ? ends.terminal : -1, options.limits.answer_seconds};
    int& errors = ends.errors[1];
    std::size_t error_bytes = 0;
    int error_reads = 0;
    Intake error_intake = errors_intake(outcome, error_bytes, error_reads);
    while (feed.end >= 0 || collector.end >= 0 || errors >= 0) {
        const auto now = Clock::now();
        answer.look(now, outcome);
        if (now >= deadline || answer.expired(now, outcome)) {
            (now >= deadline ? outcome.timed_out : outcome.unanswered) = true;
            ::kill(child, SIGKILL);
            break;
        }
        const bool sending = feed.due(now), reading = now >= collector.reading_from;
        auto wake = deadline;
        for (const auto time : {feed.has_more() && !sending ? feed.next_piece : wake, reading ? wake : collector.reading_from,
                                answer.wake(now)}) {
            if (time < wake) wake = time;
        }
        pollfd watched[3] = {{sending ? feed.end : -1, POLLOUT, 0}, {reading ? collector.end : -1, POLLIN, 0}, {errors, POLLIN, 0}};
        const int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
        if (::poll(watched, 3, wait_ms) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        if (sending && watched[0].revents != 0) feed.send();
        if (reading && collector.end >= 0 && watched[1].revents != 0) collector.read(outcome);
        // Held input ends with the output, as a co-process closes its end
        // once it has the answer.
        if (hold && collector.end < 0) close_end(feed.end);
        if (errors >= 0 && watched[2].revents != 0) read_errors(errors, error_intake, outcome);
    }
    for (int* end : {&feed.end, &collector.end, &errors, &ends.terminal}) close_end(*end);
    ends.input[1] = -1;  // the feed's, closed
}

// ---- The status -------------------------------------------------------------

// The program's read and write calls, from /proc while it is there to read:
// ended, not yet waited for.
void count_calls(pid_t child, Outcome& outcome) {
#ifdef __linux__
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0) check(errno == EINTR, "waitid");
    std::ifstream io("/proc/" + std::to_string(child) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "syscr:") outcome.reads = value;
        if (name == "syscw:") outcome.writes = value;
    }
#else
    (void)child, (void)outcome;
#endif
}

void collect_status(pid_t child, Ends& ends, Outcome& outcome) {
    if (counted_calls_supported()) count_calls(child, outcome);
    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        waited = ::wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    check(waited == child, "wait4");
    if (ends.input_file >= 0) {
        outcome.input_offset = ::lseek(ends.input_file, 0, SEEK_CUR);
        close_end(ends.input_file);
    }
    const bool signalled = WIFSIGNALED(status);
    record_ending({signalled, signalled ? WTERMSIG(status) : WEXITSTATUS(status)}, outcome);
#ifdef __APPLE__
    outcome.peak_kib = usage.ru_maxrss / 1024;  // bytes there, KiB elsewhere
#else
    outcome.peak_kib = usage.ru_maxrss;
#endif
    outcome.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    outcome.sampled_cpu_ms = outcome.cpu_ms;
}

}  // namespace

std::string process_id() { return std::to_string(::getpid()); }

long long machine_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

const char* full_device() { return ::access("/dev/full", W_OK) == 0 ? "/dev/full" : nullptr; }

bool records_supported() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return false;
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
}

// The injection answers the first fcntl call, which must be the program's
// own: a run that asks for no pipe size (no input) must make none, and
// must say what it says without strace (LeakSanitizer, for one, fails
// under ptrace).
bool strace_supported() {
#ifdef __linux__
    if (target::windows || target_is_emulated()) return false;
    const std::string trace = scratch_path("fcntl-calls"), errors = scratch_path("fcntl-errors");
    const std::string command = "strace -o '" + trace + "' -e trace=fcntl '" + target::program + "' </dev/null >/dev/null 2>'" +
                                errors + "'";
    const bool traced = std::system(command.c_str()) != -1;
    std::ifstream trace_file(trace), errors_file(errors);
    const std::string said((std::istreambuf_iterator<char>(errors_file)), std::istreambuf_iterator<char>());
    std::string line;
    bool calls = false;
    while (std::getline(trace_file, line)) calls = calls || line.rfind("fcntl(", 0) == 0;
    const bool ran = traced && trace_file.is_open() && said == "a: y is missing; expected three integers: y k n\n";
    std::remove(trace.c_str());
    std::remove(errors.c_str());
    return ran && !calls;
#else
    return false;
#endif
}

Outcome run_program(const Program& program, const std::string& input, const RunOptions& options) {
    // A program that stops reading its input early must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const auto deadline = Clock::now() + std::chrono::seconds(options.limits.timeout_seconds);
    Ends ends = make_ends(options);
    const bool terminal = options.input.from == From::terminal;
    Feed feed{ends.input[1], input, input_pieces(input, options.input), options.input.held_open || terminal};
    if ((input.empty() && !feed.hold) || ends.input_file >= 0) close_end(feed.end);
    if (terminal) type_ahead(ends.terminal, input, feed, deadline);
    const pid_t child = start(program, options, ends);
    Outcome outcome;
    serve(options, input, feed, ends, child, deadline, outcome);
    collect_status(child, ends, outcome);
    return outcome;
}
