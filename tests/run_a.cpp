#include "run_a.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "target.h"

// The platform part's: an id of this test process.
std::string process_id();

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

// ---- Platform: how a program is started and its streams are served --------

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": Windows error " + std::to_string(::GetLastError()));
}

SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// The tests start one program at a time, so a handle made inheritable for
// one child reaches no other.
void keep_from_child(HANDLE handle) { check(::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0) != 0, "SetHandleInformation"); }

void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    handle = nullptr;
}

// A named pipe of this test process's own, connected: the server's end,
// which sends in `direction` (PIPE_ACCESS_INBOUND: towards the server; a
// duplex pipe has its buffer only outbound), and
// the client's, opened with `client_access`. `inherited` says which end the
// child gets.
struct NamedPipe {
    HANDLE server, client;
};

enum class Inherited { server, client };

NamedPipe make_named_pipe(DWORD direction, DWORD type, DWORD buffer, DWORD client_access, Inherited inherited) {
    static int made = 0;
    const std::string name = "\\\\.\\pipe\\a-tests-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made);
    SECURITY_ATTRIBUTES* const server_attributes = inherited == Inherited::server ? &inheritable : nullptr;
    SECURITY_ATTRIBUTES* const client_attributes = inherited == Inherited::client ? &inheritable : nullptr;
    const DWORD out_buffer = direction != PIPE_ACCESS_INBOUND ? buffer : 0;  // a duplex pipe's too
    const DWORD in_buffer = direction == PIPE_ACCESS_INBOUND ? buffer : 0;
    NamedPipe pipe{};
    pipe.server = ::CreateNamedPipeA(name.c_str(), direction, type | PIPE_WAIT, 1, out_buffer, in_buffer, 0, server_attributes);
    check(pipe.server != INVALID_HANDLE_VALUE, "CreateNamedPipe");
    pipe.client = ::CreateFileA(name.c_str(), client_access, 0, client_attributes, OPEN_EXISTING, 0, nullptr);
    check(pipe.client != INVALID_HANDLE_VALUE, "CreateFile on the pipe");
    check(::ConnectNamedPipe(pipe.server, nullptr) != 0 || ::GetLastError() == ERROR_PIPE_CONNECTED, "ConnectNamedPipe");
    return pipe;
}

// Changing the mode of a client's end needs FILE_WRITE_ATTRIBUTES.
void set_pipe_mode(HANDLE end, DWORD mode) {
    check(::SetNamedPipeHandleState(end, &mode, nullptr, nullptr) != 0, "SetNamedPipeHandleState");
}

// A pipe that keeps the boundaries of writes: a message-mode named pipe,
// read here, with the child's end opened for writing.
void make_record_pipe(HANDLE& read_end, HANDLE& write_end) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1 << 16,
                                           GENERIC_WRITE, Inherited::client);
    read_end = pipe.server;
    write_end = pipe.client;
}

// A named pipe for the input: the test writes at the server's end, which
// it can disconnect; the child reads the client's end in `read_mode`
// (PIPE_READMODE_MESSAGE for messages; PIPE_NOWAIT for a pipe on which
// ReadFile fails with ERROR_NO_DATA while it is empty).
void make_input_pipe(DWORD type, DWORD read_mode, HANDLE& read_end, HANDLE& write_end) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_OUTBOUND, type, 1 << 16, GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                           Inherited::client);
    set_pipe_mode(pipe.client, read_mode);
    read_end = pipe.client;
    write_end = pipe.server;
}

// A byte pipe whose writing end, the child's, is the server's; the test
// keeps a copy of it, with which it can disconnect the pipe.
void make_server_output(HANDLE& read_end, HANDLE& write_end, HANDLE& server) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1 << 16, GENERIC_READ, Inherited::server);
    read_end = pipe.client;
    write_end = pipe.server;
    const HANDLE self = ::GetCurrentProcess();
    check(::DuplicateHandle(self, write_end, self, &server, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0, "DuplicateHandle");
}

