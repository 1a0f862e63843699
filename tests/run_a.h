#pragma once

#include <cstddef>
#include <string>

// How a test runs the program, in groups by what they shape. Where two
// choices exclude each other they are one field, so that no test can ask
// for both; a choice this platform's harness cannot serve, or one that
// would not take effect (see unserved()), fails the run before the
// program starts.
struct RunOptions {
    // Standard input: where it comes from, and how the test serves it.
    struct Input {
        enum class From {
            pipe,              // an anonymous pipe, written by the test
            nonblocking_pipe,  // one whose program end does not block (PIPE_NOWAIT on Windows)
            file,              // `path`, a file or a directory; its offset afterwards in Outcome::input_offset
            closed,            // none: closed before the program starts
            // A terminal (a pseudo-terminal in canonical mode): the input
            // is typed into it before the program starts, in one piece,
            // Ctrl-D (\x04) as the end-of-input key, and it stays open
            // until the output has ended. For a Windows
            // program under Wine the terminal is raw, with no signal keys,
            // and Wine makes it the program's console: Enter is \r, Ctrl+Z
            // (\x1a) a key.
            terminal,
            message_pipe,  // Windows: each write one message of a message-mode pipe, read in message mode
            // Windows: a named pipe whose server end the test writes and,
            // after the last piece, flushes and disconnects instead of
            // closing.
            server_pipe,
            // A socket with a receive timeout: the program is stopped and
            // continued while it is blocked reading it, and Linux then
            // fails the read with EINTR.
            stopped_socket,
        };
        From from = From::pipe;
        const char* path = nullptr;  // with From::file
        // The test keeps its end open after sending all of it, until the
        // output has ended: a co-process waiting for the answer.
        bool held_open = false;
        // The input is sent in two pieces, split here (0: in one), each
        // after this pause.
        std::size_t split = 0;
        int pause_ms = 0;
        // A write of no bytes goes before the second piece (only a message
        // pipe passes it on).
        bool empty_write = false;
    } input;

    // Standard output and standard error, and how the test reads them.
    struct Output {
        enum class To {
            pipe,              // an anonymous pipe, read by the test
            nonblocking_pipe,  // one whose program end does not block
            file,              // `path`, created or emptied
            read_only_file,    // `path`, opened for reading only
            closed,            // none: closed before the program starts
            // Windows: the server end of a named pipe, which the test, at
            // its read limit, disconnects instead of closing its end.
            server_pipe,
            // Windows: a message-mode pipe that does not wait (PIPE_NOWAIT),
            // with a buffer of `message_buffer` bytes (0: one that grows)
            // in the direction the program writes, and none the other way;
            // Outcome::output_writes counts its messages. The program's end
            // is the client's, or with `message_server` the server's.
            nowait_message_pipe,
            // A socket with a send timeout, filled before the program
            // starts so that its first write blocks with nothing sent: the
            // program is stopped and continued then, and Linux fails the
            // write with EINTR.
            stopped_socket,
        };
        To to = To::pipe;
        const char* path = nullptr;  // with To::file and To::read_only_file
        std::size_t message_buffer = 0;
        bool message_server = false;
        // The test starts reading only after this pause, and reads at most
        // this many bytes at a time (up to 64 KiB): a small size keeps the
        // pipe part full, so that writes into it fall short.
        int pause_ms = 0;
        std::size_t read_chunk = std::size_t{1} << 16;
        // The test stops reading and closes the pipe after this many bytes;
        // at 0 it has closed it before the program starts.
        std::size_t read_limit = static_cast<std::size_t>(-1);
        // Keep at most this many bytes of standard output; count the rest.
        // The default is far above any expected output, so that a program
        // writing without end fails its test instead of filling the machine.
        std::size_t keep_limit = std::size_t{64} << 20;
        // Standard error keeps the boundaries of writes: each one arrives
        // as a record, counted in Outcome::error_writes.
        bool errors_as_records = false;
    } output;

    // Calls of the program made to fail or answered otherwise.
    struct Faults {
        // The program's close of its standard output fails with this errno.
        int close_error = 0;
        // The program's calls for a pipe's size (fcntl F_GETPIPE_SZ and
        // F_SETPIPE_SZ), made by it unless one of these says otherwise.
        struct PipeSizes {
            enum class Kind {
                made,
                // The first fcntl call is not made but answered with
                // `value` (strace's injection), as a pipe already that
                // large answers its question for the size: a reader with
                // the privilege (CAP_SYS_RESOURCE) may have made it larger
                // than 1 MiB.
                reported,
                refused,  // requests for a size fail with errno `value`
                fatal,    // any question or request ends the program by SIGSYS
            };
            Kind kind = Kind::made;
            int value = 0;
        } pipe_sizes;
        // Nonzero: a_seams runs in place of the program, with this
        // environment variable set, which makes one of its calls fail (see
        // seams.h); each seam that fires says so on standard error. (Under
        // run_probe the probe runs, with the variable set.)
        const char* seam = nullptr;
        // The program starts this late, as on a machine too busy to start
        // it at once: the keys typed meanwhile wait unread.
        int slow_start_seconds = 0;
    } faults;

