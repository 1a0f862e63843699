# What the Zig toolchain files share: Zig's clang for the target they
# name (zig_target), and Zig's own archiver, which writes the symbol table
# each object format wants. See zig-tool for where zig is found.
set(CMAKE_C_COMPILER "${CMAKE_CURRENT_LIST_DIR}/${zig_target}-cc")  # GoogleTest enables C
set(CMAKE_CXX_COMPILER "${CMAKE_CURRENT_LIST_DIR}/${zig_target}-c++")
set(CMAKE_AR "${CMAKE_CURRENT_LIST_DIR}/ar" CACHE FILEPATH "Zig's ar")
set(CMAKE_RANLIB "${CMAKE_CURRENT_LIST_DIR}/ranlib" CACHE FILEPATH "Zig's ranlib")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(CMAKE_SYSTEM_NAME STREQUAL "Darwin")
  # CMake's Darwin platform wants it; LLVM has it (Debian: llvm).
  find_program(CMAKE_INSTALL_NAME_TOOL NAMES install_name_tool llvm-install-name-tool llvm-install-name-tool-19
               llvm-install-name-tool-18 llvm-install-name-tool-17 llvm-install-name-tool-16
               llvm-install-name-tool-15 llvm-install-name-tool-14 REQUIRED)
endif()
