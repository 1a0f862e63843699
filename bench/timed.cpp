// Runs PROGRAM once with INPUT on its standard input and its standard output
// into SINK (a path, or "pipe" for a pipe this process drains), and prints
// the wall time and the program's processor time, user and system, in
// milliseconds. The processor time is what a change to the writer moves.
// Its sum is exact, but Linux splits it into user and system time by
// sampling at its clock tick (4 ms at 250 Hz): a run that writes into a
// file or a pipe, switching between the two every block, gets a user time
// that scatters by several ticks, so the sum is the figure to compare.
// Usage: timed INPUT SINK PROGRAM [ARGUMENT...]
//   e.g. timed "0 1 1000" /dev/null wine a.exe, for a Windows build
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: timed INPUT SINK PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const bool to_pipe = std::strcmp(argv[2], "pipe") == 0;
    int input[2], output[2];
    if (pipe(input) != 0 || (to_pipe && pipe(output) != 0)) return 1;
    const std::size_t length = std::strlen(argv[1]);
    if (write(input[1], argv[1], length) != static_cast<ssize_t>(length) || write(input[1], "\n", 1) != 1) return 1;
    close(input[1]);
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        const int sink = to_pipe ? output[1] : open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (sink < 0) _exit(126);
        dup2(sink, 1);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    close(input[0]);
    if (to_pipe) {
        close(output[1]);
        static char chunk[1 << 16];
        while (read(output[0], chunk, sizeof chunk) > 0) {
        }
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.0f %.1f\n", wall, cpu);
    return 0;
}
