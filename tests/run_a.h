#pragma once

#include <cstddef>
#include <string>

// How a test runs the program.
struct RunOptions {
    // Standard input comes from this file (or directory) instead of from
    // the test; its offset afterwards is in Outcome::input_offset.
    const char* input_path = nullptr;
    // Standard input is closed before the program starts.
    bool input_closed = false;
    // The program's end of the input pipe does not block.
    bool input_nonblocking = false;
    // The test keeps its end of the input open after sending all of it,
    // until the output has ended: a co-process waiting for the answer.
    bool input_held_open = false;
    // Standard input is a terminal (a pseudo-terminal in canonical mode),
    // the input is typed into it, Ctrl-D (\x04) as the end-of-input key,
    // and it stays open until the output has ended. For a Windows program
    // under Wine the terminal is raw, with no signal keys, and Wine makes
    // it the program's console: Enter is \r, Ctrl+Z (\x1a) a key.
    bool input_from_terminal = false;
    // The input is sent in two pieces, split here, each after this pause.
    std::size_t input_split = 0;
    int input_pause_ms = 0;
    // A write of no bytes goes before the second piece.
    bool input_empty_write = false;
    // Each write of the input is one message of a message-mode pipe,
    // read in message mode.
    bool input_as_messages = false;
    // The input comes from the server end of a named pipe (Windows), which
    // the test, after the last piece, flushes and disconnects instead of
    // closing.
    bool input_disconnected = false;
    // The program runs with LANG set to this, from which Wine takes the
    // language of Windows (the locale must exist on this machine).
    const char* locale = nullptr;
    // Standard output goes to this file, created or emptied, instead of to
    // the test.
    const char* output_path = nullptr;
    // The file of output_path is opened for reading only.
    bool output_read_only = false;
    // The program's close of its standard output fails with this errno.
    int output_close_error = 0;
    // The program's first fcntl call is not made but answered with this
    // (strace's injection), as a pipe already that large answers its
    // question for the size (F_GETPIPE_SZ): a reader with the privilege
    // (CAP_SYS_RESOURCE) may have made it larger than 1 MiB.
    int pipe_size_reported = 0;
    // The program's requests for a pipe size (F_SETPIPE_SZ) fail with this
    // errno.
    int pipe_resize_error = 0;
    // Any question or request for a pipe size ends the program by SIGSYS.
    bool pipe_size_calls_fatal = false;
    // The largest file the program may write, in bytes; SIGXFSZ is ignored,
    // so that the write past it fails instead.
    long long file_size_limit = -1;
    // Standard error keeps the boundaries of writes: each one arrives as a
    // record, counted in Outcome::error_writes.
    bool errors_as_records = false;
    // Standard output is closed before the program starts.
    bool output_closed = false;
    // Standard output is the server end of a named pipe (Windows), and the
    // test, at its read limit, disconnects the pipe instead of closing its
    // end.
    bool output_disconnected = false;
    // The test stops reading and closes the pipe after this many bytes; at
    // 0 it has closed it before the program starts.
    std::size_t read_limit = static_cast<std::size_t>(-1);
    // Keep at most this many bytes of standard output; count the rest. The
    // default is far above any expected output, so that a program writing
    // without end fails its test instead of filling the machine.
    std::size_t keep_limit = std::size_t{64} << 20;
    bool ignore_sigpipe = false;
    // The program's end of the output pipe does not block.
    bool output_nonblocking = false;
    // Unless no_message_pipe: the output is a message-mode pipe that does
    // not wait (PIPE_NOWAIT), with a buffer of this many bytes (0: one that
    // grows) in the direction the program writes, and none the other way;
    // Outcome::output_writes counts its messages (Windows only). The
    // program's end is the client's, or with output_message_server the
    // server's.
    static constexpr std::size_t no_message_pipe = static_cast<std::size_t>(-1);
    std::size_t output_message_buffer = no_message_pipe;
    bool output_message_server = false;
    // The test starts reading the output only after this pause.
    int output_pause_ms = 0;
    // The test reads the output at most this many bytes at a time: a small
    // size keeps the pipe part full, so that writes into it fall short.
    std::size_t read_chunk = std::size_t{1} << 16;
    // The program is stopped and continued while it is blocked reading its
    // input (then a socket with a receive timeout) or writing its output
    // (then a socket with a send timeout, filled before the program starts,
    // so that its first write blocks with nothing sent). Linux then fails
    // the blocked call with EINTR.
    enum class Interrupt { none, reading, writing } interrupt = Interrupt::none;
    // Generous: only a hang should reach it, even on a machine oversubscribed
    // many times over, where Wine's start-up alone is slow.
    int timeout_seconds = 600;
    // With input_from_terminal, nonzero: once the program has read every
    // key typed, it has this long to write anything before the run ends
    // as Outcome::unanswered, which a slow start does not reach.
    int answer_seconds = 0;
    // Nonzero: a_seams runs in place of the program, with this environment
    // variable set, which makes one of its calls fail (see seams.h).
    const char* seam = nullptr;
};

