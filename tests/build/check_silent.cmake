# Runs a command and fails if it fails or prints anything: a linter's
# warnings are its output.
# Usage: cmake "-DCOMMAND=program;arg;..." -P check_silent.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT "${output}${errors}" STREQUAL "")
  list(JOIN COMMAND " " shown)
  message(FATAL_ERROR "${shown}: status ${status}\n${output}${errors}")
endif()
