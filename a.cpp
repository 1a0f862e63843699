// a: read y, k and n from standard input and write every k·i − y with
// i ≥ 1 and y < k·i ≤ n, in increasing order, each followed by a space,
// or "-1" when there is none; then the line end.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#ifdef A_SEAMS
#include "tests/seams.h"  // a test build's calls, which fail as Wine's cannot
#endif
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

std::int64_t y, k, n;

namespace {

// ---- Platform -------------------------------------------------------------
//
// How bytes come in and leave, and how the line ends; nothing else differs
// between platforms. Each branch defines the same eight names:
//   line_end               the line end as written
//   receive(), give_back() bytes in, and the unread ones back to a file
//   send(), send_errors()  bytes out, to standard output or error
//   close_output()         whether the output's close lost nothing
//   expect_long_output()   a hint, before the first full block, that more follow
//   failure_text()         why the last call failed

enum class Sent { all, reader_gone, failed };

#ifdef _WIN32

// Text-mode output would turn the newline into CR LF; the CR LF is written
// here instead, so that each block leaves in one call, unscanned.
constexpr char line_end[] = "\r\n";

// The input is read raw: a CR is a blank either way, raw counts make the
// give-back exact, and a Ctrl-Z, where text mode would end the input, is
// neither a blank nor part of a number, so reading stops there all the same.

// The handles, not the C runtime's descriptors: the runtime would map
// errors its own way (Wine's gives EINVAL for a short write), and an
// invalid descriptor would end the run in its invalid-parameter handler.
HANDLE input_handle() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

DWORD last_failure = 0;

#ifndef ERROR_DISK_QUOTA_EXCEEDED  // the Windows SDK's name, missing from MinGW-w64's headers
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

// The words a POSIX system has for the errors that users meet most, which
// say more than Windows' own ("Access is denied."); the system's text for
// the rest, on one line.
const char* failure_text() {
    switch (last_failure) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_DISK_QUOTA_EXCEEDED:
            return "Disk quota exceeded";
        case ERROR_INVALID_HANDLE:
            return "Bad file descriptor";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "Not enough memory";
        default:
            break;
    }
    // In English where the system has it: ASCII, which every console code
    // page shows, and the language of the words above. Otherwise the
    // user's language, in the code page a console shows it in, not the ANSI
    // one FormatMessageA would give: cmd's `type` and PowerShell read a
    // redirected stream in that one too.
    static char text[1024];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = ::FormatMessageA(flags, nullptr, last_failure, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                    sizeof text, nullptr);
    if (length == 0) {
        static WCHAR wide[sizeof text];
        const DWORD wide_length =
            ::FormatMessageW(flags, nullptr, last_failure, 0, wide, sizeof wide / sizeof wide[0], nullptr);
        const UINT code_page = ::GetConsoleOutputCP() != 0 ? ::GetConsoleOutputCP() : CP_OEMCP;
        const int converted = wide_length == 0 ? 0
                                               : ::WideCharToMultiByte(code_page, 0, wide, static_cast<int>(wide_length),
                                                                       text, sizeof text - 1, nullptr, nullptr);
        length = converted > 0 ? static_cast<DWORD>(converted) : 0;
    }
    for (DWORD i = 0; i < length; ++i) {
        if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
    }
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length == 0) {  // no text for this code, or none that fits: its number
        std::snprintf(text, sizeof text, "Windows error %lu", static_cast<unsigned long>(last_failure));
        return text;
    }
    text[length] = '\0';
    return text;
}

// Set by the console when the user presses Ctrl+C or Ctrl+Break.
HANDLE interrupted = nullptr;

BOOL WINAPI note_interrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::SetEvent(interrupted);
    return FALSE;  // the default handler then ends the process
}

// What kind of input gives an empty read that is not its end.
enum class Source { other, pipe, console };

Source source_of(HANDLE input) {
    DWORD mode = 0;
    if (::GetConsoleMode(input, &mode)) return Source::console;
    // Sockets are FILE_TYPE_PIPE too, but an empty read there is the end.
    if (::GetFileType(input) == FILE_TYPE_PIPE && ::GetNamedPipeInfo(input, nullptr, nullptr, nullptr, nullptr)) {
        return Source::pipe;
    }
    return Source::other;
}

// Typed input, by ReadConsoleA. ReadFile's page says a console read that
// Ctrl+C cuts short fails with ERROR_OPERATION_ABORTED; ReadConsole's page
// does not say how the read returns. So either form is taken as the
// abort: a failure with that error, or a success with nothing read and
// that error set (the last error is cleared before the call, so a stale
// one cannot pass for it). Ctrl+Z comes as a byte, and at the start of a
// read it is the end, as ReadFile has it.
// Bytes read, 0 at the end, -1 on an error.
long receive_typed(HANDLE input, char* data, std::size_t capacity) {
    if (interrupted == nullptr) {
        interrupted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (interrupted != nullptr) ::SetConsoleCtrlHandler(note_interrupt, TRUE);
    }
    for (;;) {
        DWORD got = 0;
        ::SetLastError(ERROR_SUCCESS);
        // a_seams cuts the first read short, as a Ctrl+C may (tests/seams.h).
        const BOOL read = ::ReadConsoleA(input, data, static_cast<DWORD>(capacity), &got, nullptr);
        const DWORD error = ::GetLastError();
        if (read && got > 0) return data[0] == '\x1a' ? 0 : static_cast<long>(got);
        if (error != ERROR_OPERATION_ABORTED) {
            if (read) return 0;
            last_failure = error;
            return -1;
        }
        // Cut short by Ctrl+C: the input is unfinished, so nothing may be
        // answered. Where a handler was called, the default one ends the
        // process; where Ctrl+C is ignored (start /b, a parent that ignores
        // it, a debugger that takes it), none is, and reading goes on, as
        // in any console program.
        if (interrupted != nullptr && ::WaitForSingleObject(interrupted, 0) == WAIT_OBJECT_0) {
            ::ExitProcess(STATUS_CONTROL_C_EXIT);
        }
    }
}

