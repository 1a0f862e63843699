# What a program shows of its hardening, read from the file, and held to
# what the same compiler and flags made of cmake/probe.cpp. Of an ELF
# program:
#   static-pie, dynamic-pie, static or dynamic   its kind
#   relro, now, noexecstack   a RELRO segment, binding at start, a stack
#                             segment that is not executable
#   protector, fortify        calls from its own code to the stack
#                             protector's __stack_chk_fail, to glibc's
#                             checked functions (__memcpy_chk, ...): a
#                             dynamic program's imports
#   ibt, bti, pac             main starts at a landing pad of x86's IBT
#                             (endbr) or Arm's BTI; its own code signs
#                             return addresses (Arm's PAC)
#   clash                     its own code probes a large frame as it
#                             grows (x86, Arm and s390x; a has no such
#                             frame)
# Its own code is that of main, solve and a.cpp's anonymous namespace,
# read from the linked program, as LTO leaves the objects without code;
# the probe's functions are named alike. A stripped program has none of
# those facts to show. Of a PE image (MinGW-w64's): pe, aslr, dep and
# entropy (see pe_facts_of), and protector. With PROBE, every fact but clash must be the same
# for both; PROMISED (a list) is what the project's flags promise, which
# is said beside what the probe shows of it (commas between them do).
# Usage: cmake [-DREADELF=readelf] -DOBJDUMP=objdump -DPROGRAM=a [-DPROBE=probe] [-DPROMISED=facts]
#              -P check_hardening.cmake   (READELF for an ELF program)
cmake_minimum_required(VERSION 3.21)
foreach(variable IN ITEMS OBJDUMP PROGRAM)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

