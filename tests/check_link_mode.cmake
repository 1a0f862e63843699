# Fails unless configure chose the link the toolchain is expected to take
# (static-pie, static or dynamic). Where the static-pie link falls back to
# the dynamic one, the program may still be a static PIE, so the kind of
# executable alone does not show it.
# Usage: cmake -DCHOSEN=static-pie -DEXPECTED=static-pie -P check_link_mode.cmake
if(NOT CHOSEN STREQUAL EXPECTED)
  message(FATAL_ERROR "configure chose the ${CHOSEN} link, not the ${EXPECTED} one this toolchain takes")
endif()
message(STATUS "configure chose the ${CHOSEN} link")