// An empty or full PIPE_NOWAIT pipe offers nothing to wait on, so the
// program sleeps instead of spinning: 1 ms, then twice as long each time
// the pipe is still not ready, up to 16 ms: a reader that pauses for long
// costs few wake-ups, each of which tries a read or a write again.
class Backoff {
public:
    void wait() {
        ::Sleep(ms_);  // a_seams writes down each sleep (tests/seams.h)
        if (ms_ < 16) ms_ *= 2;
    }
    void reset() { ms_ = 1; }

private:
    DWORD ms_ = 1;
};

// Bytes read into data, 0 at the end of the input, -1 on an error.
long receive(char* data, std::size_t capacity) {
    const HANDLE input = input_handle();
    static const Source source = source_of(input);
    if (source == Source::console) return receive_typed(input, data, capacity);
    Backoff backoff;
    for (;;) {
        DWORD got = 0;
        // a_seams refuses some of these reads, as an empty PIPE_NOWAIT pipe
        // does (tests/seams.h).
        if (::ReadFile(input, data, static_cast<DWORD>(capacity), &got, nullptr)) {
            // A zero-length write to a pipe; the end of a pipe is
            // ERROR_BROKEN_PIPE.
            if (got == 0 && source == Source::pipe) continue;
            return static_cast<long>(got);
        }
        const DWORD error = ::GetLastError();
        // The writer of a pipe has closed it, or the server has
        // disconnected it after flushing (the documented way for a server
        // to end a client's input): that is the end of the input.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return 0;
        // A message longer than the read: the bytes read are valid, and
        // the rest of the message comes with the next read.
        if (error == ERROR_MORE_DATA) return static_cast<long>(got);
        if (error == ERROR_NO_DATA) {  // an empty PIPE_NOWAIT pipe
            backoff.wait();
            continue;
        }
        last_failure = error;
        return -1;
    }
}

// Leaves the unread bytes of a file for whoever reads it next.
void give_back(std::size_t unread) {
    const HANDLE input = input_handle();
    if (unread == 0 || ::GetFileType(input) != FILE_TYPE_DISK) return;
    LARGE_INTEGER distance;
    distance.QuadPart = -static_cast<LONGLONG>(unread);
    ::SetFilePointerEx(input, distance, nullptr, FILE_CURRENT);
}

// The most one write to the handle may ask for. A message-mode pipe that
// does not wait (PIPE_NOWAIT) takes a write whole or not at all, so one
// larger than its buffer would never go; any other handle takes a block,
// far less than one call can take.
std::size_t largest_write(HANDLE handle) {
    constexpr std::size_t any = static_cast<std::size_t>(-1);
    DWORD flags = 0, out_size = 0, in_size = 0;
    if (!::GetNamedPipeInfo(handle, &flags, &out_size, &in_size, nullptr) || (flags & PIPE_TYPE_MESSAGE) == 0) {
        return any;
    }
    // The state needs read access to the handle; where it is not there,
    // the pipe is taken for one that does not wait, which costs only the
    // size of the writes.
    DWORD state = 0;
    // a_seams refuses this call, as Windows does without read access (tests/seams.h).
    if (::GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) && (state & PIPE_NOWAIT) == 0) {
        return any;
    }
    // The server's writes fill its outbound buffer, a client's the
    // server's inbound one; a size of 0 is a buffer that grows.
    const DWORD buffer = (flags & PIPE_SERVER_END) != 0 ? out_size : in_size;
    return buffer == 0 ? any : buffer;
}

Sent send_to(HANDLE handle, const char* data, std::size_t size) {
    const std::size_t largest = largest_write(handle);
    Backoff backoff;
    while (size > 0) {
        const std::size_t asked = size < largest ? size : largest;
        DWORD written = 0;
        // a_seams makes some of these to standard output take nothing, as a
        // full PIPE_NOWAIT pipe does (tests/seams.h).
        if (!::WriteFile(handle, data, static_cast<DWORD>(asked), &written, nullptr)) {
            const DWORD error = ::GetLastError();
            // Windows reports a reader that has gone as ERROR_NO_DATA when
            // it left before the write, as ERROR_BROKEN_PIPE otherwise.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
                return Sent::reader_gone;
            }
            last_failure = error;
            return Sent::failed;
        }
        // A PIPE_NOWAIT pipe took nothing: ask again for as much, which
        // fits once the reader has made room.
        if (written == 0) {
            backoff.wait();
        } else {
            backoff.reset();
        }
        data += written;
        size -= written;
    }
    return Sent::all;
}

Sent send(const char* data, std::size_t size) { return send_to(output_handle(), data, size); }

void send_errors(const char* data, std::size_t size) { send_to(::GetStdHandle(STD_ERROR_HANDLE), data, size); }

// Closing a handle reports no lost write here.
bool close_output() { return true; }

// A pipe's buffer is fixed when the pipe is made (CreatePipe's size), and
// nothing can change it afterwards.
void expect_long_output() {}

#else

constexpr char line_end[] = "\n";

// Waits on a descriptor left non-blocking by whoever opened it.
void wait_for(int descriptor, short event) {
    pollfd ready = {descriptor, event, 0};
    ::poll(&ready, 1, -1);
}

// Bytes read into data, 0 at the end of the input, -1 on an error.
long receive(char* data, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, capacity);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_for(STDIN_FILENO, POLLIN);
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

// Leaves the unread bytes of a file for whoever reads it next; a pipe or
// a terminal cannot take them back.
void give_back(std::size_t unread) {
    if (unread > 0) ::lseek(STDIN_FILENO, -static_cast<off_t>(unread), SEEK_CUR);
}

Sent send_to(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written >= 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_for(descriptor, POLLOUT);
        } else if (errno == EPIPE) {
            return Sent::reader_gone;
        } else if (errno != EINTR) {
            return Sent::failed;
        }
    }
    return Sent::all;
}

// SIGPIPE keeps its default, so a reader that has gone ends the run at the
// write that finds it gone; EPIPE arrives only where SIGPIPE is ignored.
Sent send(const char* data, std::size_t size) { return send_to(STDOUT_FILENO, data, size); }

void send_errors(const char* data, std::size_t size) { send_to(STDERR_FILENO, data, size); }

