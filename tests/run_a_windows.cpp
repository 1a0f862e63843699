// The harness on Windows: the program's ends made for the options, the
// program started on them, its streams served, its status collected.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

#include "harness.h"
#include "run_a.h"
#include "target.h"

namespace {

using From = RunOptions::Input::From;
using To = RunOptions::Output::To;

// ---- The ends ---------------------------------------------------------------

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
// read here, with the child's end opened for writing, and for asking what
// kind of pipe it is (FILE_READ_ATTRIBUTES, as GetNamedPipeInfo needs).
void make_record_pipe(HANDLE& read_end, HANDLE& write_end) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1 << 16,
                                           GENERIC_WRITE | FILE_READ_ATTRIBUTES, Inherited::client);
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
// into this one, what a waiting read takes. The child may read its end's
// state (FILE_READ_ATTRIBUTES), as the probe does.
void make_nowait_pipe(HANDLE& read_end, HANDLE& write_end) {
    const NamedPipe pipe = make_named_pipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, 4096,
                                           GENERIC_WRITE | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, Inherited::client);
    set_pipe_mode(pipe.client, PIPE_READMODE_BYTE | PIPE_NOWAIT);
    read_end = pipe.server;
    write_end = pipe.client;
}

}  // namespace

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

namespace {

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

// The program's ends of its three streams and the test's; a closed stream
// is a missing handle.
struct Ends {
    HANDLE input = nullptr, output = nullptr, errors = nullptr;  // the program's
    HANDLE to_input = nullptr, from_output = nullptr, from_errors = nullptr;  // the test's
    HANDLE input_file = nullptr;     // From::file: the test keeps it, to tell the offset
    HANDLE output_server = nullptr;  // To::server_pipe: the test's copy, to disconnect it
};

Ends make_ends(const RunOptions& options) {
    Ends ends;
    switch (options.input.from) {
        case From::message_pipe:
            make_input_pipe(PIPE_TYPE_MESSAGE, PIPE_READMODE_MESSAGE | PIPE_WAIT, ends.input, ends.to_input);
            break;
        case From::nonblocking_pipe:
            make_input_pipe(PIPE_TYPE_BYTE, PIPE_READMODE_BYTE | PIPE_NOWAIT, ends.input, ends.to_input);
            break;
        case From::server_pipe:
            make_input_pipe(PIPE_TYPE_BYTE, PIPE_READMODE_BYTE | PIPE_WAIT, ends.input, ends.to_input);
            break;
        case From::file:
            // Directories open only with backup semantics.
            ends.input_file = ::CreateFileW(wide(options.input.path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            check(ends.input_file != INVALID_HANDLE_VALUE, options.input.path);
            ends.input = ends.input_file;
            break;
        case From::closed:
            break;
        default:
            check(::CreatePipe(&ends.input, &ends.to_input, &inheritable, 0) != 0, "CreatePipe");
    }
    switch (options.output.to) {
        case To::server_pipe:
            make_server_output(ends.from_output, ends.output, ends.output_server);
            break;
        case To::nonblocking_pipe:
            make_nowait_pipe(ends.from_output, ends.output);
            break;
        case To::nowait_message_pipe:
            make_nowait_message_pipe(static_cast<DWORD>(options.output.message_buffer), options.output.message_server,
                                     ends.from_output, ends.output);
            break;
        case To::file:
        case To::read_only_file: {
            const bool read_only = options.output.to == To::read_only_file;
            ends.output = ::CreateFileW(wide(options.output.path).c_str(), read_only ? GENERIC_READ : GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                        read_only ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            check(ends.output != INVALID_HANDLE_VALUE, options.output.path);
            break;
        }
        case To::closed:
            break;
        default:
            check(::CreatePipe(&ends.from_output, &ends.output, &inheritable, 0) != 0, "CreatePipe");
    }
    if (options.output.errors_as_records) {
        make_record_pipe(ends.from_errors, ends.errors);
    } else {
        check(::CreatePipe(&ends.from_errors, &ends.errors, &inheritable, 0) != 0, "CreatePipe");
    }
    for (HANDLE own_end : {ends.to_input, ends.from_output, ends.from_errors}) {
        if (own_end != nullptr) keep_from_child(own_end);
    }
    if (options.output.read_limit == 0) close_handle(ends.from_output);  // gone before the program starts
    return ends;
}

// ---- The program's start ----------------------------------------------------

// The program's path in Windows' own form, with backslashes, which the
// quoting has to carry through as a user's path would come.
std::string command_line(const Program& program) {
    std::string line;
    for (const char* const* word = target::launcher; program.launched && *word != nullptr; ++word) line += quoted(*word) + " ";
    std::string path = program.path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return line + quoted(path);
}

// Starts the program on its ends, of which only the test's stay open here;
// a slow start keeps its thread suspended meanwhile.
PROCESS_INFORMATION start(const Program& program, const RunOptions& options, Ends& ends) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ends.input;
    startup.hStdOutput = ends.output;
    startup.hStdError = ends.errors;
    std::wstring line = wide(command_line(program));
    const char* const seam = options.faults.seam;
    if (seam != nullptr) check(::SetEnvironmentVariableA(seam, "1") != 0, "SetEnvironmentVariable");
    const DWORD flags = options.faults.slow_start_seconds > 0 ? CREATE_SUSPENDED : 0;
    PROCESS_INFORMATION process{};
    check(::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process) != 0,
          "CreateProcess");
    if (seam != nullptr) ::SetEnvironmentVariableA(seam, nullptr);
    if (ends.input != ends.input_file) close_handle(ends.input);
    close_handle(ends.output);
    close_handle(ends.errors);
    if (flags != 0) {
        ::Sleep(static_cast<DWORD>(options.faults.slow_start_seconds) * 1000);
        check(::ResumeThread(process.hThread) != static_cast<DWORD>(-1), "ResumeThread");
    }
    return process;
}

// ---- Serving the streams ----------------------------------------------------

// The test's end of the program's standard input: the pieces, with their
// pauses, then the end of the input.
struct Sender {
    HANDLE to_child;
    const std::string* input;
    std::vector<Piece> pieces;
    HANDLE output_ended;  // held open until this is set, if not nullptr
    bool disconnect;      // a server's end: flushed and disconnected at the end
};

DWORD WINAPI send_input(void* context) {
    Sender& sender = *static_cast<Sender*>(context);
    const std::string& input = *sender.input;
    for (const Piece& piece : sender.pieces) {
        ::Sleep(static_cast<DWORD>(piece.pause_ms));
        DWORD sent = 0;
        if (piece.empty_write_first && !::WriteFile(sender.to_child, input.data(), 0, &sent, nullptr)) break;
        if (!::WriteFile(sender.to_child, input.data() + piece.begin, static_cast<DWORD>(piece.end - piece.begin), &sent, nullptr)) {
            break;
        }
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
    Intake intake;
    int* records;    // whole messages, or reads of a byte pipe
    HANDLE ended;    // set at the end, if not nullptr
    DWORD pause_ms;  // before the first read
    HANDLE server;   // disconnected at the limit, if not nullptr
};

DWORD WINAPI receive_output(void* context) {
    Receiver& receiver = *static_cast<Receiver*>(context);
    std::vector<char> chunk(1 << 16);
    ::Sleep(receiver.pause_ms);
    for (std::size_t wanted; (wanted = receiver.intake.next_read(chunk.size())) > 0;) {
        DWORD got = 0;
        const BOOL whole = ::ReadFile(receiver.from_child, chunk.data(), static_cast<DWORD>(wanted), &got, nullptr);
        // A message longer than the chunk comes in several reads; the
        // last ends it.
        if ((!whole && ::GetLastError() != ERROR_MORE_DATA) || (whole && got == 0)) break;
        receiver.intake.took(chunk.data(), got);
        if (whole) ++*receiver.records;
    }
    // Closed at the limit, as a reader that leaves early closes it.
    if (receiver.server != nullptr) ::DisconnectNamedPipe(receiver.server);
    close_handle(receiver.from_child);
    if (receiver.ended != nullptr) ::SetEvent(receiver.ended);
    return 0;
}

const auto ticks = [](const FILETIME& time) {  // of 100 ns
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
};

// Serves the three streams side by side, each on a thread of its own, so
// that no full pipe can stop the program while the test waits on another,
// until the program has ended or the deadline has passed. Returns the
// program's one thread's times, taken while it runs: under Wine they are
// read from the system's accounting, while the process's times stay near
// 0, and they are gone once it has ended.
unsigned long long serve(const RunOptions& options, const std::string& input, Ends& ends,
                         const PROCESS_INFORMATION& process, Outcome& outcome) {
    // Held input ends with the output, as a co-process closes its end once
    // it has the answer.
    HANDLE output_ended = options.input.held_open ? ::CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
    if (options.input.held_open) check(output_ended != nullptr, "CreateEvent");
    Sender sender{ends.to_input, &input, input_pieces(input, options.input), output_ended,
                  options.input.from == From::server_pipe};
    if (input.empty() && !options.input.held_open) close_handle(sender.to_child);
    std::size_t error_bytes = 0;
    int error_reads = 0;
    Receiver output{ends.from_output, output_intake(options.output, outcome), &outcome.output_writes, output_ended,
                    static_cast<DWORD>(options.output.pause_ms), ends.output_server};
    Receiver errors{ends.from_errors, errors_intake(outcome, error_bytes, error_reads), &outcome.error_writes, nullptr, 0,
                    nullptr};
    if (output.from_child == nullptr && output_ended != nullptr) ::SetEvent(output_ended);
    HANDLE threads[3];
    DWORD thread_count = 0;
    const auto start_thread = [&](LPTHREAD_START_ROUTINE serve_stream, void* stream) {
        threads[thread_count] = ::CreateThread(nullptr, 0, serve_stream, stream, 0, nullptr);
        check(threads[thread_count++] != nullptr, "CreateThread");
    };
    if (output.from_child != nullptr) start_thread(receive_output, &output);
    start_thread(receive_output, &errors);
    if (sender.to_child != nullptr) start_thread(send_input, &sender);

    unsigned long long thread_ticks = 0;
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(options.limits.timeout_seconds) * 1000;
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
    ::WaitForMultipleObjects(thread_count, threads, TRUE, INFINITE);
    for (DWORD i = 0; i < thread_count; ++i) close_handle(threads[i]);
    close_handle(output_ended);
    ends.to_input = ends.from_output = ends.from_errors = nullptr;  // closed by their threads
    return thread_ticks;
}

// ---- The status -------------------------------------------------------------

void collect_status(PROCESS_INFORMATION& process, unsigned long long thread_ticks, Ends& ends, Outcome& outcome) {
    close_handle(process.hThread);
    DWORD code = 0;
    check(::GetExitCodeProcess(process.hProcess, &code) != 0, "GetExitCodeProcess");
    record_ending({false, static_cast<int>(code)}, outcome);
    close_handle(ends.output_server);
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
    if (ends.input_file != nullptr) {
        LARGE_INTEGER position{};
        const LARGE_INTEGER zero{};
        if (::SetFilePointerEx(ends.input_file, zero, &position, FILE_CURRENT)) outcome.input_offset = position.QuadPart;
        close_handle(ends.input_file);
    }
}

}  // namespace

std::string process_id() { return std::to_string(::GetCurrentProcessId()); }

long long machine_clock_ms() { return static_cast<long long>(::GetTickCount64()); }

const char* full_device() { return nullptr; }

bool records_supported() { return true; }
bool strace_supported() { return false; }

Outcome run_program(const Program& program, const std::string& input, const RunOptions& options) {
    Ends ends = make_ends(options);
    PROCESS_INFORMATION process = start(program, options, ends);
    Outcome outcome;
    const unsigned long long thread_ticks = serve(options, input, ends, process, outcome);
    collect_status(process, thread_ticks, ends, outcome);
    return outcome;
}
