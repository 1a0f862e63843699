# x86-64 Linux with musl, through Zig (cmake/zig/): the C library of
# Alpine and of most static container tools. Its programs run here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zig_target x86_64-linux-musl)
# Zig's musl makes a static PIE by the static-pie link itself; a fallback to
# the dynamic link makes one too, which only the link chosen tells apart.
set(A_EXPECTED_LINK_MODE static-pie CACHE STRING "The link configure must choose (a test checks it)")
include("${CMAKE_CURRENT_LIST_DIR}/zig/toolchain.cmake")