// A default pipe holds 64 KiB, so its reader wakes for every block the
// writer sends; with 1 MiB both sides run, and "0 1 100000000" into a
// reader took 0.34 of the time, 0.45 to 0.56 with the two pinned to a
// core each, as fast as unformatted blocks into that pipe (Zen 5;
// bench/RESULTS.md, "Every compiler's build"); `a | cat > /dev/null`,
// unpinned on a Zen 3 virtual machine, gained nothing by it (the default
// pipe took 0.87 to 1.02 of the time; "A long output into cat"). 1 MiB
// is the default /proc/sys/fs/pipe-max-size, which any process may ask
// for; a pipe that is larger already (its reader may have made it so) is
// left as it is, and a refused request (EPERM past the user's limit,
// EBUSY, EINVAL, ENOSYS on old kernels) leaves the pipe as it was. On anything but a pipe, the first
// call fails with EBADF. macOS grows its pipes by itself; other systems
// have no such call.
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
void expect_long_output() {
    constexpr int wanted = 1 << 20;
    const int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    if (size > 0 && size < wanted) ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, wanted);
}
#else
void expect_long_output() {}
#endif

// Some file systems report a lost write only when the file is closed.
bool close_output() { return ::close(STDOUT_FILENO) == 0 || errno == EINTR; }

const char* failure_text() { return std::strerror(errno); }

#endif

// ---------------------------------------------------------------------------

// The message leaves in one write, so that it stays one line in a log
// that other processes write to as well.
[[noreturn]] void fail(const char* message, const char* reason = "") {
    char text[1024];  // room for the longest reason the system gives
    std::size_t length = 0;
    const std::size_t room = sizeof text - (sizeof line_end - 1);
    for (const char* part : {"a: ", message, reason}) {
        const std::size_t size = std::strlen(part);
        const std::size_t taken = size < room - length ? size : room - length;
        std::memcpy(text + length, part, taken);
        length += taken;
    }
    std::memcpy(text + length, line_end, sizeof line_end - 1);
    send_errors(text, length + sizeof line_end - 1);
    std::exit(1);
}

// Writes every byte or ends the run. A reader that has gone has asked for
// no more: the run ends quietly, as SIGPIPE ends it, but not as a success.
void write_all(const char* data, std::size_t size) {
    switch (send(data, size)) {
        case Sent::all:
            return;
        case Sent::reader_gone:
            std::exit(1);
        case Sent::failed:
            fail("write error: ", failure_text());
    }
}

// ---- Input ----------------------------------------------------------------
//
// Each value is read as formatted extraction reads a signed 64-bit integer:
// blanks skipped, an optional sign, decimal digits up to the first
// non-digit, which is left unread. A number outside the range fails the read
// and is not stored.

char input[4096];
std::size_t input_at = 0;
std::size_t input_end = 0;
bool input_ended = false;

// The next byte, not yet taken; -1 at the end of the input. Once the end
// has been seen nothing more is read: a terminal gives more after Ctrl-D.
int peek() {
    if (input_ended) return -1;
    if (input_at == input_end) {
        const long got = receive(input, sizeof input);
        if (got < 0) fail("read error: ", failure_text());
        input_at = 0;
        input_end = static_cast<std::size_t>(got);
        if (got == 0) {
            input_ended = true;
            return -1;
        }
    }
    return static_cast<unsigned char>(input[input_at]);
}

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }  // \t \n \v \f \r
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Whether a value was read, and why not if it was not: skipped stands for
// a value not tried, after an earlier one failed.
enum class Read { ok, skipped, missing, not_an_integer, out_of_range };

// What stood where a value was expected, quoted for the message: the sign
// taken and what has already been read after it, up to a blank, never more
// input than has arrived. Bytes outside printable ASCII are escaped, so
// that nothing from the input can move a terminal's cursor or change its
// colours.
char found[64];

void note_found(const char* taken) {
    constexpr std::size_t shown = 8;  // characters at most, then "..."
    char* p = found;
    *p++ = '"';
    std::size_t count = 0;
    auto put = [&](unsigned char c) {
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            *p++ = static_cast<char>(c);
        } else {
            constexpr char hex[] = "0123456789abcdef";
            *p++ = '\\';
            *p++ = 'x';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 15];
        }
        ++count;
    };
    for (; *taken != '\0'; ++taken) put(static_cast<unsigned char>(*taken));
    std::size_t at = input_at;
    for (; at < input_end && !is_blank(static_cast<unsigned char>(input[at])); ++at) {
        if (count == shown) {
            std::memcpy(p, "...", 3);
            p += 3;
            break;
        }
        put(static_cast<unsigned char>(input[at]));
    }
    *p++ = '"';
    *p = '\0';
}

Read read_value(std::int64_t& target) {
    int c = peek();
    while (is_blank(c)) {
        ++input_at;
        c = peek();
    }
    if (c < 0) return Read::missing;
    const bool negative = c == '-';
    const bool signed_value = c == '-' || c == '+';
    const char sign[] = {static_cast<char>(c), '\0'};
    if (signed_value) {
        ++input_at;
        c = peek();
    }
    if (!is_digit(c)) {
        note_found(signed_value ? sign : "");
        return Read::not_an_integer;
    }
    // The magnitude may reach 2^63 for a negative number: unsigned holds it.
    const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0 : 1);
    std::uint64_t magnitude = 0;
    bool in_range = true;
    do {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) {
            in_range = false;  // the digits are still taken
        } else {
            magnitude = magnitude * 10 + digit;
        }
        ++input_at;
        c = peek();
    } while (is_digit(c));
    if (!in_range) return Read::out_of_range;
    target = negative ? -static_cast<std::int64_t>(magnitude - 1) - 1 : static_cast<std::int64_t>(magnitude);
    return Read::ok;
}

// A switch, not a table indexed by the value: the compiler names a case
// left out (-Wswitch), and no reordering can pair a value with another's text.
const char* reason_for(Read why) {
    switch (why) {
        case Read::ok:
        case Read::skipped:
            break;
        case Read::missing:
            return " is missing; expected three integers: y k n";
        case Read::not_an_integer:
            return " is not an integer";
        case Read::out_of_range:
            return " is outside -9223372036854775808..9223372036854775807";
    }
    return "";
}