// A message-mode pipe whose writing end, the child's, does not wait for
// room: a write goes whole or not at all. The child may read its end's
// state (FILE_READ_ATTRIBUTES), as a program that asks how to write does.
// Only the buffer the child writes into has the size: a server's writes
// go into its outbound buffer, a client's into the server's inbound one.
void make_nowait_message_pipe(DWORD buffer, bool child_is_server, HANDLE& read_end, HANDLE& write_end) {
    if (child_is_server) {
        // Duplex: a server's end of an outbound pipe has no read access,
        // without which its size cannot be asked.
        const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, buffer,
                                               GENERIC_READ | FILE_WRITE_ATTRIBUTES, Inherited::server);
        set_pipe_mode(pipe.client, PIPE_READMODE_MESSAGE);
        set_pipe_mode(pipe.server, PIPE_READMODE_MESSAGE | PIPE_NOWAIT);
        read_end = pipe.client;
        write_end = pipe.server;
        return;
    }
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, buffer,
                                           GENERIC_WRITE | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, Inherited::client);
    set_pipe_mode(pipe.client, PIPE_READMODE_MESSAGE | PIPE_NOWAIT);
    read_end = pipe.server;
    write_end = pipe.client;
}

// A byte pipe whose writing end, the child's, does not wait for room:
// WriteFile then writes what fits, so that writes fall short. Its buffer is
// small: Wine writes a block into a larger one whole or not at all, but
// into this one, what a waiting read takes.
void make_nowait_pipe(HANDLE& read_end, HANDLE& write_end) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, 4096,
                                           GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, Inherited::client);
    set_pipe_mode(pipe.client, PIPE_READMODE_BYTE | PIPE_NOWAIT);
    read_end = pipe.server;
    write_end = pipe.client;
}

// One argument as the C runtime's command-line parser reads it back.
std::string quoted(const std::string& word) {
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// Paths and the command line are UTF-8 here; the wide-character calls take
// them whatever the system's code page is.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    check(size > 0, "MultiByteToWideChar");
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &converted[0], size);
    return converted;
}

std::string command_line(const RunOptions& options) {
    std::string line;
    for (const char* const* word = target::launcher; *word != nullptr; ++word) line += quoted(*word) + " ";
    return line + quoted(options.seam != nullptr ? target::seams_program : target::program);
}

// The test's end of the program's standard input: the pieces, with their
// pauses, then the end of the input.
struct Sender {
    HANDLE to_child;
    const std::string* input;
    std::size_t split;
    bool empty_write;
    DWORD pause_ms;
    HANDLE output_ended;  // held open until this is set, if not nullptr
    bool disconnect;      // a server's end: flushed and disconnected at the end
};

DWORD WINAPI send_input(void* context) {
    Sender& sender = *static_cast<Sender*>(context);
    const std::string& input = *sender.input;
    const bool split = sender.split > 0 && sender.split < input.size();
    const std::size_t pieces[][2] = {{0, split ? sender.split : input.size()}, {split ? sender.split : input.size(), input.size()}};
    for (const auto& piece : pieces) {
        if (piece[0] == piece[1]) continue;
        ::Sleep(sender.pause_ms);
        DWORD sent = 0;
        if (piece[0] > 0 && sender.empty_write && !::WriteFile(sender.to_child, input.data(), 0, &sent, nullptr)) break;
        if (!::WriteFile(sender.to_child, input.data() + piece[0], static_cast<DWORD>(piece[1] - piece[0]), &sent, nullptr)) break;
    }
    if (sender.output_ended != nullptr) ::WaitForSingleObject(sender.output_ended, INFINITE);
    // As Microsoft documents a server's end of a client's input: once the
    // client has read everything, with no data lost.
    if (sender.disconnect) {
        ::FlushFileBuffers(sender.to_child);
        ::DisconnectNamedPipe(sender.to_child);
    }
    close_handle(sender.to_child);
    return 0;
}

// The test's end of a pipe from the program, read to its end or a limit.
struct Receiver {
    HANDLE from_child;
    std::string* kept;
    std::size_t* bytes;
    int* records;
    std::size_t read_limit;
    std::size_t keep_limit;
    std::size_t chunk_size;
    HANDLE ended;  // set at the end, if not nullptr
    DWORD pause_ms;  // before the first read
    HANDLE server;   // disconnected at the limit, if not nullptr
};