    // What the program inherits besides its streams.
    struct Environment {
        // LANG set to this, and LC_ALL and LC_MESSAGES unset, from which
        // Wine takes the language of Windows (the locale must exist on this
        // machine).
        const char* locale = nullptr;
        bool ignore_sigpipe = false;
    } environment;

    struct Limits {
        // The largest file the program may write, in bytes; SIGXFSZ is
        // ignored, so that the write past it fails instead.
        long long file_size = -1;
        // Generous: only a hang should reach it, even on a machine
        // oversubscribed many times over, where Wine's start-up alone is
        // slow.
        int timeout_seconds = 600;
        // With Input::From::terminal, nonzero: once the program has read
        // every key typed, it has this long to write anything before the
        // run ends as Outcome::unanswered, which a slow start does not
        // reach.
        int answer_seconds = 0;
    } limits;
};

// What the run produced.
struct Outcome {
    std::string output;
    std::size_t output_bytes = 0;  // all bytes read, also those not kept
    int output_reads = 0;          // the reads of the output that brought bytes
    std::string errors;
    int error_writes = 0;   // with errors_as_records: the program's writes to standard error
    int output_writes = 0;  // with To::nowait_message_pipe: its messages
    long long input_offset = -1;  // with From::file: where the next reader starts
    // How the program ended: its exit status, -1 unless it exited, or the
    // signal that ended it, 0 if none did. A run the harness ended (a
    // time-out, no answer) has neither.
    int exit_status = -1;
    int signal = 0;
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
    // The read and write calls the process made, whatever they returned
    // (Linux's /proc/PID/io: syscr, syscw), so that a wait is seen as few
    // calls, a spin as many; -1 where they are not counted. They are the
    // started process's: an emulator's or strace's where one runs the
    // program, with calls of their own.
    long long reads = -1, writes = -1;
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

// The machine's clock in milliseconds, which the probe reads too: its
// times and the tests' can be compared.
long long machine_clock_ms();

// A path for a scratch file of this test process's own, so that tests and
// CI lanes can run side by side.
std::string scratch_path(const std::string& name);

// A device on which every write fails for want of space, or nullptr.
const char* full_device();

// What this platform's harness can serve, from its row of one table
// (run_a.cpp, Support).
bool nonblocking_output_supported();
bool nonblocking_input_supported();
bool terminal_supported();
bool console_supported();  // typed input through a console
bool interrupt_supported();  // the stopped sockets
bool close_error_supported();
bool pipe_sizes_supported();  // Faults::pipe_sizes and Outcome::output_pipe_size
bool named_pipes_supported();  // message-mode, server and PIPE_NOWAIT message pipes
bool locale_supported();
bool sigpipe_supported();  // Environment::ignore_sigpipe: a signal to ignore
bool counted_calls_supported();  // Outcome::reads and writes
// What this machine and build have, which each platform's part finds out
// rather than tables.
bool records_supported();  // standard error that keeps the boundaries of writes
bool seams_supported();    // a_seams, the test build of a.exe, is at hand
// Whether strace is here to serve PipeSizes::Kind::reported: the program
// runs natively (an emulator makes calls of its own), strace can trace it,
// and its runtime makes no fcntl call of its own (a sanitizer's does).
bool strace_supported();

// The first option of these, for this input, that this harness cannot
// serve or that would not take effect, or nullptr.
const char* unserved(const RunOptions& options, const std::string& input = "");

// The lines a_seams wrote to standard error, as each seam that fired says
// ("a_seams: ..."), taken out of outcome.errors, which keeps the rest.
std::string take_seam_lines(Outcome& outcome);

// Runs the built program with the given standard input.
Outcome run_a(const std::string& input, const RunOptions& setup = {});

// Runs a_probe (probe.cpp) in place of the program, on the same options:
// it says on standard error what it was given, and carries out the orders
// its input's first line holds. The harness's own tests use it.
Outcome run_probe(const std::string& input, const RunOptions& setup = {});
