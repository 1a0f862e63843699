# Checks that configure's "a is linked: ..." is true of the program: its
# kind as readelf shows it (the type in its header, and whether it has an
# interpreter) is EXPECTED, and configure's own reading of the file, which
# chose the message, agrees; and, where EXPECTED_MODE names the link this
# toolchain must get, that CHOSEN, the one configure chose, is it: where a
# static-pie link falls back to the dynamic one, the program may still be a
# static PIE (Zig's musl makes one either way), so its kind alone does not
# show it.
# Usage: cmake -DREADELF=readelf -DPROGRAM=a -DEXPECTED=static-pie [-DCHOSEN=mode -DEXPECTED_MODE=mode]
#              -P check_executable_kind.cmake
cmake_minimum_required(VERSION 3.21)  # the policies configure reads the file with
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/link_probe.cmake")

execute_process(COMMAND "${READELF}" -hlW "${PROGRAM}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -hlW ${PROGRAM} failed")
endif()
if(text MATCHES "Type: +DYN")
  set(shown pie)
elseif(text MATCHES "Type: +EXEC")
  set(shown "")
else()
  message(FATAL_ERROR "${PROGRAM}: readelf shows no executable type")
endif()
if(text MATCHES "\n +INTERP ")
  set(shown dynamic${shown})
else()
  set(shown static${shown})
endif()
string(REPLACE "staticpie" "static-pie" shown "${shown}")
string(REPLACE "dynamicpie" "dynamic-pie" shown "${shown}")

a_executable_kind("${PROGRAM}" read)
if(NOT shown STREQUAL EXPECTED OR NOT read STREQUAL EXPECTED)
  message(FATAL_ERROR "${PROGRAM}: configure said ${EXPECTED}; readelf shows ${shown}, configure's reading ${read}")
endif()
if(EXPECTED_MODE AND NOT CHOSEN STREQUAL EXPECTED_MODE)
  message(FATAL_ERROR "configure chose the ${CHOSEN} link, not the ${EXPECTED_MODE} one this toolchain takes")
endif()
message(STATUS "${PROGRAM}: ${shown}, as configure said")
