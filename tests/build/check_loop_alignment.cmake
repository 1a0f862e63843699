# Checks that each run loop of the kept-text writers starts a 64-byte line,
# as the build asks, that the one-low-group writer's loop (steps 1 to 999)
# is at most 11 instructions, as GCC and clang make it with one add on the
# cursor's chain and the kept text in a register, and that its carries
# are branches, not selects: on
# Zen 5 the loops' speed hangs on where in its line each begins, and a
# select puts the carry test on the chain from one value to the next. A
# run loop ends in a decrement of the run's count, a 64-bit register, and a
# branch back to its start (x86-64, GNU objdump syntax), in GCC's code and
# in clang's; stores and moves, which leave the flags as the decrement set
# them, may stand between the two (GCC and clang tuned for Zen 3 put a store
# there). Where clang lost the hint that the carry into the kept text is
# rare, it put that carry's block at the loop's top, and no loop of that
# form is left.
# Usage: cmake -DNM=nm -DOBJDUMP=objdump -DPROGRAM=a -P check_loop_alignment.cmake
# The check's own test gives one writer's code, as objdump shows it, in a
# file instead: -DDISASSEMBLY=file.
#
# -DORDER=ON checks, instead, the order a.cpp asks of each pass: the
# count's decrement right before its branch (A_END_OF_PASS), where the
# processor fuses the two, and the last group and its space stored 5
# bytes back from the cursor, moved past the value before that store
# (A_OPAQUE). Either order given up made a loop up to 1.12 times as long
# on Zen 3.

if(DEFINED DISASSEMBLY)
  set(PROGRAM "${DISASSEMBLY}")
  set(writers "the writer")
  if(code_of_one_group)  # -Dcode_of_one_group=ON: the fixture is of write_with_kept_text<1>
    set(writers "the one-group writer, write_with_kept_text<1>")
  endif()
else()
  execute_process(COMMAND "${NM}" "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${PROGRAM} failed")
  endif()
  string(REGEX MATCHALL "[^ \n]*write_with_kept_text[^ \n]*" writers "${symbols}")
  list(REMOVE_DUPLICATES writers)
  list(FILTER writers EXCLUDE REGEX "\\.cold$")  # the parts GCC moved out of line
  list(LENGTH writers count)
  if(count LESS 4)
    message(FATAL_ERROR "${PROGRAM}: ${count} kept-text writers found, not 4")
  endif()
endif()
list(LENGTH writers count)

# The run's count: a 64-bit register (%rax to %r15), not a 32-bit one.
set(count_register "%r([abcd]x|[sd]i|bp|[0-9]+)\n")
# A decrement by one, then any moves (mov, movups, vmovdqu, lea: none
# writes the flags), then a conditional branch to an earlier address.
set(loop_end "(sub +\\$0x1,|add +\\$0xffffffffffffffff,|dec +)${count_register}")
string(APPEND loop_end "( +[0-9a-f]+:\t(v?mov[a-z0-9]*|lea) +[^\n]*\n)*")
string(APPEND loop_end " +[0-9a-f]+:\tjne +[0-9a-f]+")

set(faults "")
set(loops "")
foreach(writer IN LISTS writers)
  if(DEFINED DISASSEMBLY)
    file(READ "${DISASSEMBLY}" code)
  else()
    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "--disassemble=${writer}" "${PROGRAM}"
                    OUTPUT_VARIABLE code RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${OBJDUMP} --disassemble=${writer} ${PROGRAM} failed")
    endif()
  endif()
  string(REGEX MATCHALL "${loop_end}" loop_ends "${code}")
  if(NOT loop_ends)
    string(APPEND faults "  ${writer}: no run loop found (the carry into the kept text laid out at its top, or the loop not rotated?)\n")
  endif()
  string(REPLACE ";" "," code "${code}")
  string(REPLACE "\n" ";" code_lines "${code}")
  foreach(loop_end_text IN LISTS loop_ends)
    string(REGEX REPLACE ".*jne +([0-9a-f]+)$" "\\1" start "${loop_end_text}")
    string(REGEX REPLACE ".*\n +([0-9a-f]+):\tjne.*" "\\1" end "${loop_end_text}")
    # 64 divides the address when its last hex digit is 0 and the one
    # before it is 0, 4, 8 or c.
    if(NOT start MATCHES "[048c]0$")
      string(APPEND faults "  ${writer}: a run loop starts at 0x${start}, not at a multiple of 64\n")
    endif()
    math(EXPR first "0x${start}")
    math(EXPR last "0x${end}")
    set(instructions 0)
    foreach(line IN LISTS code_lines)
      if(line MATCHES "^ +([0-9a-f]+):\t")
        math(EXPR address "0x${CMAKE_MATCH_1}")
        if(address GREATER_EQUAL first AND address LESS_EQUAL last)
          math(EXPR instructions "${instructions} + 1")
        endif()
      endif()
    endforeach()
    if(writer MATCHES "write_with_kept_textILi1E|write_with_kept_text<1>" AND instructions GREATER 11)
      string(APPEND faults "  ${writer}: the run loop at 0x${start} has ${instructions} instructions, not at most 11 "
                           "(an add more on the cursor's chain, or the kept text read again for every value?)\n")
    endif()
    foreach(line IN LISTS code_lines)
      if(line MATCHES "^ +([0-9a-f]+):\t((cmov|sbb|adc|set)[a-z]* .*)")
        set(instruction "${CMAKE_MATCH_2}")
        math(EXPR address "0x${CMAKE_MATCH_1}")
        if(address GREATER_EQUAL first AND address LESS_EQUAL last)
          string(APPEND faults "  ${writer}: the run loop at 0x${start} selects (${instruction}), where a carry is a branch\n")
        endif()
      endif()
    endforeach()
    if(ORDER)
      if(NOT loop_end_text MATCHES "(sub +\\$0x1,|add +\\$0xffffffffffffffff,|dec +)${count_register} +[0-9a-f]+:\tjne")
        string(APPEND faults "  ${writer}: the run loop at 0x${start} has its count's decrement apart from its branch\n")
      endif()
      set(moved OFF)
      foreach(line IN LISTS code_lines)
        if(line MATCHES "^ +([0-9a-f]+):\tmov +%r[0-9a-z]+,-0x5\\(%r[0-9a-z]+\\)$")
          math(EXPR address "0x${CMAKE_MATCH_1}")
          if(address GREATER_EQUAL first AND address LESS_EQUAL last)
            set(moved ON)
          endif()
        endif()
      endforeach()
      if(NOT moved)
        string(APPEND faults "  ${writer}: the run loop at 0x${start} stores no group 5 bytes back from a moved cursor "
                             "(its move after the stores?)\n")
      endif()
    endif()
    string(APPEND loops "  ${writer}: a run loop from 0x${start} to 0x${end}, ${instructions} instructions\n")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "${PROGRAM}:\n${faults}")
endif()
if(ORDER)
  message(STATUS "${PROGRAM}: every run loop of the kept-text writers (${count}) decrements right before its branch "
                 "and stores its last group from the moved cursor:\n${loops}")
else()
  message(STATUS "${PROGRAM}: every run loop of the kept-text writers (${count}) starts a 64-byte line and has no select:\n"
                 "${loops}")
endif()
