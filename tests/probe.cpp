// a_probe: what the harness's options make of a program's surroundings.
// The tests run it through run_probe, in place of the program, on the
// options under test. It says on standard error, a line "what: value" to a
// write, what it was given: each stream's kind and mode, the environment,
// the limits, and the input as it arrives; then it carries out the orders
// on its input's line (see carry_out). The harness's own tests
// (harness_test.cpp) read that report, so that an option the harness does
// not apply fails its own test. Built for the machine the tests run on:
// nothing of it goes through the launcher.
//
// The report is written only when an order or the end asks for it: a
// probe told to hang has written nothing, as a program that does not
// answer.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

// ---- The report -------------------------------------------------------------

std::vector<std::string> pending;  // lines not yet written
int error_writes = 0;              // writes made to standard error

void say(const std::string& what, const std::string& value) { pending.push_back(what + ": " + value + "\n"); }

void write_error_line(const std::string& line);  // the platform's

void flush_report() {
    for (const std::string& line : pending) {
        write_error_line(line);
        ++error_writes;
    }
    pending.clear();
}

// The last line counts the writes, itself too: with standard error as
// records, each arrives as one.
void finish_report() {
    say("writes to standard error", std::to_string(error_writes + static_cast<int>(pending.size()) + 1));
    flush_report();
}

// Milliseconds of the machine's clock, not the process's: the tests read
// the same clock (machine_clock_ms), to compare these times with their own.
long long now_ms();

// What `write N` sends: the digits 0 to 9 over and over, which the tests
// make again to compare.
std::string pattern(std::size_t size) {
    std::string text(size, '0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('0' + i % 10);
    return text;
}

// One read of the input, as the platform's call returned it.
struct Read {
    enum Kind { data, message_part, empty_message, end, disconnected, interrupted, failed } kind;
    std::size_t size;
    long error;
};

// What a run of writes to the output came to.
struct Writes {
    std::size_t written = 0;
    int calls = 0, short_ones = 0, refused = 0, interrupted = 0;
    long error = 0;  // of the write that ended it, 0 if none did
};

// The platform's half: each stream described, the input read, the output
// written and closed, the orders only a platform has.
void describe_streams();
void describe_environment();
Read read_input(char* data, std::size_t size);
void give_back(std::size_t unread);
bool input_is_file();
enum class After { ended, more, open };
After wait_for_input_end(int ms);
Writes write_output(const std::string& data);
void close_output_stream();
bool carry_out_platform_order(const std::string& order, const std::string& argument);

// ---- POSIX ------------------------------------------------------------------

#ifndef _WIN32

const char* const stream_names[] = {"input", "output", "errors"};

void write_error_line(const std::string& line) {
    // A line goes in one write: short enough for a pipe to take whole.
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) std::_Exit(98);
}

// The descriptor's status flags: from /proc on Linux, where fcntl is left
// to the pipe-sizes order, whose first fcntl call strace may answer.
int status_flags(int descriptor) {
#ifdef __linux__
    const std::string path = "/proc/self/fdinfo/" + std::to_string(descriptor);
    std::FILE* info = std::fopen(path.c_str(), "r");
    if (info == nullptr) return -1;
    char line[128];
    int flags = -1;
    while (std::fgets(line, sizeof line, info) != nullptr) {
        if (std::strncmp(line, "flags:", 6) == 0) flags = static_cast<int>(std::strtol(line + 6, nullptr, 8));
    }
    std::fclose(info);
    return flags;
#else
    return ::fcntl(descriptor, F_GETFL);
#endif
}

bool has_timeout(int descriptor, int option) {
    timeval timeout{};
    socklen_t size = sizeof timeout;
    return ::getsockopt(descriptor, SOL_SOCKET, option, &timeout, &size) == 0 && (timeout.tv_sec != 0 || timeout.tv_usec != 0);
}

