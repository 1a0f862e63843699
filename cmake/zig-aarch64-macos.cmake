# macOS on Apple silicon, through Zig (cmake/zig/), which brings the macOS
# SDK's headers and libc++: built and linked here, never run.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(zig_target aarch64-macos)
include("${CMAKE_CURRENT_LIST_DIR}/zig/toolchain.cmake")
