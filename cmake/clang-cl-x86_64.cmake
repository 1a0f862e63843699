# Builds a.exe for 64-bit Windows with clang-cl, the compiler of Visual
# Studio's Clang toolset, so that CMake takes its MSVC branches:
#   cmake -B build-clang-cl -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-x86_64.cmake -DBUILD_TESTING=OFF
# Debian has no Microsoft headers or libraries. Wine's (libwine-dev) stand
# in for the Windows SDK and the C runtime, clang-cl-shim/ for the few C++
# headers a.cpp includes, and the universal C runtime is linked as a DLL,
# whichever runtime CMake asks for. What that cannot show is in
# CONTRIBUTING.md.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
find_program(A_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(A_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(A_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(A_LLVM_MT NAMES llvm-mt llvm-mt-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${A_CLANG_CL})
set(CMAKE_C_COMPILER ${A_CLANG_CL})
set(CMAKE_LINKER ${A_LLD_LINK})
set(CMAKE_RC_COMPILER ${A_LLVM_RC})
set(CMAKE_MT ${A_LLVM_MT})
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)

set(wine_include /usr/include/wine/wine)
set(wine_lib /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
if(NOT EXISTS "${wine_include}/windows/windows.h" OR NOT EXISTS "${wine_lib}/libucrtbase.a")
  message(FATAL_ERROR "clang-cl needs Wine's headers and import libraries (Debian: libwine-dev)")
endif()

# What MSVC's own runtime (vcruntime) would provide is not here, so the
# lane turns it off:
#  /GS-                   the security cookie (__security_cookie and its check)
#  /Zc:threadSafeInit-    guarded function-local statics (_Init_thread_header)
#  /ENTRY:main            the start-up code that would call main
# a.cpp has no static object that needs constructing, so no initializer
# is skipped by starting at main. clang has _InterlockedCompareExchange128
# built in, which Wine's winnt.h defines again for any compiler but MSVC.
set(shim_flags "/GS- /Zc:threadSafeInit- -D_InterlockedCompareExchange128=a_shim_interlocked_compare_exchange_128")
foreach(include "${CMAKE_CURRENT_LIST_DIR}/clang-cl-shim" "${wine_include}/msvcrt" "${wine_include}/windows")
  string(APPEND shim_flags " -imsvc \"${include}\"")
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${shim_flags}")
set(CMAKE_C_FLAGS_INIT "${shim_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/NODEFAULTLIB /ENTRY:main")
# The libraries in place of the Windows SDK's, set after CMake's own: the
# universal C runtime's DLL, whichever runtime CMake asks for.
set(A_C_RUNTIME_LINKED "the universal C runtime as a DLL (ucrtbase.dll), whatever runtime is asked for")
set(A_WINDOWS_LIBRARIES "\"${wine_lib}/libucrtbase.a\" \"${wine_lib}/libkernel32.a\"")
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/clang-cl-shim/rules.cmake")
# A debug build's run-time checks (/RTC1) are vcruntime's too.
set(CMAKE_TRY_COMPILE_CONFIGURATION Release)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR setarch x86_64 -R wine)