DWORD WINAPI receive_output(void* context) {
    Receiver& receiver = *static_cast<Receiver*>(context);
    std::vector<char> chunk(receiver.chunk_size);
    ::Sleep(receiver.pause_ms);
    while (*receiver.bytes < receiver.read_limit) {
        std::size_t wanted = chunk.size();
        if (receiver.read_limit - *receiver.bytes < wanted) wanted = receiver.read_limit - *receiver.bytes;
        DWORD got = 0;
        const BOOL whole = ::ReadFile(receiver.from_child, chunk.data(), static_cast<DWORD>(wanted), &got, nullptr);
        // A message longer than the chunk comes in several reads; the
        // last ends it.
        if ((!whole && ::GetLastError() != ERROR_MORE_DATA) || (whole && got == 0)) break;
        const std::size_t room = receiver.keep_limit - receiver.kept->size();
        receiver.kept->append(chunk.data(), got < room ? got : room);
        *receiver.bytes += got;
        if (whole) ++*receiver.records;
    }
    // Closed at the limit, as a reader that leaves early closes it.
    if (receiver.server != nullptr) ::DisconnectNamedPipe(receiver.server);
    close_handle(receiver.from_child);
    if (receiver.ended != nullptr) ::SetEvent(receiver.ended);
    return 0;
}

}  // namespace

std::string process_id() { return std::to_string(::GetCurrentProcessId()); }

const char* full_device() { return nullptr; }

bool records_supported() { return true; }

bool nonblocking_output_supported() { return true; }  // PIPE_NOWAIT
bool nonblocking_input_supported() { return true; }  // PIPE_NOWAIT
bool terminal_supported() { return false; }
bool console_supported() { return false; }  // no console to type into from here
bool seams_supported() { return *target::seams_program != '\0'; }
bool interrupt_supported() { return false; }
bool close_error_supported() { return false; }
bool pipe_sizes_supported() { return false; }
bool strace_supported() { return false; }
bool named_pipes_supported() { return true; }
// Wine takes a program's language from its Unix environment, which a
// Windows parent does not set; Windows has no LANG.
bool locale_supported() { return false; }