function(run variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed: ${error}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the facts a PE image FILE shows: pe; aslr, dep and
# entropy, its DllCharacteristics' DYNAMIC_BASE, NX_COMPAT and
# HIGH_ENTROPY_VA; protector, a call from its own code to the stack
# protector, as objdump disassembles it.
function(pe_facts_of variable file)
  run(headers "${OBJDUMP}" -p "${file}")
  set(facts pe)
  foreach(pair IN ITEMS DYNAMIC_BASE:aslr NX_COMPAT:dep HIGH_ENTROPY_VA:entropy)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 flag)
    list(GET pair 1 fact)
    if(headers MATCHES "\n\t+${flag}\n")
      list(APPEND facts ${fact})
    endif()
  endforeach()
  run(code "${OBJDUMP}" -d --no-show-raw-insn "${file}")
  string(REGEX MATCHALL "\n[0-9a-f]+ <(main|_Z5solvev|_ZN12_GLOBAL__N_1[^>]*)>:\n([ \t]+[0-9a-f]+:[^\n]*\n)*" own
         "${code}")
  if(NOT own)
    list(APPEND facts stripped)
  elseif(own MATCHES "<__stack_chk_fail>")
    list(APPEND facts protector)
  endif()
  set(${variable} "${facts}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the facts FILE shows, in the order above.
function(facts_of variable file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is no file")
  endif()
  file(READ "${file}" magic LIMIT 2 HEX)
  if(magic STREQUAL "4d5a")  # MZ: a PE image (MinGW-w64's)
    pe_facts_of(facts "${file}")
    set(${variable} "${facts}" PARENT_SCOPE)
    return()
  endif()
  if(NOT READELF)
    message(FATAL_ERROR "READELF is not given, which an ELF program needs")
  endif()
  execute_process(COMMAND "${READELF}" -hW "${file}" OUTPUT_VARIABLE header ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT header MATCHES "Type: +(DYN|EXEC)")
    message(FATAL_ERROR "${file} is no ELF executable")
  endif()
  set(type "${CMAKE_MATCH_1}")
  run(segments "${READELF}" -lW "${file}")
  run(dynamic_section "${READELF}" -dW "${file}")
  set(facts "")
  if(segments MATCHES "\n +INTERP ")
    set(kind dynamic)
  else()
    set(kind static)
  endif()
  if(type STREQUAL "DYN")
    string(APPEND kind -pie)
  endif()
  list(APPEND facts ${kind})
  if(segments MATCHES "\n +GNU_RELRO ")
    list(APPEND facts relro)
  endif()
  if(dynamic_section MATCHES "\\(BIND_NOW\\)|\\(FLAGS(_1)?\\)[^\n]* NOW")
    list(APPEND facts now)
  endif()
  if(segments MATCHES "\n +GNU_STACK [^\n]* RW +0x")
    list(APPEND facts noexecstack)
  endif()

  # Its own functions, from the symbol table: where they lie, to
  # disassemble those stretches alone (main can lie apart from the rest,
  # in .text.startup). readelf writes each address in full width, so they
  # sort as text.
  run(symbols "${READELF}" -sW "${file}")
  string(REGEX MATCHALL "[0-9a-f]+ +[0-9]+ FUNC +[A-Z]+ +[A-Z]+ +[0-9]+ (main|_Z5solvev|_ZN12_GLOBAL__N_1)[^ \n]*"
         own "${symbols}")
  list(SORT own)
  set(ranges "")
  set(low "")
  set(high "")
  foreach(line IN LISTS own)
    string(REGEX MATCH "^([0-9a-f]+) +([0-9]+)" line "${line}")
    math(EXPR start "0x${CMAKE_MATCH_1}")
    math(EXPR end "${start} + ${CMAKE_MATCH_2}")
    set(near 0)
    if(NOT high STREQUAL "")
      math(EXPR near "${high} + 64")  # the padding between two functions
    endif()
    if(NOT low STREQUAL "" AND start GREATER near)
      list(APPEND ranges "${low}:${high}")
      set(low "")
    endif()
    if(low STREQUAL "")
      set(low ${start})
    endif()
    set(high ${end})
  endforeach()
  if(NOT low STREQUAL "")
    list(APPEND ranges "${low}:${high}")
  endif()
  set(code "")
  foreach(range IN LISTS ranges)
    string(REPLACE ":" ";" range "${range}")
    list(GET range 0 low)
    list(GET range 1 high)
    run(text "${OBJDUMP}" -d --no-show-raw-insn --start-address=${low} --stop-address=${high} "${file}")
    string(APPEND code "${text}")
  endforeach()
  if(own)
    # The calls out of its own code: in a dynamic program, its imports,
    # which only its own code makes (objdump names a PLT entry by its
    # symbol, llvm-objdump does not); in a static one, the calls in the
    # code read above, as the C library's own are in the program too.
    set(calls "${code}")
    if(kind MATCHES "^dynamic")
      run(calls "${READELF}" --dyn-syms -W "${file}")
      string(REGEX REPLACE " UND ([^ @\n]+)[^\n]*" " UND <\\1>" calls "${calls}")
    endif()
    if(calls MATCHES "<__stack_chk_fail(_local)?(@plt)?>")
      list(APPEND facts protector)
    endif()
    if(calls MATCHES "<__[a-z0-9_]+_chk(@plt)?>")
      list(APPEND facts fortify)
    endif()
    # main's first instruction.
    if(code MATCHES "<main>:\n[^\n]*:[ \t]+([a-z0-9]+)")
      set(first "${CMAKE_MATCH_1}")
      if(first MATCHES "^endbr(64|32)$")
        list(APPEND facts ibt)
      elseif(first MATCHES "^(bti|paciasp)$")
        list(APPEND facts bti)
      endif()
    endif()
    if(code MATCHES "[ \t]paciasp")
      list(APPEND facts pac)
    endif()
    # A page at a time on x86 and s390x; on Arm, GCC's store after each
    # step of its guard's size.
    if(code MATCHES "sub[a-z]*[ \t]+\\$(0x1000|4096), *%[er]sp|lay[ \t]+%r15,-4096\\(%r15\\)|str[ \t]+xzr, \\[sp, #1024\\]")
      list(APPEND facts clash)
    endif()
  else()
    list(APPEND facts stripped)
  endif()
  set(${variable} "${facts}" PARENT_SCOPE)
endfunction()

facts_of(program_facts "${PROGRAM}")
list(JOIN program_facts " " shown)
message(STATUS "${PROGRAM}: ${shown}")
if(NOT PROBE)
  return()
endif()
facts_of(probe_facts "${PROBE}")
file(STRINGS "${PROBE}" told REGEX "^a-probe-facts:")
string(REGEX REPLACE "^a-probe-facts: *" "" told "${told}")
list(JOIN probe_facts " " shown)
message(STATUS "the probe built alike: ${shown}; its preprocessor: ${told}")
set(faults "")
foreach(fact IN LISTS program_facts probe_facts)
  if(fact STREQUAL "clash")
    continue()
  elseif(NOT fact IN_LIST program_facts)
    list(APPEND faults "${PROGRAM} lacks ${fact}, which the probe built alike has")
  elseif(NOT fact IN_LIST probe_facts)
    list(APPEND faults "${PROGRAM} has ${fact}, which the probe built alike lacks")
  endif()
endforeach()
list(REMOVE_DUPLICATES faults)
if(PROMISED)
  string(REPLACE "," ";" PROMISED "${PROMISED}")  # a test's argument holds no list
  set(kept "")
  set(lost "")
  foreach(fact IN LISTS PROMISED)
    if(fact IN_LIST probe_facts)
      list(APPEND kept ${fact})
    else()
      list(APPEND lost ${fact})
    endif()
  endforeach()
  list(JOIN kept " " kept)
  list(JOIN lost " " lost)
  if(NOT lost)
    set(lost "none")
  endif()
  message(STATUS "of what the project's flags promise, the probe shows: ${kept}; not: ${lost}")
endif()
if(faults)
  list(JOIN faults "; " faults)
  message(FATAL_ERROR "${faults}")
endif()