// after: what the quote follows in the input, for a value after the first.
[[noreturn]] void fail_to_read(const char* name, Read why, const char* after) {
    if (why != Read::not_an_integer) fail(name, reason_for(why));
    // The beginning stays as it was, for scripts that match it.
    char reason[128];
    std::snprintf(reason, sizeof reason, "%s: %s%s", reason_for(why), found, after);
    fail(name, reason);
}

// After a failed read no later value is read, as with a stream that has
// failed. What was read past the last value goes back to a seekable input.
void read_input() {
    const Read y_read = read_value(y);
    const Read k_read = y_read == Read::ok ? read_value(k) : Read::skipped;
    // An unreadable n stays 0, and the answer is then "-1" for any k ≥ 1.
    if (k_read == Read::ok) read_value(n);
    give_back(input_end - input_at);
    if (y_read != Read::ok) fail_to_read("y", y_read, "");
    if (k_read != Read::ok) fail_to_read("k", k_read, " follows y");
}

// The values of the output: first, first + step, … (count of them).
// Every one of them lies in 1 … 2^64 − 1.
struct Progression {
    std::uint64_t first;
    std::uint64_t step;
    std::uint64_t count;
};

// Needs 1 ≤ k ≤ n. Starts at the first multiple above y instead of
// walking up to it, so the time follows the output, not n / k.
Progression progression() {
    const auto step = static_cast<std::uint64_t>(k);
    // y ≥ k ≥ 1 makes y / k the floor, and y / k + 1 ≤ 2^63 fits unsigned.
    const std::uint64_t first_i = y < k ? 1 : static_cast<std::uint64_t>(y / k) + 1;
    const auto last_i = static_cast<std::uint64_t>(n / k);
    if (first_i > last_i) return {0, step, 0};
    // k·first_i ≤ n and n − y < 2^64, so the difference taken modulo 2^64
    // is the exact value.
    return {step * first_i - static_cast<std::uint64_t>(y), step, last_i - first_i + 1};
}

// ---- Output ---------------------------------------------------------------
//
// A value is written as groups of four decimal digits, taken from a table.
// Consecutive values differ by the step, so the groups are advanced by the
// step's groups with carries instead of dividing each value anew. Only the
// few low groups that the step reaches change from one value to the next;
// the digits above them are kept as text and copied whole.

// The writer's hints, each in the form every compiler reads: its speed must
// not hang on the compiler, the optimisation level or -march (bench/flags.sh;
// bench/RESULTS.md, "The writer at every level and -march").

// GCC builds this section as -O3 builds it, at any level that optimises
// (-Og too): at -O1 it kept the loops' values on the stack and called the
// helpers, 1.41 to 2.04 times the processor time of the default build on
// Zen 3, and at -Os it neither rotated nor aligned the loops (1.05 to 2.11
// on Zen 5, "Every compiler's build"). An optimize attribute on the two
// writers does as well today, but the helpers they inline would be made at
// the builder's level first; the pragma makes the whole section as the
// default build does. -O0 is left alone, for the debugger. The pragma also
// starts each loop a 64-byte line, as the section's own need, whatever
// loop alignment the rest of the program is built with: GCC 12 then makes
// the section's instructions as -falign-loops=64 does, and without that
// flag its every build kept its speed ("The writer's loops aligned by the
// code", bench/RESULTS.md). clang has no such pragma; what it needs at
// -O1 and -Os is asked for below, a hint at a time.
#if defined(__OPTIMIZE__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3", "align-loops=64")
#endif

// A packager's -O2 build left the loops over groups rolled and the helpers
// called, and took 2.3 times as long for 20-digit values ("Earlier
// results"), so those loops ask to be unrolled and the helpers to be
// inlined.
#if defined(__GNUC__) || defined(__clang__)  // GCC, clang and clang-cl
#define A_UNROLLED _Pragma("GCC unroll 8")
#define A_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define A_UNROLLED
#define A_ALWAYS_INLINE __forceinline
#else
#define A_UNROLLED
#define A_ALWAYS_INLINE inline
#endif

// Marks a branch that is seldom taken, where the compiler can be told so.
// A macro, read at the branch itself: clang drops the hint inside a helper
// function before it inlines the helper, and then weighs the branch evenly.
#if defined(__has_builtin)
#if __has_builtin(__builtin_expect)
#define A_RARELY(condition) __builtin_expect(!!(condition), 0)
#endif
#endif
#ifndef A_RARELY
#define A_RARELY(condition) (condition)
#endif

// Keeps a branch a branch where the compiler would turn it into a select:
// an empty asm statement cannot be executed speculatively. clang, with no
// weight on the branch, made a carry between low groups a cmp/cmov/sbb on
// the chain from one value to the next; GCC keeps the branch by itself.
#if defined(__clang__)
#define A_KEEP_BRANCH() __asm__("")
#else
#define A_KEEP_BRANCH() ((void)0)
#endif

// Hides a constant's value from the optimiser, so that it is held in a
// register instead of being folded into each use. aarch64 cannot compare
// with 10000 as an immediate, and clang tested value >= 10000 as
// (value >> 4) >= 625, an instruction more for every value, where GCC
// keeps the bound in a register. x86 compares with it as an immediate,
// and a register more for it cost the four-group writer a spill; but
// clang's -Os, which lays that writer's carries in line, made its loop
// 129 bytes so, and on Zen 5 that loop, starting a line, runs at full
// speed only within two lines (GCC's is 128 bytes, and one byte more, put
// in by hand, made it take 1.22 times as long): with the bound in a
// register it is 115 bytes, and 20-digit values took 0.93 instead of 1.23
// times the default build's time ("The writer at every level and -march").
#if (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
#define A_IN_REGISTER(variable) __asm__("" : "+r"(variable))
#elif defined(__clang__) && defined(__OPTIMIZE_SIZE__) && defined(__x86_64__)
#define A_IN_REGISTER(variable) __asm__("" : "+r"(variable))
#else
#define A_IN_REGISTER(variable) ((void)0)
#endif

