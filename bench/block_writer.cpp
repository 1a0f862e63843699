// Writes the given number of bytes to standard output in 128 KiB blocks,
// with no formatting: the reference for how fast a pipe takes bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: block_writer BYTES\n");
        return 2;
    }
    unsigned long long left = std::strtoull(argv[1], nullptr, 10);
    static char block[1 << 17];
    std::memset(block, '7', sizeof block);
    while (left > 0) {
        const size_t size = left < sizeof block ? left : sizeof block;
        const ssize_t written = write(STDOUT_FILENO, block, size);
        if (written < 0) {
            std::perror("block_writer: write");
            return 1;
        }
        left -= static_cast<unsigned long long>(written);
    }
    return 0;
}
