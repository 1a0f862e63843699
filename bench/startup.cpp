// Times the start-up of short runs: each command in turn, started directly
// (a shell's own start-up would hide the differences), standard input from
// the given file, standard output to /dev/null. Prints the median of each
// command and the first command's time as a ratio of it.
// Usage: startup RUNS INPUT_FILE COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

double now_microseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Microseconds from spawn to exit; ends the benchmark if the run fails.
double time_run(std::vector<char*>& command, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    lseek(input, 0, SEEK_SET);
    const double start = now_microseconds();
    pid_t child = 0;
    if (posix_spawn(&child, command[0], &actions, nullptr, command.data(), environ) != 0) {
        std::fprintf(stderr, "startup: cannot start %s\n", command[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double elapsed = now_microseconds() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup: %s failed\n", command[0]);
        std::exit(1);
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup RUNS INPUT_FILE COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int input = open(argv[2], O_RDONLY);
    const int output = open("/dev/null", O_WRONLY);
    if (runs < 1 || input < 0 || output < 0) {
        std::fprintf(stderr, "startup: bad RUNS or INPUT_FILE\n");
        return 2;
    }
    std::vector<std::vector<char*>> commands(1);
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    for (auto& command : commands) command.push_back(nullptr);

    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) times[c].push_back(time_run(commands[c], input, output));
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::string name;
        // Programs by their file names: the folders say nothing here.
        const std::string program = commands[c][0];
        name = program.substr(program.find_last_of('/') + 1);
        for (char** word = commands[c].data() + 1; *word != nullptr; ++word) name += " " + std::string(*word);
        std::printf("  %-24s %6.0f us   ratio %.3f\n", name.c_str(), medians[c], medians[0] / medians[c]);
    }
    return 0;
}
