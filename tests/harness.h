// What the shared part of the harness (run_a.cpp) and each platform's part
// (run_a_posix.cpp, run_a_windows.cpp) give each other. The rules both
// platforms follow are written once, here and in run_a.cpp; only the
// system's calls are each platform's own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run_a.h"

// ---- The platform part's ----------------------------------------------------

// An id of this test process.
std::string process_id();

// The program to start, and whether it goes through the launcher: the
// program under test does, the probe, built for this machine, does not.
struct Program {
    const char* path;
    bool launched;
};

#ifdef _WIN32
// One word of a command line, quoted so that the C runtime's parser
// (and CommandLineToArgvW) reads it back as it is.
std::string quoted(const std::string& word);
#endif

// Starts the program on the ends the options ask for, serves its streams
// and collects its status. The options are ones the harness serves.
Outcome run_program(const Program& program, const std::string& input, const RunOptions& options);

// ---- The rules both platforms follow ----------------------------------------

// One piece of the input as the test sends it: the bytes from `begin` to
// `end`, after a pause, with a write of nothing first where asked.
struct Piece {
    std::size_t begin, end;
    int pause_ms;
    bool empty_write_first;
};

// The pieces in order: two where the split falls inside the text, else one;
// none for no text.
std::vector<Piece> input_pieces(const std::string& input, const RunOptions::Input& how);

// The test's end of a stream from the program: how much each read asks
// for, and what is kept of what came.
class Intake {
public:
    Intake(std::string& kept, std::size_t& bytes, int& reads, std::size_t chunk, std::size_t read_limit,
           std::size_t keep_limit);
    // The size of the next read into a buffer of `room` bytes: a chunk at
    // most, never past the read limit; 0 once the limit is reached.
    std::size_t next_read(std::size_t room) const;
    // Keeps what a read brought, up to the keep limit, and counts all of it.
    void took(const char* data, std::size_t size);
    bool at_limit() const { return bytes_ == read_limit_; }

private:
    std::string& kept_;
    std::size_t& bytes_;
    int& reads_;
    std::size_t chunk_, read_limit_, keep_limit_;
};

// The output as the options read it, into the outcome; standard error all
// of it, counted in `bytes` and `reads`.
Intake output_intake(const RunOptions::Output& how, Outcome& outcome);
Intake errors_intake(Outcome& outcome, std::size_t& bytes, int& reads);

// How the program ended, as the platform saw it: its exit code, or the
// signal that ended it.
struct Ending {
    bool signalled;
    int value;
};

// The outcome's status: a run the harness ended (timed out, unanswered)
// has neither an exit status nor a signal of its own.
void record_ending(const Ending& ending, Outcome& outcome);
