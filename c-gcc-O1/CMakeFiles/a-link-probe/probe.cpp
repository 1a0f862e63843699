#include <cstdio>
#include <cstring>
int main(int, char** argv) { return std::puts(argv[0]) < 0 || std::strlen(argv[0]) == 0; }