// As a.exe asks for it: in English where the system has it, otherwise in
// the user's language, in the code page a console shows it in; so that a
// localized Windows gives both the same words.
std::string windows_error_text(unsigned long code) {
    char text[1024];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        ::FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
    if (length == 0) {
        WCHAR wide[sizeof text];
        const DWORD wide_length = ::FormatMessageW(flags, nullptr, code, 0, wide, sizeof wide / sizeof wide[0], nullptr);
        const UINT code_page = ::GetConsoleOutputCP() != 0 ? ::GetConsoleOutputCP() : CP_OEMCP;
        const int converted = wide_length == 0 ? 0
                                               : ::WideCharToMultiByte(code_page, 0, wide, static_cast<int>(wide_length),
                                                                       text, sizeof text - 1, nullptr, nullptr);
        length = converted > 0 ? static_cast<DWORD>(converted) : 0;
    }
    std::string line(text, length);
    for (char& c : line) c = c == '\r' || c == '\n' ? ' ' : c;
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

Outcome run_a(const std::string& input, const RunOptions& options) {
    HANDLE input_read = nullptr, input_write = nullptr, output_read = nullptr, output_write = nullptr;
    HANDLE errors_read = nullptr, errors_write = nullptr, input_file = nullptr, output_file = nullptr;
    check(!options.input_from_terminal && options.interrupt == RunOptions::Interrupt::none && options.output_close_error == 0 &&
              options.locale == nullptr && options.pipe_size_reported == 0 && options.pipe_resize_error == 0 &&
              !options.pipe_size_calls_fatal,
          "an option this harness cannot serve");
    if (options.input_as_messages) {
        make_input_pipe(PIPE_TYPE_MESSAGE, PIPE_READMODE_MESSAGE | PIPE_WAIT, input_read, input_write);
    } else if (options.input_nonblocking) {
        make_input_pipe(PIPE_TYPE_BYTE, PIPE_READMODE_BYTE | PIPE_NOWAIT, input_read, input_write);
    } else if (options.input_disconnected) {
        make_input_pipe(PIPE_TYPE_BYTE, PIPE_READMODE_BYTE | PIPE_WAIT, input_read, input_write);
    } else {
        check(::CreatePipe(&input_read, &input_write, &inheritable, 0) != 0, "CreatePipe");
    }
    HANDLE output_server = nullptr;
    if (options.output_disconnected) {
        make_server_output(output_read, output_write, output_server);
    } else if (options.output_nonblocking) {
        make_nowait_pipe(output_read, output_write);
    } else if (options.output_message_buffer != RunOptions::no_message_pipe) {
        make_nowait_message_pipe(static_cast<DWORD>(options.output_message_buffer), options.output_message_server,
                                 output_read, output_write);
    } else {
        check(::CreatePipe(&output_read, &output_write, &inheritable, 0) != 0, "CreatePipe");
    }
    if (options.errors_as_records) {
        make_record_pipe(errors_read, errors_write);
    } else {
        check(::CreatePipe(&errors_read, &errors_write, &inheritable, 0) != 0, "CreatePipe");
    }
    for (HANDLE own_end : {input_write, output_read, errors_read}) keep_from_child(own_end);
    if (options.input_path != nullptr) {
        // Directories open only with backup semantics.
        input_file = ::CreateFileW(wide(options.input_path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &inheritable, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        check(input_file != INVALID_HANDLE_VALUE, options.input_path);
    }
    if (options.output_path != nullptr) {
        output_file = ::CreateFileW(wide(options.output_path).c_str(), options.output_read_only ? GENERIC_READ : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                    options.output_read_only ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        check(output_file != INVALID_HANDLE_VALUE, options.output_path);
    }
    if (options.read_limit == 0) close_handle(output_read);  // gone before the program starts

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // A closed stream is a missing handle.
    startup.hStdInput = options.input_closed ? nullptr : input_file != nullptr ? input_file : input_read;
    startup.hStdOutput = options.output_closed ? nullptr : output_file != nullptr ? output_file : output_write;
    startup.hStdError = errors_write;
    std::wstring line = wide(command_line(options));
    PROCESS_INFORMATION process{};
    check(options.seam == nullptr || seams_supported(), "no a_seams to run");
    if (options.seam != nullptr) check(::SetEnvironmentVariableA(options.seam, "1") != 0, "SetEnvironmentVariable");
    check(::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0,
          "CreateProcess");
    if (options.seam != nullptr) ::SetEnvironmentVariableA(options.seam, nullptr);
    close_handle(input_read);
    close_handle(output_write);
    close_handle(errors_write);
    close_handle(output_file);

    Outcome outcome;
    std::size_t error_bytes = 0;
    // Held input ends with the output, as a co-process closes its end once
    // it has the answer.
    HANDLE output_ended = options.input_held_open ? ::CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
    if (options.input_held_open) check(output_ended != nullptr, "CreateEvent");
    Sender sender{input_write, &input, options.input_split, options.input_empty_write,
                  static_cast<DWORD>(options.input_pause_ms), output_ended, options.input_disconnected};
    if ((input.empty() && !options.input_held_open) || input_file != nullptr) close_handle(sender.to_child);
    Receiver output{output_read, &outcome.output, &outcome.output_bytes, &outcome.output_writes,
                    options.read_limit, options.keep_limit, options.read_chunk < (1u << 16) ? options.read_chunk : 1u << 16,
                    output_ended, static_cast<DWORD>(options.output_pause_ms), output_server};
    Receiver errors{errors_read, &outcome.errors, &error_bytes, &outcome.error_writes,
                    static_cast<std::size_t>(-1), static_cast<std::size_t>(-1), 1 << 16, nullptr, 0, nullptr};
    if (output_read == nullptr && output_ended != nullptr) ::SetEvent(output_ended);
    // The three streams are served side by side, so that no full pipe can
    // stop the program while the test waits on another.
    HANDLE threads[3];
    DWORD thread_count = 0;
    const auto start = [&](LPTHREAD_START_ROUTINE serve, void* stream) {
        threads[thread_count] = ::CreateThread(nullptr, 0, serve, stream, 0, nullptr);
        check(threads[thread_count++] != nullptr, "CreateThread");
    };
    if (output_read != nullptr) start(receive_output, &output);
    start(receive_output, &errors);
    if (sender.to_child != nullptr) start(send_input, &sender);

    const auto ticks = [](const FILETIME& time) {  // of 100 ns
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // The program's one thread's times, taken while it runs: under Wine
    // they are read from the system's accounting, while the process's
    // times stay near 0, and they are gone once it has ended.
    unsigned long long thread_ticks = 0;
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(options.timeout_seconds) * 1000;
    for (;;) {
        if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        FILETIME created, exited, kernel, user;
        if (::GetThreadTimes(process.hThread, &created, &exited, &kernel, &user)) {
            const unsigned long long sample = ticks(kernel) + ticks(user);
            if (sample > thread_ticks) thread_ticks = sample;
        }
        if (::GetTickCount64() > deadline) {
            outcome.timed_out = true;
            ::TerminateProcess(process.hProcess, 255);
            ::WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    close_handle(process.hThread);
    ::WaitForMultipleObjects(thread_count, threads, TRUE, INFINITE);
    for (DWORD i = 0; i < thread_count; ++i) close_handle(threads[i]);

    DWORD code = 0;
    check(::GetExitCodeProcess(process.hProcess, &code) != 0, "GetExitCodeProcess");
    if (!outcome.timed_out) outcome.exit_status = static_cast<int>(code);
    close_handle(output_ended);
    close_handle(output_server);
    FILETIME created, exited, kernel, user;
    unsigned long long process_ticks = 0;
    if (::GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) process_ticks = ticks(kernel) + ticks(user);
    outcome.cpu_ms = static_cast<long>((process_ticks > thread_ticks ? process_ticks : thread_ticks) / 10000);
    outcome.sampled_cpu_ms = static_cast<long>(thread_ticks / 10000);
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        outcome.peak_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    close_handle(process.hProcess);
    if (input_file != nullptr) {
        LARGE_INTEGER position{};
        const LARGE_INTEGER zero{};
        if (::SetFilePointerEx(input_file, zero, &position, FILE_CURRENT)) outcome.input_offset = position.QuadPart;
        close_handle(input_file);
    }
    return outcome;
}

#else

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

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

// POSIX declares it for the program to define; macOS's headers do not.
extern char** environ;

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
        if (written > 0) {
            filled += static_cast<std::size_t>(written);
        } else {
            check(written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK), "write");
            break;
        }
    }
    check(::fcntl(end, F_SETFL, flags) == 0, "fcntl");
    return filled;
}

// A pseudo-terminal: the test's end, and the end the program reads.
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
}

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

// The rules for the options that fail or forbid calls.
std::vector<CallRule> call_rules(const RunOptions& options) {
    std::vector<CallRule> rules;
    if (options.output_close_error != 0) rules.push_back({SYS_close, 0, STDOUT_FILENO, fails_with(options.output_close_error)});
    std::vector<long> fcntl_calls = {SYS_fcntl};
#ifdef SYS_fcntl64
    fcntl_calls.push_back(SYS_fcntl64);
#endif
    for (long call : fcntl_calls) {
        if (options.pipe_size_calls_fatal) {
            rules.push_back({call, 1, F_GETPIPE_SZ, SECCOMP_RET_KILL_PROCESS});
            rules.push_back({call, 1, F_SETPIPE_SZ, SECCOMP_RET_KILL_PROCESS});
        } else if (options.pipe_resize_error != 0) {
            rules.push_back({call, 1, F_SETPIPE_SZ, fails_with(options.pipe_resize_error)});
        }
    }
    return rules;
}
#endif

// strace's words, where a call is to be answered by it, then the
// launcher's, then the program; `storage` holds what is made here.
std::vector<char*> command_line(const RunOptions& options, std::vector<std::string>& storage) {
    std::vector<char*> words;
    if (options.pipe_size_reported != 0) {
        storage = {"strace", "-o", "/dev/null", "-e", "trace=fcntl", "-e",
                   "inject=fcntl:retval=" + std::to_string(options.pipe_size_reported) + ":when=1"};
        for (std::string& word : storage) words.push_back(&word[0]);
    }
    for (const char* const* word = target::launcher; *word != nullptr; ++word) words.push_back(const_cast<char*>(*word));
    words.push_back(const_cast<char*>(options.seam != nullptr ? target::seams_program : target::program));
    words.push_back(nullptr);
    return words;
}

struct Child {
    char* const* command;
    char* const* environment;  // nullptr: this process's own
    int input, output, errors;
    const void* call_filter;  // a sock_fprog, or nullptr
};

// This process's environment with LANG, and nothing that overrides it, set
// to `lang`; the strings live in `storage`.
std::vector<char*> environment_with_lang(const char* lang, std::vector<std::string>& storage) {
    for (char* const* entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("LANG=", 0) == 0 || text.rfind("LC_ALL=", 0) == 0 || text.rfind("LC_MESSAGES=", 0) == 0) continue;
        storage.push_back(text);
    }
    storage.push_back(std::string("LANG=") + lang);
    std::vector<char*> pointers;
    for (std::string& text : storage) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void start_program(const RunOptions& options, const Child& child) {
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
        ::dup2(child.input, STDIN_FILENO);
    }
    if (options.output_closed) {
        ::close(STDOUT_FILENO);
    } else if (options.output_path != nullptr) {
        const int file = options.output_read_only ? ::open(options.output_path, O_RDONLY | O_CREAT, 0644)
                                                  : ::open(options.output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0) ::_exit(126);
        ::dup2(file, STDOUT_FILENO);
    } else {
        ::dup2(child.output, STDOUT_FILENO);
    }
    ::dup2(child.errors, STDERR_FILENO);
#ifdef __linux__
    if (child.call_filter != nullptr &&
        (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, child.call_filter, 0, 0) != 0)) {
        ::_exit(126);
    }
#endif
    if (child.environment != nullptr) environ = const_cast<char**>(child.environment);
    ::execvp(child.command[0], child.command);
    ::_exit(127);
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

// Stops and continues the program once it is blocked in the call of the
// interrupt, as job control does. A program that ends first, or cannot
// start, fails the test at once with its status.
void interrupt_when_blocked(pid_t child, RunOptions::Interrupt interrupt, std::chrono::steady_clock::time_point deadline) {
#ifdef __linux__
    const bool reading = interrupt == RunOptions::Interrupt::reading;
    while (!blocked_in(child, reading ? SYS_read : SYS_write, reading ? STDIN_FILENO : STDOUT_FILENO)) {
        if (std::chrono::steady_clock::now() > deadline) return;  // the caller's loop reports the time-out
        siginfo_t ended{};
        check(::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0, "waitid");
        if (ended.si_pid == child) {
            throw std::runtime_error("the program ended before it blocked in " +
                                     std::string(reading ? "a read" : "a write") + ": " +
                                     (ended.si_code == CLD_EXITED ? "exit status " : "signal ") +
                                     std::to_string(ended.si_status));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    check(::kill(child, SIGSTOP) == 0, "kill");
    int status = 0;
    while (::waitpid(child, &status, WUNTRACED) < 0) check(errno == EINTR, "waitpid");
    check(::kill(child, SIGCONT) == 0, "kill");
#else
    (void)child, (void)interrupt, (void)deadline;
    throw std::runtime_error("no interrupted calls to make here");
#endif
}

}  // namespace

std::string process_id() { return std::to_string(::getpid()); }

const char* full_device() { return ::access("/dev/full", W_OK) == 0 ? "/dev/full" : nullptr; }

bool records_supported() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return false;
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
}

// Wine reads and writes its Unix descriptors in its own way; a Windows
// program sees none of these conditions through them.
bool nonblocking_output_supported() { return !target::windows; }
bool nonblocking_input_supported() { return !target::windows; }
bool terminal_supported() { return !target::windows; }
// Wine gives a Windows program a console on a raw pseudo-terminal.
bool console_supported() { return target::windows; }
bool seams_supported() { return *target::seams_program != '\0'; }

#ifdef __linux__
bool interrupt_supported() { return !target::windows; }
bool close_error_supported() { return !target::windows; }
// Wine's a.exe writes to a Unix pipe too, but Windows has no pipe sizes
// to change.
bool pipe_sizes_supported() { return !target::windows; }
// The injection answers the first fcntl call, which must be the
// program's own: a run that asks for no pipe size (no input) must make
// none, and must say what it says without strace (LeakSanitizer, for one,
// fails under ptrace).
bool strace_supported() {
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
}
#else
bool interrupt_supported() { return false; }
bool close_error_supported() { return false; }
bool pipe_sizes_supported() { return false; }
bool strace_supported() { return false; }
#endif
// A record longer than the read is cut short on a POSIX socket, and an
// empty one reads as the end: no input of records can be read whole.
bool named_pipes_supported() { return false; }
bool locale_supported() { return true; }

std::string windows_error_text(unsigned long) { return ""; }

Outcome run_a(const std::string& input, const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    using Interrupt = RunOptions::Interrupt;
    // A program that stops reading its input early must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input_pipe[2], output_pipe[2], error_pipe[2];
    int terminal = -1;  // the program's end, for what it has not read yet
    if (options.input_from_terminal) {
        make_terminal(input_pipe);
        terminal = ::dup(input_pipe[0]);
        check(terminal >= 0, "dup");
        keep_from_child(terminal);
        if (target::windows) {  // Wine's console edits the line itself
            termios mode{};
            check(::tcgetattr(input_pipe[0], &mode) == 0, "tcgetattr");
            ::cfmakeraw(&mode);
            check(::tcsetattr(input_pipe[0], TCSANOW, &mode) == 0, "tcsetattr");
        }
    } else if (options.interrupt == Interrupt::reading) {
        make_timed_socket(input_pipe, 0, SO_RCVTIMEO);
    } else {
        make_pipe(input_pipe);
    }
    std::size_t filler_left = 0;
    if (options.interrupt == Interrupt::writing) {
        make_timed_socket(output_pipe, 1, SO_SNDTIMEO);
        filler_left = fill_from_program_end(output_pipe[1]);
    } else {
        make_pipe(output_pipe);
    }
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
    int from_output = output_pipe[0];
    if (options.read_limit == 0) {  // gone before the program starts
        ::close(from_output);
        from_output = -1;
    }
#ifdef __linux__
    const std::vector<CallRule> rules = call_rules(options);
    std::vector<sock_filter> filter_code = call_filter(rules);
    const sock_fprog filter = {static_cast<unsigned short>(filter_code.size()), filter_code.data()};
    const void* call_filter_program = rules.empty() ? nullptr : &filter;
#else
    check(options.output_close_error == 0 && options.pipe_size_reported == 0 && options.pipe_resize_error == 0 &&
              !options.pipe_size_calls_fatal,
          "no close errors or pipe sizes to make here");
    const void* call_filter_program = nullptr;
#endif
    check(!options.input_as_messages && !options.input_disconnected && !options.output_disconnected &&
              options.output_message_buffer == RunOptions::no_message_pipe,
          "no named pipes to make here");
    std::vector<std::string> command_storage;
    const std::vector<char*> command = command_line(options, command_storage);
    std::vector<std::string> environment_storage;
    const std::vector<char*> environment =
        options.locale != nullptr ? environment_with_lang(options.locale, environment_storage) : std::vector<char*>();
    const Child child_setup = {command.data(), environment.empty() ? nullptr : environment.data(),
                               input_file >= 0 ? input_file : input_pipe[0], output_pipe[1], error_pipe[1],
                               call_filter_program};
    check(options.seam == nullptr || seams_supported(), "no a_seams to run");
    if (options.seam != nullptr) check(::setenv(options.seam, "1", 1) == 0, "setenv");  // inherited by the child
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) start_program(options, child_setup);
    if (options.seam != nullptr) ::unsetenv(options.seam);
    ::close(input_pipe[0]);
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);

    Outcome outcome;
    int to_child = input_pipe[1], from_errors = error_pipe[0];
    std::size_t input_sent = 0;
    const bool hold_input = options.input_held_open || options.input_from_terminal;
    if ((input.empty() && !hold_input) || input_file >= 0) {
        ::close(to_child);
        to_child = -1;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
    if (options.interrupt == Interrupt::writing && to_child >= 0) {
        // The input first: the program blocks only once the output is full.
        input_sent = input.size();
        check(::write(to_child, input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write");
        ::close(to_child);
        to_child = -1;
    }
    if (options.interrupt != Interrupt::none) interrupt_when_blocked(child, options.interrupt, deadline);
    const auto pause = std::chrono::milliseconds(options.input_pause_ms);
    const auto reading_from = Clock::now() + std::chrono::milliseconds(options.output_pause_ms);
    auto next_piece = Clock::now() + pause;
    char chunk[1 << 16];
    auto answer_by = Clock::time_point::max();
    while (to_child >= 0 || from_output >= 0 || from_errors >= 0) {
        const auto now = Clock::now();
        if (now >= deadline) {
            outcome.timed_out = true;
            ::kill(child, SIGKILL);
            break;
        }
        // Typed keys the program has read, and no answer yet.
        if (terminal >= 0 && options.answer_seconds > 0 && answer_by == Clock::time_point::max() &&
            input_sent == input.size() && outcome.output_bytes == 0 && outcome.errors.empty()) {
            int unread = -1;
            if (::ioctl(terminal, FIONREAD, &unread) == 0 && unread == 0) {
                answer_by = now + std::chrono::seconds(options.answer_seconds);
            }
        }
        if (now >= answer_by && outcome.output_bytes == 0 && outcome.errors.empty()) {
            outcome.unanswered = true;
            ::kill(child, SIGKILL);
            break;
        }
        const bool sending = to_child >= 0 && input_sent < input.size() && now >= next_piece;
        const bool reading = now >= reading_from;
        auto wake = to_child >= 0 && !sending && input_sent < input.size() && next_piece < deadline ? next_piece : deadline;
        if (terminal >= 0 && options.answer_seconds > 0) {  // to look again at what is unread
            const auto soon = now + std::chrono::milliseconds(100);
            if (soon < wake) wake = soon;
        }
        if (!reading && reading_from < wake) wake = reading_from;
        pollfd watched[3] = {{sending ? to_child : -1, POLLOUT, 0}, {reading ? from_output : -1, POLLIN, 0}, {from_errors, POLLIN, 0}};
        const int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
        if (::poll(watched, 3, wait_ms) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        if (sending && watched[0].revents != 0) {
            const bool split = options.input_split > input_sent && options.input_split < input.size();
            const std::size_t piece_end = split ? options.input_split : input.size();
            if (input_sent > 0 && input_sent == options.input_split && options.input_empty_write) {
                check(::write(to_child, input.data(), 0) == 0, "write");  // a pipe takes it as nothing
            }
            const ssize_t sent = ::write(to_child, input.data() + input_sent, piece_end - input_sent);
            if (sent > 0) input_sent += static_cast<std::size_t>(sent);
            if (sent < 0 || (input_sent == input.size() && !hold_input)) {
                ::close(to_child);
                to_child = -1;
            } else if (input_sent == piece_end) {
                next_piece = Clock::now() + pause;
            }
        }
        if (reading && from_output >= 0 && watched[1].revents != 0) {
            std::size_t wanted = options.read_chunk < sizeof chunk ? options.read_chunk : sizeof chunk;
            if (options.read_limit - outcome.output_bytes < wanted) wanted = options.read_limit - outcome.output_bytes;
            if (filler_left > 0 && filler_left < wanted) wanted = filler_left;
            const ssize_t got = ::read(from_output, chunk, wanted);
            if (got > 0 && filler_left > 0) {
                filler_left -= static_cast<std::size_t>(got);
            } else if (got > 0) {
                const auto size = static_cast<std::size_t>(got);
                const std::size_t room = options.keep_limit - outcome.output.size();
                outcome.output.append(chunk, size < room ? size : room);
                outcome.output_bytes += size;
            }
            if (got <= 0 || outcome.output_bytes == options.read_limit) {
#ifdef __linux__
                if (got == 0 && filler_left == 0) outcome.output_pipe_size = ::fcntl(from_output, F_GETPIPE_SZ);
#endif
                ::close(from_output);
                from_output = -1;
            }
        }
        // Held input ends with the output, as a co-process closes its end
        // once it has the answer.
        if (hold_input && to_child >= 0 && from_output < 0) {
            ::close(to_child);
            to_child = -1;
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
    for (int end : {to_child, from_output, from_errors, terminal}) {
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
    outcome.ended_by_sigpipe = outcome.signal == SIGPIPE;
#ifdef __APPLE__
    outcome.peak_kib = usage.ru_maxrss / 1024;  // bytes there, KiB elsewhere
#else
    outcome.peak_kib = usage.ru_maxrss;
#endif
    outcome.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    outcome.sampled_cpu_ms = outcome.cpu_ms;
    return outcome;
}

#endif
