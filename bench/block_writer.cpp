// Writes the given number of bytes to standard output in blocks of the
// given size (128 KiB if not given), with no formatting: the reference for
// how fast a pipe takes bytes. With a pipe size, it first asks for a pipe of
// that many bytes (Linux's F_SETPIPE_SZ), as `a` does for a long output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: block_writer BYTES [BLOCK_BYTES [PIPE_BYTES]]\n");
        return 2;
    }
    unsigned long long left = std::strtoull(argv[1], nullptr, 10);
    const size_t block_size = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : size_t{1} << 17;
    if (argc == 4) {
#ifdef F_SETPIPE_SZ
        if (fcntl(STDOUT_FILENO, F_SETPIPE_SZ, std::atoi(argv[3])) < 0) std::perror("block_writer: F_SETPIPE_SZ");
#else
        std::fprintf(stderr, "block_writer: no pipe sizes here\n");
        return 2;
#endif
    }
    static char block[1 << 20];
    if (block_size < 1 || block_size > sizeof block) {
        std::fprintf(stderr, "block_writer: a block takes 1 to %zu bytes\n", sizeof block);
        return 2;
    }
    std::memset(block, '7', block_size);
    while (left > 0) {
        const size_t size = left < block_size ? left : block_size;
        const ssize_t written = write(STDOUT_FILENO, block, size);
        if (written < 0) {
            std::perror("block_writer: write");
            return 1;
        }
        left -= static_cast<unsigned long long>(written);
    }
    return 0;
}