// Keeps each group's sum where it is written, before the carries: clang
// moved a sum down to the carry test after it, which made each test three
// instructions, more than its -O1 and -O2 copy into the carry's block
// (Zig's clang 16 did so at -O3 too), so it laid the carries in the way of
// the common case, a jump over each; the four-group loop took 1.19 to
// 1.21 times the default build's time for 20-digit values on Zen 5, and
// 0.88 to 0.90 with the sums kept ("The writer at every level and
// -march"). GCC sums first by itself.
#if defined(__clang__)
#define A_SUMMED(variable) __asm__("" : "+r"(variable))
#else
#define A_SUMMED(variable) ((void)0)
#endif

// Of three groups the lowest group's sum alone is kept, but each where
// clang optimises for size: all three kept, clang -O1 took 1.011 to 1.025
// times the time of the build before A_SUMMED for step 10000019 (a carry
// every tenth value), -O2 -march=native and Zig's up to 1.02, and none
// kept, -O2 1.74 (by the bytes of its loop, carries in line); the lowest
// alone, 0.98 to 1.01 at every level, and -Os 0.985 with all three ("Zen 5:
// clang's three-group loop" in bench/RESULTS.md).
#if defined(__OPTIMIZE_SIZE__)
constexpr bool three_groups_keep_lowest_sum_alone = false;
#else
constexpr bool three_groups_keep_lowest_sum_alone = true;
#endif

// Makes the optimiser forget how a variable's value came about, so that it
// cannot address memory from an older value instead. The run loops move the
// cursor before the groups' stores and address them from its new place;
// where the compiler addressed them from the old one, the move came after
// the stores, and on Zen 3 clang's three-group loop took 1.12 times as long
// at -O1, -O2 and -Os (its four-group loop 1.15 at -O2; "The writer at
// every level and -march"); GCC moves the cursor early by itself.
#if defined(__GNUC__) || defined(__clang__)
#define A_OPAQUE(variable) __asm__("" : "+r"(variable))
#else
#define A_OPAQUE(variable) ((void)0)
#endif

// Ends a run loop's pass: nothing moves across an asm statement, so the
// count's decrement stays beside the branch that tests it, where the
// processor fuses the two. Tuned for Zen 3 (-march=native), GCC and clang
// moved the last store between them, and GCC's three- and four-group loops
// took 1.11 and 1.13 times as long on Zen 3 (bench/RESULTS.md, "The writer
// at every level and -march"). An asm statement in the loop also keeps
// clang from unrolling it, which its -march=native did eight times to the
// one-group loop, whose end then counted by eight.
#if defined(__GNUC__) || defined(__clang__)
#define A_END_OF_PASS() __asm__("")
#else
#define A_END_OF_PASS() ((void)0)
#endif

// Starts the next run loop a 64-byte line, at every level that optimises:
// clang aligns no loop of a function optimised for size (-Os, -Oz),
// whatever -falign-loops asks, and has no attribute to lift that; its -Os
// build took 1.21 to 1.24 times as long for steps 1003 to 1000003, and
// 1.16 for 20-digit values, on Zen 3 ("The writer at every level and
// -march"). At the other levels it starts the loops a line without
// -falign-loops too, and beside that flag it freed a register of the
// four-group loop (0.95 to 0.98 of the time for 20-digit values, Zen 5);
// the flag is still needed there, for the carry blocks that clang lays out
// of line: unaligned, the three-group loop took 1.6 times as long for step
// 10000019 ("The writer's loops aligned by the code"). The directive is
// the last thing before the loop because an asm goto ends its block, so
// that the compiler puts nothing after it; its label is the loop's exit,
// which control never reaches through it, for the label of an asm goto
// gets an endbr64 under -fcf-protection, an instruction more in every
// pass. As the GCC section's pragma, it holds whatever loop alignment the
// rest of the program is built with.
#if defined(__clang__) && defined(__OPTIMIZE__)
#define A_ALIGN_NEXT_LOOP(exit) __asm__ goto(".p2align 6" : : : : exit)
#define A_LOOP_EXIT(exit) \
    exit:
#else
#define A_ALIGN_NEXT_LOOP(exit) ((void)0)
#define A_LOOP_EXIT(exit)
#endif

constexpr std::uint32_t group = 10000;

// Four digits per entry, zero-padded: "0000" "0001" … "9999". An unpadded
// read ends where its entry ends, so no read goes past the last entry.
// Spelled out by the preprocessor, not computed by a constexpr function:
// that took MSVC past its default limit of constant-evaluation steps.
#define A_DIGITS_1(prefix) \
    prefix "0" prefix "1" prefix "2" prefix "3" prefix "4" prefix "5" prefix "6" prefix "7" prefix "8" prefix "9"
#define A_DIGITS_2(prefix)                                                                                   \
    A_DIGITS_1(prefix "0") A_DIGITS_1(prefix "1") A_DIGITS_1(prefix "2") A_DIGITS_1(prefix "3")              \
    A_DIGITS_1(prefix "4") A_DIGITS_1(prefix "5") A_DIGITS_1(prefix "6") A_DIGITS_1(prefix "7")              \
    A_DIGITS_1(prefix "8") A_DIGITS_1(prefix "9")
#define A_DIGITS_3(prefix)                                                                                   \
    A_DIGITS_2(prefix "0") A_DIGITS_2(prefix "1") A_DIGITS_2(prefix "2") A_DIGITS_2(prefix "3")              \
    A_DIGITS_2(prefix "4") A_DIGITS_2(prefix "5") A_DIGITS_2(prefix "6") A_DIGITS_2(prefix "7")              \
    A_DIGITS_2(prefix "8") A_DIGITS_2(prefix "9")
#define A_DIGITS_4                                                                                           \
    A_DIGITS_3("0") A_DIGITS_3("1") A_DIGITS_3("2") A_DIGITS_3("3") A_DIGITS_3("4") A_DIGITS_3("5")          \
    A_DIGITS_3("6") A_DIGITS_3("7") A_DIGITS_3("8") A_DIGITS_3("9")

constexpr char digit_groups[] = A_DIGITS_4;
static_assert(sizeof digit_groups == 4 * group + 1, "one entry of four digits for each group value");

A_ALWAYS_INLINE unsigned digit_count(std::uint32_t i) {  // i < 10^4
    return 1 + (i >= 10) + (i >= 100) + (i >= 1000);
}