void describe(int descriptor) {
    const std::string name = stream_names[descriptor];
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        say(name + " kind", errno == EBADF ? "closed" : "error " + std::to_string(errno));
        return;
    }
    const bool terminal = ::isatty(descriptor) != 0;
    const char* kind = S_ISFIFO(status.st_mode)  ? "pipe"
                       : S_ISREG(status.st_mode) ? "file"
                       : S_ISDIR(status.st_mode) ? "directory"
                       : S_ISSOCK(status.st_mode) ? "socket"
                       : terminal                 ? "terminal"
                                                  : "other";
    say(name + " kind", kind);
    const int flags = status_flags(descriptor);
    if (flags >= 0) {
        say(name + " waits", (flags & O_NONBLOCK) != 0 ? "no" : "yes");
        const int access = flags & O_ACCMODE;
        say(name + " access", access == O_RDONLY ? "read" : access == O_WRONLY ? "write" : "read-write");
    }
    if (S_ISREG(status.st_mode)) say(name + " size", std::to_string(status.st_size));
    if (terminal) {
        termios mode{};
        if (::tcgetattr(descriptor, &mode) == 0) say(name + " line editing", (mode.c_lflag & ICANON) != 0 ? "canonical" : "raw");
    }
    if (S_ISSOCK(status.st_mode)) {
        int type = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0) {
            say(name + " socket", type == SOCK_STREAM ? "stream" : type == SOCK_SEQPACKET ? "records" : "other");
        }
        const bool receive = has_timeout(descriptor, SO_RCVTIMEO), send = has_timeout(descriptor, SO_SNDTIMEO);
        say(name + " timeout", receive && send ? "receive and send" : receive ? "receive" : send ? "send" : "none");
    }
    if (descriptor != STDIN_FILENO && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        pollfd ready = {descriptor, POLLOUT, 0};
        const int answer = ::poll(&ready, 1, 0);
        say(name + " room", answer < 0                      ? "error " + std::to_string(errno)
                            : (ready.revents & POLLERR) != 0 ? "no reader"
                            : (ready.revents & POLLOUT) != 0 ? "some"
                                                             : "none");
    }
}

void describe_streams() {
    for (int descriptor = 0; descriptor < 3; ++descriptor) describe(descriptor);
}

const char* disposition(int signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0) return "unknown";
    return action.sa_handler == SIG_IGN ? "ignored" : action.sa_handler == SIG_DFL ? "default" : "handled";
}

void describe_environment() {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
        const char* value = std::getenv(name);
        say(name, value == nullptr ? "unset" : value);
    }
    std::string seams;
    for (char* const* entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "A_SEAM_", 7) == 0) seams += (seams.empty() ? "" : " ") + std::string(*entry);
    }
    say("seams", seams.empty() ? "none" : seams);
    say("SIGPIPE", disposition(SIGPIPE));
    say("SIGXFSZ", disposition(SIGXFSZ));
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        say("file size limit", limit.rlim_cur == RLIM_INFINITY ? "none" : std::to_string(limit.rlim_cur));
    }
}

Read read_input(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got > 0) return {Read::data, static_cast<std::size_t>(got), 0};
        if (got == 0) return {Read::end, 0, 0};
        if (errno == EINTR) return {Read::interrupted, 0, EINTR};
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {Read::failed, 0, errno};
        pollfd ready = {STDIN_FILENO, POLLIN, 0};
        ::poll(&ready, 1, -1);  // not ready: waited for, not spun on
    }
}

void give_back(std::size_t unread) {
    if (unread > 0) ::lseek(STDIN_FILENO, -static_cast<off_t>(unread), SEEK_CUR);
}

bool input_is_file() {
    struct stat status {};
    return ::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode);
}

After wait_for_input_end(int ms) {
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    const int answer = ::poll(&ready, 1, ms);
    if (answer == 0) return After::open;
    char byte;
    // A terminal whose other end has closed fails the read (EIO).
    return answer > 0 && ::read(STDIN_FILENO, &byte, 1) > 0 ? After::more : After::ended;
}

