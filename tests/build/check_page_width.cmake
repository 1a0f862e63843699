# Renders the man page for an 80-column terminal, as plain ASCII (what the
# C locale shows), and fails if a line runs past column 80.
# Usage: cmake -DGROFF=groff -DPAGE=a.1 -P check_page_width.cmake
execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rLL=80n "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff: status ${status}\n${errors}")
endif()
string(REPLACE "\n" ";" lines "${text}")
set(too_wide "")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" width)
  if(width GREATER 80)
    string(APPEND too_wide "${width}: ${line}\n")
  endif()
endforeach()
if(too_wide)
  message(FATAL_ERROR "lines past 80 columns:\n${too_wide}")
endif()