// Writes i < 10^4 with leading zeros (four bytes).
A_ALWAYS_INLINE char* put_padded(char* to, std::uint32_t i) {
    std::memcpy(to, digit_groups + 4 * std::size_t{i}, 4);
    return to + 4;
}

// Writes i < 10^4 without leading zeros. Stores four bytes: the ones past
// the digits are overwritten by what follows.
A_ALWAYS_INLINE char* put_unpadded(char* to, std::uint32_t i) {
    const unsigned length = digit_count(i);
    std::memcpy(to, digit_groups + 4 * std::size_t{i} + 4 - length, 4);
    return to + length;
}

// The writer's cost is the number of its stores, so the last group and the
// space after it go in one: the processor time into a file fell to 0.97 of
// the build before for step 1 and to 0.88 for 20-digit values
// (bench/RESULTS.md, "The writer's stores"). That
// store is put together in a register, in the target's byte order; where
// the compiler does not name it, it falls back to two. A_GENERIC_STORES
// builds that fallback anywhere, so that a test lane holds it too, and
// with it the plain copy of the kept text that MSVC builds.
#if defined(A_GENERIC_STORES)
constexpr bool wide_stores = false, little_endian = true;
#elif defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool wide_stores = true, little_endian = true;
#elif defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool wide_stores = true, little_endian = false;
#elif defined(_MSC_VER)  // every target of MSVC is little-endian
constexpr bool wide_stores = true, little_endian = true;
#else
constexpr bool wide_stores = false, little_endian = true;
#endif

// The four digits of i < 10^4 as a word that holds them in memory order.
A_ALWAYS_INLINE std::uint32_t group_word(std::uint32_t i) {
    std::uint32_t word;
    std::memcpy(&word, digit_groups + 4 * std::size_t{i}, 4);
    return word;
}

// Stores the bytes of `first`, then those of `second`: eight bytes.
A_ALWAYS_INLINE void store_pair(char* to, std::uint32_t first, std::uint32_t second) {
    if constexpr (wide_stores) {
        const std::uint64_t pair = little_endian ? first | std::uint64_t{second} << 32
                                                 : std::uint64_t{first} << 32 | second;
        std::memcpy(to, &pair, 8);
    } else {
        std::memcpy(to, &first, 4);
        std::memcpy(to + 4, &second, 4);
    }
}

constexpr char four_spaces[] = "    ";

// Writes i < 10^4 with leading zeros and the space after it. Stores eight
// bytes: the three past the space are overwritten by what follows.
A_ALWAYS_INLINE char* put_last_padded(char* to, std::uint32_t i) {
    std::uint32_t spaces;
    std::memcpy(&spaces, four_spaces, 4);
    store_pair(to, group_word(i), spaces);
    return to + 5;
}

// Writes groups[0 … count) with leading zeros, the last one with the space
// after it. Pairs of groups in one 8-byte store were slower on Zen 3:
// putting the pair together in a register costs more than the store it
// saves.
template <int count>
A_ALWAYS_INLINE char* put_groups(char* to, const std::uint32_t* groups) {
    A_UNROLLED
    for (int i = 0; i < count - 1; ++i) to = put_padded(to, groups[i]);
    return put_last_padded(to, groups[count - 1]);
}

// 64 KiB blocks, the fastest size into a pipe: into a default pipe of
// 64 KiB they ran at 0.75 to 0.9 of the time of 128 KiB blocks, which split
// across the reader's wake-ups ("Earlier results" in bench/RESULTS.md);
// into the 1 MiB pipe that a long output asks for, 64 KiB stayed the
// fastest of 32 KiB to 1 MiB ("Every compiler's build"). To a file or
// /dev/null the size hardly matters.
constexpr std::size_t block_size = std::size_t{1} << 16;
// A value takes at most 20 digits and a space. Its stores may reach past
// its end: the last group's store three bytes past the space, the 16-byte
// copy of the kept text of its leading digits up to 15 bytes past that
// text.
constexpr std::size_t longest_value = 21;
constexpr std::size_t last_store_spare = 3;
constexpr std::size_t kept_copy_size = 16;
static_assert(kept_copy_size >= 20 - 4, "the digits above one group of a 20-digit value must fit the copy");
// values_that_fit() lets a value begin at the end of a block at the
// latest, so the slack past the block must take all the stores of one value.
constexpr std::size_t slack = 64;
static_assert(slack >= longest_value + last_store_spare && slack >= kept_copy_size,
              "a value begun at the end of a block overflows");

alignas(64) char buffer[block_size + slack];
char* out = buffer;

// Sends out a full block and keeps the few bytes written past it. More
// follows a full block, so the first one tells the platform that the
// output is long: a short one makes no call for it.
void flush_full_block() {
    static bool told = false;
    if (!told) {
        told = true;
        expect_long_output();
    }
    write_all(buffer, block_size);
    const std::size_t left = static_cast<std::size_t>(out - (buffer + block_size));
    std::memmove(buffer, buffer + block_size, left);
    out = buffer + left;
}

// Sends out the block once it is full.
void flush_if_full() {
    if (out >= buffer + block_size) flush_full_block();
}

// How many of the remaining values can be written from out on before the
// block must be checked again: the last may begin at the block's end.
std::uint64_t values_that_fit(std::uint64_t remaining) {
    const std::uint64_t fit = static_cast<std::size_t>(buffer + block_size - out) / longest_value + 1;
    return fit < remaining ? fit : remaining;
}

// The kept text of a value's leading digits, right-aligned and ending at
// kept_end; kept_copy_size bytes from its start stay readable.
char kept_text[32 + kept_copy_size];
char* const kept_end = kept_text + 32;
char* kept_begin = kept_end;

void format_kept(std::uint64_t leading) {  // leading ≥ 1, below 10^16
    char* p = kept_end;
    while (leading >= group) {
        p -= 4;
        put_padded(p, static_cast<std::uint32_t>(leading % group));
        leading /= group;
    }
    // Written padded, so that no store reaches into the digits after it.
    const auto lead = static_cast<std::uint32_t>(leading);
    put_padded(p - 4, lead);
    kept_begin = p - digit_count(lead);
}