Writes write_output(const std::string& data) {
    Writes writes;
    while (writes.written < data.size()) {
        const std::size_t asked = data.size() - writes.written;
        ++writes.calls;
        const ssize_t written = ::write(STDOUT_FILENO, data.data() + writes.written, asked);
        if (written >= 0) {
            writes.written += static_cast<std::size_t>(written);
            if (static_cast<std::size_t>(written) < asked) ++writes.short_ones;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            ++writes.refused;
            pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno == EINTR) {
            ++writes.interrupted;
        } else {
            writes.error = errno;
            break;
        }
    }
    return writes;
}

void close_output_stream() { ::close(STDOUT_FILENO); }

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// raise N: ends the probe by that signal. close: the output's close, and
// another's. pipe-sizes: an fcntl call of no pipe size first, then the
// output pipe's size asked, then 1 MiB asked for it (Linux).
bool carry_out_platform_order(const std::string& order, const std::string& argument) {
    if (order == "raise") {
        flush_report();
        std::raise(std::atoi(argument.c_str()));
        say("raise", "survived");
        return true;
    }
    if (order == "close") {
        say("close of the output", ::close(STDOUT_FILENO) == 0 ? "0" : std::to_string(errno));
        const int copy = ::dup(STDERR_FILENO);
        say("another close", copy >= 0 && ::close(copy) == 0 ? "0" : std::to_string(errno));
        return true;
    }
    if (order == "pipe-sizes") {
#if defined(__linux__) && defined(F_GETPIPE_SZ)
        int own[2];
        if (::pipe(own) != 0) std::_Exit(97);
        const int flags = ::fcntl(own[1], F_GETFL);
        say("first fcntl", flags >= 0 ? std::to_string(flags) : "error " + std::to_string(errno));
        flush_report();  // a forbidden call ends the probe
        const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
        say("output pipe size", size >= 0 ? std::to_string(size) : "error " + std::to_string(errno));
        flush_report();
        const int set = ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        say("output pipe size request", set >= 0 ? "made" : "error " + std::to_string(errno));
#else
        say("pipe sizes", "none here");
#endif
        return true;
    }
    return false;
}

// ---- Windows ----------------------------------------------------------------

#else

const DWORD stream_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
const char* const stream_names[] = {"input", "output", "errors"};

HANDLE stream(int which) { return ::GetStdHandle(stream_handles[which]); }

