# macOS on Intel, through Zig (cmake/zig/), which brings the macOS
# SDK's headers and libc++: built and linked here, never run.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zig_target x86_64-macos)
include("${CMAKE_CURRENT_LIST_DIR}/zig/toolchain.cmake")
# CMake's Darwin platform wants it; LLVM has it (Debian: llvm).
find_program(CMAKE_INSTALL_NAME_TOOL NAMES install_name_tool llvm-install-name-tool llvm-install-name-tool-19
             llvm-install-name-tool-18 llvm-install-name-tool-17 llvm-install-name-tool-16 llvm-install-name-tool-15
             llvm-install-name-tool-14 REQUIRED)
