# Read after CMake's rules for MSVC, which name the Windows SDK's libraries.
set(CMAKE_C_STANDARD_LIBRARIES_INIT "${A_WINDOWS_LIBRARIES}")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "${A_WINDOWS_LIBRARIES}")