void write_error_line(const std::string& line) {
    DWORD written = 0;
    if (!::WriteFile(stream(2), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) std::_Exit(98);
}

std::string error_of_last_call() { return "error " + std::to_string(::GetLastError()); }

void describe_pipe(const std::string& name, HANDLE handle) {
    DWORD flags = 0, out_size = 0, in_size = 0;
    if (!::GetNamedPipeInfo(handle, &flags, &out_size, &in_size, nullptr)) {
        say(name + " pipe", "unknown, " + error_of_last_call());  // a socket, or no access to ask
        return;
    }
    say(name + " pipe", (flags & PIPE_TYPE_MESSAGE) != 0 ? "message" : "byte");
    say(name + " pipe end", (flags & PIPE_SERVER_END) != 0 ? "server" : "client");
    say(name + " buffers", "out " + std::to_string(out_size) + ", in " + std::to_string(in_size));
    // Needs read access, or FILE_READ_ATTRIBUTES on an end that only writes.
    DWORD state = 0;
    if (::GetNamedPipeHandleStateA(handle, &state, nullptr, nullptr, nullptr, nullptr, 0)) {
        say(name + " waits", (state & PIPE_NOWAIT) != 0 ? "no" : "yes");
        say(name + " read mode", (state & PIPE_READMODE_MESSAGE) != 0 ? "message" : "byte");
    } else {
        say(name + " waits", "unknown, " + error_of_last_call());
    }
}

void describe_streams() {
    for (int which = 0; which < 3; ++which) {
        const std::string name = stream_names[which];
        const HANDLE handle = stream(which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            say(name + " kind", "closed");
            continue;
        }
        ::SetLastError(ERROR_SUCCESS);
        const DWORD type = ::GetFileType(handle);
        DWORD mode = 0;
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS) {
            say(name + " kind", "closed, " + error_of_last_call());
        } else if (type == FILE_TYPE_DISK) {
            BY_HANDLE_FILE_INFORMATION file{};
            const bool known = ::GetFileInformationByHandle(handle, &file) != 0;
            const bool directory = known && (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            say(name + " kind", directory ? "directory" : "file");
            LARGE_INTEGER size{};
            if (!directory && ::GetFileSizeEx(handle, &size)) say(name + " size", std::to_string(size.QuadPart));
        } else if (type == FILE_TYPE_CHAR) {
            say(name + " kind", ::GetConsoleMode(handle, &mode) ? "console" : "other");
        } else if (type == FILE_TYPE_PIPE) {
            say(name + " kind", "pipe");
            describe_pipe(name, handle);
        } else {
            say(name + " kind", "other");
        }
    }
}

void describe_environment() {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
        char value[256];
        const DWORD size = ::GetEnvironmentVariableA(name, value, sizeof value);
        say(name, size == 0 ? "unset" : size < sizeof value ? std::string(value, size) : "too long");
    }
    std::string seams;
    char* const block = ::GetEnvironmentStringsA();
    for (const char* entry = block; entry != nullptr && *entry != '\0'; entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, "A_SEAM_", 7) == 0) seams += (seams.empty() ? "" : " ") + std::string(entry);
    }
    if (block != nullptr) ::FreeEnvironmentStringsA(block);
    say("seams", seams.empty() ? "none" : seams);
}

bool input_is_pipe() { return ::GetFileType(stream(0)) == FILE_TYPE_PIPE; }
bool input_is_file() { return ::GetFileType(stream(0)) == FILE_TYPE_DISK; }

Read read_input(char* data, std::size_t size) {
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(stream(0), data, static_cast<DWORD>(size), &got, nullptr)) {
            // On a pipe, nothing read is a write of nothing at the other end.
            if (got == 0) return {input_is_pipe() ? Read::empty_message : Read::end, 0, 0};
            return {Read::data, got, 0};
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_MORE_DATA) return {Read::message_part, got, 0};
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {Read::end, 0, 0};
        if (error == ERROR_PIPE_NOT_CONNECTED) return {Read::disconnected, 0, 0};
        if (error != ERROR_NO_DATA) return {Read::failed, 0, static_cast<long>(error)};
        ::Sleep(1);  // an empty pipe that does not wait: not spun on
    }
}

void give_back(std::size_t unread) {
    if (unread == 0 || !input_is_file()) return;
    LARGE_INTEGER distance;
    distance.QuadPart = -static_cast<LONGLONG>(unread);
    ::SetFilePointerEx(stream(0), distance, nullptr, FILE_CURRENT);
}

After wait_for_input_end(int ms) {
    for (const long long until = now_ms() + ms; now_ms() < until; ::Sleep(10)) {
        DWORD available = 0;
        if (!::PeekNamedPipe(stream(0), nullptr, 0, nullptr, &available, nullptr)) return After::ended;
        if (available > 0) return After::more;
    }
    return After::open;
}

Writes write_output(const std::string& data) {
    Writes writes;
    while (writes.written < data.size()) {
        const std::size_t asked = data.size() - writes.written;
        DWORD written = 0;
        ++writes.calls;
        if (!::WriteFile(stream(1), data.data() + writes.written, static_cast<DWORD>(asked), &written, nullptr)) {
            writes.error = static_cast<long>(::GetLastError());
            break;
        }
        if (written == 0) {  // a pipe that does not wait, full
            ++writes.refused;
            ::Sleep(1);
        } else if (written < asked) {
            ++writes.short_ones;
        }
        writes.written += written;
    }
    return writes;
}