// What the run produced.
struct Outcome {
    std::string output;
    std::size_t output_bytes = 0;  // all bytes read, also those not kept
    std::string errors;
    int error_writes = 0;  // with errors_as_records
    int output_writes = 0;  // with output_message_buffer
    long long input_offset = -1;  // with input_path: where the next reader starts
    int exit_status = -1;  // -1 unless the program exited
    int signal = 0;        // the signal that ended it, if one did
    bool ended_by_sigpipe = false;
    bool timed_out = false;
    bool unanswered = false;  // with answer_seconds
    long peak_kib = 0;  // peak resident memory
    long cpu_ms = 0;    // processor time, user and system
    // The part of cpu_ms seen while the program ran: on Windows its
    // thread's times, which Wine keeps only until the thread ends; elsewhere
    // all of cpu_ms.
    long sampled_cpu_ms = 0;
    int output_pipe_size = 0;  // the output pipe's bytes at its end (Linux; 0 elsewhere)
};

// What the program under test is built for and how it is started.
bool target_is_windows();
// Whether the tests are Windows programs, so that the handles the program
// gets are the tests' own, not Wine's stand-ins for Unix descriptors.
bool harness_is_windows();
bool target_is_emulated();  // through a launcher, whose memory and signals are its own
// The text as the target writes it: on Windows each newline is CR LF.
std::string target_text(const std::string& text);
// The reason the program under test gives for a POSIX error: its C
// library's words, which are the tests' own where both are built with the
// same C library (musl and glibc word EIO differently); for Windows, the
// POSIX words a.exe has for the few errors it names so.
std::string error_text(int error);

// A path for a scratch file of this test process's own, so that tests and
// CI lanes can run side by side.
std::string scratch_path(const std::string& name);

// A device on which every write fails for want of space, or nullptr.
const char* full_device();

// Whether standard error can be made to keep the boundaries of writes.
bool records_supported();

// Whether the options of the same names can be served here.
bool nonblocking_output_supported();
bool nonblocking_input_supported();
bool terminal_supported();
bool console_supported();  // typed input through a console
bool seams_supported();    // a_seams, the test build of a.exe, is at hand
bool interrupt_supported();
bool close_error_supported();
bool pipe_sizes_supported();  // the pipe-size options and Outcome::output_pipe_size
// Whether strace is here to serve pipe_size_reported: the program runs
// natively (an emulator makes calls of its own), strace can trace it, and
// its runtime makes no fcntl call of its own (a sanitizer's does).
bool strace_supported();
bool named_pipes_supported();  // message-mode and disconnected pipes
bool locale_supported();

// The system's text for a Windows error code, on one line; empty where the
// harness is not a Windows program.
std::string windows_error_text(unsigned long code);

// Runs the built program with the given standard input.
Outcome run_a(const std::string& input, const RunOptions& setup = {});