// Adds one to the kept text in place; a carry out of its first digit
// lengthens it by one.
void increment_kept() {
    char* p = kept_end;
    while (p > kept_begin && p[-1] == '9') *--p = '0';
    if (p > kept_begin) {
        ++p[-1];
    } else {
        *--kept_begin = '1';
    }
}

// Number of values of p[done …] below the bound, at most its count.
std::uint64_t count_below(const Progression& p, std::uint64_t done, std::uint64_t bound) {
    const std::uint64_t value = p.first + done * p.step;
    if (value >= bound) return 0;
    const std::uint64_t below = (bound - value - 1) / p.step + 1;
    const std::uint64_t remaining = p.count - done;
    return below < remaining ? below : remaining;
}

// Splits a number into its lowest `groups` groups, the highest first.
template <int groups>
A_ALWAYS_INLINE void split(std::uint64_t number, std::uint32_t (&parts)[groups]) {
    A_UNROLLED
    for (int i = groups - 1; i >= 0; --i) {
        parts[i] = static_cast<std::uint32_t>(number % group);
        number /= group;
    }
}

// Adds the step's groups to the value's, with the carries between them; a
// carry out of the highest is the caller's, tested at its own branch. The
// sums come first and the carries after them, lowest first: each sum stays
// below two groups, so one carry settles a group, and no carry is added on
// the common path (two instructions fewer a group). Branches, not selects:
// predicted, they keep the carry tests off the chain from one value to the
// next (step 100003: 60 against 98 ms, Zen 5, "The writer's loops, placed"
// in bench/RESULTS.md; step 1: 113 against 150 ms, Zen 3, "Earlier
// results"). A carry between the low groups can come every tenth value
// (step 1003), so it is not marked rare: laid out in line it took 65
// against 94 ms there, while the carry into the kept text, which the margin
// below keeps rare, stays out of line. The highest group's carry was once
// returned here and tested again by the caller: clang's -O1, which does not
// thread jumps, tested it twice and laid the loop out unrotated, up to 1.26
// times the processor time of the default build on Zen 3 ("The writer at
// every level and -march").
// `bound` is group, held in a register (A_IN_REGISTER) by the caller.
template <int groups>
A_ALWAYS_INLINE void add_step(std::uint32_t (&value)[groups], const std::uint32_t (&step)[groups],
                              std::uint32_t bound) {
    constexpr bool lowest_sum_alone = groups == 3 && three_groups_keep_lowest_sum_alone;
    A_UNROLLED
    for (int i = 0; i < groups; ++i) {
        value[i] += step[i];
        if constexpr (!lowest_sum_alone) A_SUMMED(value[i]);
    }
    if constexpr (lowest_sum_alone) A_SUMMED(value[groups - 1]);
    A_UNROLLED
    for (int i = groups - 1; i > 0; --i) {
        if (value[i] >= bound) {
            A_KEEP_BRANCH();
            value[i] -= group;
            ++value[i - 1];
        }
    }
}

// Writes count values of p from p[done] on, all of `groups` groups: the
// highest without leading zeros, the others padded. The highest group stays
// below 10^4 for every value written; only the advance after the last one
// may carry out of it.
template <int groups>
void write_in_groups(const Progression& p, std::uint64_t done, std::uint64_t count) {
    std::uint32_t value[groups];
    std::uint32_t step[groups];
    split(p.first + done * p.step, value);
    // Only the step's lowest groups: a larger step leaves at most one value
    // of this length, and the advance after it is never written.
    split(p.step, step);
    std::uint32_t bound = group;
    A_IN_REGISTER(bound);
    while (count > 0) {
        flush_if_full();
        std::uint64_t run = values_that_fit(count);
        count -= run;
        char* cursor = out;
        for (; run > 0; --run) {
            cursor = put_unpadded(cursor, value[0]);
            if constexpr (groups == 1) {
                *cursor++ = ' ';
            } else {
                cursor = put_groups<groups - 1>(cursor, value + 1);
            }
            add_step(value, step, bound);
        }
        out = cursor;
    }
}

// The kept text's copy as one value that registers hold. clang kept an
// array of its bytes on the stack and read it back for every value, but
// holds a vector in a register; GCC holds the array in one, and a vector
// in two, copied from one to the other for every value.
#if defined(__clang__) && !defined(A_GENERIC_STORES)
typedef char KeptCopy __attribute__((vector_size(kept_copy_size)));
#else
struct KeptCopy {
    char bytes[kept_copy_size];
};
#endif
static_assert(sizeof(KeptCopy) == kept_copy_size, "the kept text's copy is one 16-byte value");

// Copies the kept text's 16 bytes. glibc's fortified memcpy hands the
// copy's address to its size check, which folds away here (the local's
// size is known, the cursor's room is not), and that alone made clang keep
// the copy on the stack and read it back for every value; the builtin is
// the same copy without the wrapper.
A_ALWAYS_INLINE void copy_kept(void* to, const void* from) {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(A_GENERIC_STORES)
    __builtin_memcpy(to, from, kept_copy_size);
#else
    std::memcpy(to, from, kept_copy_size);
#endif
}

// Writes a value of the kept text and low groups, with the space after it.
// The kept text is copied in 16 bytes always. A copy of 4 or 8 by its
// length, narrower, took more processor time (Zen 3: 132 against 116 ms
// for step 7, bench/RESULTS.md, "The writer's stores"), though a study on
// Zen 1, not measured here, found it faster there.
template <int low_groups>
A_ALWAYS_INLINE char* put_kept_value(char* to, const KeptCopy& kept, std::size_t kept_length,
                                   const std::uint32_t (&groups)[low_groups]) {
    copy_kept(to, &kept);
    return put_groups<low_groups>(to + kept_length, groups);
}