void close_output_stream() { ::CloseHandle(stream(1)); }

// MinGW's steady clock is the time of day; this one counts from the start.
long long now_ms() { return static_cast<long long>(::GetTickCount64()); }

bool carry_out_platform_order(const std::string&, const std::string&) { return false; }

#endif

// ---- The run ----------------------------------------------------------------

// Reads the input's first line, saying how each piece came; leaves what
// follows it for the next reader. Then says whether the input ended with
// the line or stays open, and if open, whether it ends once the output has.
std::string read_line() {
    std::string line;
    char data[4096];
    for (bool more = true; more && line.find('\n') == std::string::npos;) {
        const Read read = read_input(data, sizeof data);
        const std::string at = " at " + std::to_string(now_ms());
        switch (read.kind) {
            case Read::data:
                say("read", std::to_string(read.size) + at);
                break;
            case Read::message_part:
                say("read", std::to_string(read.size) + " of a longer message" + at);
                break;
            case Read::empty_message:
                say("read", "an empty message" + at);
                break;
            case Read::interrupted:
                say("read", "interrupted" + at);
                break;
            case Read::end:
            case Read::disconnected:
            case Read::failed:
                say("input ended by", read.kind == Read::end          ? "end"
                                 : read.kind == Read::disconnected ? "disconnected"
                                                                   : "error " + std::to_string(read.error));
                more = false;
                break;
        }
        line.append(data, read.size);
    }
    const std::size_t line_end = line.find('\n');
    if (line_end == std::string::npos) return line;
    give_back(line.size() - line_end - 1);
    line.resize(line_end);
    if (input_is_file()) return line;  // what follows is the next reader's
    // A held input stays open however long this waits; one that is not
    // ends at once, unless the harness is far behind.
    const After after = wait_for_input_end(2000);
    say("after the line", after == After::ended ? "ended" : after == After::more ? "more" : "open");
    if (after == After::open) {
        close_output_stream();
        say("once the output ended", wait_for_input_end(60000) == After::open ? "open" : "ended");
    }
    return line;
}

// The orders, each a word and its argument: write N (N bytes of the
// pattern to standard output), writes N (N writes of a byte each), reads N
// (N reads of the input, which has ended: a spin's calls), exit N, hang (a
// minute with nothing written, not even the report), and the platform's.
// Other words are text, passed over.
void carry_out(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& order = words[i];
        const std::string argument = i + 1 < words.size() ? words[i + 1] : "";
        if (order == "write") {
            flush_report();
            const Writes writes = write_output(pattern(std::strtoull(argument.c_str(), nullptr, 10)));
            say("written", std::to_string(writes.written) + " at " + std::to_string(now_ms()));
            say("write calls", std::to_string(writes.calls) + ", " + std::to_string(writes.short_ones) + " short, " +
                                   std::to_string(writes.refused) + " refused, " + std::to_string(writes.interrupted) +
                                   " interrupted");
            say("write error", std::to_string(writes.error));
        } else if (order == "writes" || order == "reads") {
            const char byte = '0';
            char data[1];
            for (unsigned long long left = std::strtoull(argument.c_str(), nullptr, 10); left > 0; --left) {
                if (order == "writes") {
                    write_output(std::string(1, byte));
                } else {
                    read_input(data, sizeof data);
                }
            }
        } else if (order == "exit") {
            finish_report();
            std::exit(std::atoi(argument.c_str()));
        } else if (order == "hang") {
            std::this_thread::sleep_for(std::chrono::minutes(1));
        } else if (!carry_out_platform_order(order, argument)) {
            continue;
        }
        flush_report();
    }
}

}  // namespace

int main() {
    say("started at", std::to_string(now_ms()));
    describe_streams();
    describe_environment();
    carry_out(read_line());
    finish_report();
    return 0;
}
