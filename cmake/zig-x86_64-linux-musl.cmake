# x86-64 Linux with musl, through Zig (cmake/zig/): the C library of
# Alpine and of most static container tools. Its programs run here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zig_target x86_64-linux-musl)
include("${CMAKE_CURRENT_LIST_DIR}/zig/toolchain.cmake")