// Writes count values of p from p[done] on, all of them of more than
// low_groups groups: the digits above those groups are kept as text, which
// changes only on a carry out of them.
template <int low_groups>
void write_with_kept_text(const Progression& p, std::uint64_t done, std::uint64_t count) {
    const std::uint64_t first = p.first + done * p.step;
    std::uint32_t value[low_groups];
    std::uint32_t step[low_groups];
    split(first, value);
    split(p.step, step);  // the step is below 10^(4·low_groups): no carry is lost
    std::uint64_t leading = first;
    for (int i = 0; i < low_groups; ++i) leading /= group;
    format_kept(leading);
    // A local copy of kept_begin: the digits' stores may alias the global,
    // and GCC's -O2, without -O3's -ftree-partial-pre, reloaded it for every
    // value ("Earlier results" in bench/RESULTS.md).
    const char* kept = kept_begin;
    auto kept_length = static_cast<std::size_t>(kept_end - kept);
    // The kept text in a local, which no store of the digits can alias: it
    // stays in registers instead of being read again for every value.
    KeptCopy kept_copy;
    copy_kept(&kept_copy, kept);
    // The cursor moves by one add a value, of the stride: the kept text's
    // length and the low groups' with their space, which changes only with
    // the kept text. Two adds a value (by the kept length, then past the
    // groups) made a two-cycle chain from one value to the next, where the
    // stores allow one. It moves past the value after the kept text's store
    // and before the groups' (A_OPAQUE), which are addressed back from the
    // value's end by constants, so that the loop holds no length but the
    // stride: the four-group loop has no register to spare on x86-64. The
    // kept text's store stays at the value's start: aarch64 stores a pair
    // of registers from a register alone, and GCC's loop there took an add
    // more a value when that store was addressed from the end.
    constexpr std::size_t low_length = 4 * low_groups + 1;
    std::size_t stride = kept_length + low_length;
    std::uint32_t bound = group;
    A_IN_REGISTER(bound);
    if (count == 0) return;
    flush_if_full();
    out = put_kept_value(out, kept_copy, kept_length, value);
    --count;
    // Each pass advances, then writes. On Zen 5 the time of these loops
    // hangs on where they start in a 64-byte line, not on their stores
    // (bench/placement.sh; "The writer's loops, placed" in bench/RESULTS.md):
    // written first and advanced after, the same instructions took 121 ms
    // for step 100003 from a line's first 8 bytes and 71 from 16 bytes in
    // or more; the last group's 8-byte store had
    // only moved the loops. The build starts each loop a line (see
    // CMakeLists.txt), and at a line's start this order was the fastest
    // for every step timed.
    while (count > 0) {
        flush_if_full();
        std::uint64_t run = values_that_fit(count);  // at least one
        count -= run;
        char* cursor = out;
        // Tested at its end: a loop tested at its top clang's -Os lays out
        // unrotated.
        A_ALIGN_NEXT_LOOP(run_done);
        do {
            add_step(value, step, bound);
            if (A_RARELY(value[0] >= bound)) {
                value[0] -= group;
                increment_kept();
                kept = kept_begin;
                kept_length = static_cast<std::size_t>(kept_end - kept);
                copy_kept(&kept_copy, kept);
                stride = kept_length + low_length;
            }
            copy_kept(cursor, &kept_copy);
            cursor += stride;
            A_OPAQUE(cursor);
            put_groups<low_groups>(cursor - low_length, value);
            A_END_OF_PASS();
        } while (--run != 0);
        A_LOOP_EXIT(run_done)
        out = cursor;
    }
}

// The kept text pays only while carries into it are rare: each change
// stalls the next copy of it until the store has landed. So the low groups
// hold ten times the step: with no margin, a step just below a power of
// 10^4 (9999) carries into the kept text at nearly every value.
constexpr std::uint64_t kept_text_margin = 10;

// A value below 2^64 has at most five groups of four digits.
constexpr int most_groups = 5;

using Writer = void (*)(const Progression&, std::uint64_t, std::uint64_t);

void write_values(const Progression& p) {
    // group_powers[g] is 10^(4g), the least value of g + 1 groups.
    constexpr std::uint64_t group_powers[] = {1, 10000, 100000000, 1000000000000, 10000000000000000};
    static_assert(sizeof group_powers / sizeof group_powers[0] == most_groups, "a power for each number of groups");
    // in_groups[g - 1] writes values of g groups; with_kept_text[g - 1],
    // values of more than g, g of them low groups.
    constexpr Writer in_groups[] = {write_in_groups<1>, write_in_groups<2>, write_in_groups<3>, write_in_groups<4>,
                                    write_in_groups<5>};
    constexpr Writer with_kept_text[] = {write_with_kept_text<1>, write_with_kept_text<2>, write_with_kept_text<3>,
                                         write_with_kept_text<4>};
    static_assert(sizeof in_groups / sizeof in_groups[0] == most_groups, "a writer for each number of groups");
    static_assert(sizeof with_kept_text / sizeof with_kept_text[0] == most_groups - 1,
                  "a writer for each number of low groups below the most");
    int low_groups = 1;
    while (low_groups < most_groups && p.step >= group_powers[low_groups] / kept_text_margin) ++low_groups;

    // Values with fewer digits than the kept text needs come first, each
    // length of them in its own number of groups.
    std::uint64_t done = 0;
    for (int groups = 1; groups <= low_groups && groups < most_groups; ++groups) {
        const std::uint64_t count = count_below(p, done, group_powers[groups]);
        in_groups[groups - 1](p, done, count);
        done += count;
    }
    const Writer rest = low_groups == most_groups ? in_groups[most_groups - 1] : with_kept_text[low_groups - 1];
    rest(p, done, p.count - done);
}

// Ends the line and sends what is left.
void finish_output() {
    std::memcpy(out, line_end, sizeof line_end - 1);
    out += sizeof line_end - 1;
    write_all(buffer, static_cast<std::size_t>(out - buffer));
    out = buffer;
    if (!close_output()) fail("write error: ", failure_text());
}

#if defined(__OPTIMIZE__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

void solve() {
    read_input();
    // With k > n there is no multiple to visit, whatever the sign of k.
    if (k <= n && k < 1) fail("the step k must be at least 1");
    const Progression p = k > n ? Progression{0, 0, 0} : progression();
    if (p.count == 0) {
        std::memcpy(out, "-1", 2);
        out += 2;
    } else {
        write_values(p);
    }
    finish_output();
}

int main() {
    solve();
    return 0;
}
