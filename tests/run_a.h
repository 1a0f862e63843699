#pragma once

#include <cstddef>
#include <string>

// How a test runs the program.
struct RunOptions {
    // Standard output goes to this file instead of to the test.
    const char* output_path = nullptr;
    // Standard output is closed before the program starts.
    bool output_closed = false;
    // The test stops reading and closes the pipe after this many bytes.
    std::size_t read_limit = static_cast<std::size_t>(-1);
    // Keep at most this many bytes of standard output; count the rest.
    std::size_t keep_limit = static_cast<std::size_t>(-1);
    bool ignore_sigpipe = false;
    // The program's end of the output pipe does not block.
    bool output_nonblocking = false;
    // Generous: only a hang should reach it, even on a slow, busy machine.
    int timeout_seconds = 120;
};

// What the run produced.
struct Outcome {
    std::string output;
    std::size_t output_bytes = 0;  // all bytes read, also those not kept
    std::string errors;
    int exit_status = -1;  // -1 unless the program exited
    int signal = 0;        // the signal that ended it, if one did
    bool timed_out = false;
    long peak_kib = 0;  // peak resident memory
};

// What the program under test is built for and how it is started.
bool target_is_windows();
bool target_is_emulated();  // through a launcher, whose memory and signals are its own
// The text as the target writes it: on Windows each newline is CR LF.
std::string target_text(const std::string& text);

// Runs the built program with the given standard input.
Outcome run_a(const std::string& input, const RunOptions& setup = {});
