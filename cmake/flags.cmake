# The project's own flags, and how the build learns what the toolchain
# makes of them. The one place they are written: configure adds them from
# here, the tests read what they promise from what configure passes on,
# and docs/building.md shows this table (a test compares the two).
#
# The project's flags come first on every compile and link line, the
# builder's after them (CMAKE_CXX_FLAGS and the configuration's, then the
# link's), so that wherever the two name the same thing, in any spelling,
# through a response file or a wrapper, the builder's word wins as the
# compiler and the linker read it: the last of a kind. Only what cannot be
# said twice without a warning, the fortify level, is added where the
# preprocessor, given the builder's flags, shows no level of its own.
#
# Each row: FAMILY | FLAG | LINE | TARGETS | FACT
#   LINE     COMPILE: every compile and link line; LINK: every link line;
#            OWN: a.cpp's own compile, after the builder's flags: what the
#            writer needs, which a.cpp asks of GCC itself (its section's
#            pragma) and of clang, which has no such pragma, so
#            (bench/RESULTS.md, "The writer's loops aligned by the code")
#   TARGETS  gnu: any but MSVC; elf: ELF targets (not Windows, not macOS);
#            pe: Windows with GCC or clang (MinGW-w64)
#   FACT     what the program then shows, as tests/check_hardening.cmake
#            names it ("-" for nothing it reads)
# Of the rows of one family, the first whose flag the toolchain takes is
# added. Functions only, and the table: configure includes it, and so does
# the test of docs/building.md, with cmake -P.
set(a_flag_table
    "stack protector | -fstack-protector-strong | COMPILE | gnu | protector"
    "stack clash protection | -fstack-clash-protection | COMPILE | elf | clash"
    "control-flow protection | -fcf-protection | COMPILE | elf | ibt"
    "control-flow protection | -mbranch-protection=standard | COMPILE | elf | bti pac"
    "loop alignment | -falign-loops=64 | OWN | gnu | -"
    "RELRO | -Wl,-z,relro | LINK | elf | relro"
    "binding at start | -Wl,-z,now | LINK | elf | now"
    "non-executable stack | -Wl,-z,noexecstack | LINK | elf | noexecstack"
    "ASLR | -Wl,--dynamicbase | LINK | pe | aslr"
    "DEP | -Wl,--nxcompat | LINK | pe | dep"
    "high-entropy ASLR | -Wl,--high-entropy-va | LINK | pe | entropy")
# glibc's checked functions: 3 where the compiler can tell a buffer's size
# at run time, else 2; where glibc is the C library, the configuration
# optimises (which they need) and no level is set already.
set(a_fortify_row "fortify level | -D_FORTIFY_SOURCE=3 (or 2) | COMPILE | glibc | fortify")

# Sets the variables FAMILY, FLAG, LINE, TARGETS and FACTS (a list) of
# the prefix PREFIX to the fields of ROW.  Usage: a_flag_row(PREFIX ROW)
function(a_flag_row prefix row)
  string(REPLACE "|" ";" fields "${row}")
  list(TRANSFORM fields STRIP)
  list(LENGTH fields count)
  if(NOT count EQUAL 5)
    message(FATAL_ERROR "a flag row has five fields, not ${count}: ${row}")
  endif()
  list(GET fields 0 family)
  list(GET fields 1 flag)
  list(GET fields 2 line)
  list(GET fields 3 targets)
  list(GET fields 4 facts)
  string(REPLACE " " ";" facts "${facts}")
  list(REMOVE_ITEM facts "-")
  foreach(name IN ITEMS family flag line targets facts)
    set(${prefix}_${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# The table as docs/building.md shows it, one Markdown row a line.
function(a_flag_table_markdown variable)
  set(text "| family | flag | on | for | the program shows |\n|---|---|---|---|---|\n")
  foreach(row IN LISTS a_flag_table a_fortify_row)
    a_flag_row(row "${row}")
    string(TOLOWER "${row_line}" line)
    if(line STREQUAL "own")
      set(line "a.cpp, after")
    endif()
    if(row_facts)
      list(JOIN row_facts ", " shown)
    else()
      set(shown "nothing it reads")
    endif()
    string(APPEND text "| ${row_family} | `${row_flag}` | ${line} | ${row_targets} | ${shown} |\n")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The words of FLAGS as the shell that runs the build splits them.
function(a_words_of variable flags)
  separate_arguments(words NATIVE_COMMAND "${flags}")
  set(${variable} "${words}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()  # the table alone, for a test
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include("${CMAKE_CURRENT_LIST_DIR}/link_probe.cmake")

# Sets COMPILE, LINK, OWN and FACTS to the project's flags for this
# toolchain, the first of each family that it takes, as the rows for
# TARGETS (gnu, elf, pe: those this build is for) give them, and to what
# they promise the program shows. The checks see the builder's flags.
# Usage: a_project_flags(COMPILE LINK OWN FACTS TARGETS...)
function(a_project_flags compile_variable link_variable own_variable facts_variable)
  set(compile "")
  set(link "")
  set(own "")
  set(facts "")
  set(families_done "")
  foreach(row IN LISTS a_flag_table)
    a_flag_row(row "${row}")
    if(NOT row_targets IN_LIST ARGN OR row_family IN_LIST families_done)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "A_CHECKED_${row_flag}" result)
    if(row_line STREQUAL "LINK")
      check_linker_flag(CXX "${row_flag}" ${result})
    else()
      check_cxx_compiler_flag("${row_flag}" ${result})
    endif()
    if(${result})
      list(APPEND families_done "${row_family}")
      string(TOLOWER "${row_line}" line)
      list(APPEND ${line} "${row_flag}")
      list(APPEND facts ${row_facts})
    endif()
  endforeach()
  set(${compile_variable} "${compile}" PARENT_SCOPE)
  set(${link_variable} "${link}" PARENT_SCOPE)
  set(${own_variable} "${own}" PARENT_SCOPE)
  set(${facts_variable} "${facts}" PARENT_SCOPE)
endfunction()

# Builds cmake/probe.cpp as configuration CONFIGURATION builds a program,
# with COMPILE_OPTIONS and LINK_OPTIONS after the configuration's own
# flags and RULE as its link's rule, and runs it unless it is built for
# another machine. Sets VARIABLE to "failed" where that fails, else to the
# kind of executable made (a_executable_kind) followed by the facts the
# preprocessor gave it (glibc, optimised, fortify=LEVEL, ...; see there)
# and "sanitized" where a sanitizer instrumented it.
# Usage: a_probe_toolchain(VARIABLE CONFIGURATION RULE COMPILE_OPTIONS LINK_OPTIONS)
function(a_probe_toolchain variable configuration rule compile_options link_options)
  set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/a-probe")
  set(program "${dir}/probe${CMAKE_EXECUTABLE_SUFFIX}")
  file(REMOVE "${program}")
  # A configuration's flags are CMAKE_CXX_FLAGS_<CONFIG>; no build type has
  # none, which a name without such a variable gives.
  if(configuration STREQUAL "")
    set(CMAKE_TRY_COMPILE_CONFIGURATION A_NO_BUILD_TYPE)
  else()
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${configuration}")
  endif()
  string(TOUPPER "${configuration}" upper)
  a_words_of(configuration_link "${CMAKE_EXE_LINKER_FLAGS_${upper}}")
  unset(a_probe_built CACHE)
  try_compile(a_probe_built "${dir}/build" SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/probe.cpp"
              CMAKE_FLAGS "-DCMAKE_CXX_LINK_EXECUTABLE=${rule}"
              COMPILE_DEFINITIONS ${compile_options}
              LINK_OPTIONS ${configuration_link} ${link_options}
              OUTPUT_VARIABLE log
              COPY_FILE "${program}")
  set(built ${a_probe_built})
  unset(a_probe_built CACHE)
  if(NOT built OR NOT EXISTS "${program}")
    set(${variable} failed PARENT_SCOPE)
    return()
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(${variable} failed PARENT_SCOPE)
      return()
    endif()
  endif()
  a_executable_kind("${program}" kind)
  file(STRINGS "${program}" facts REGEX "^a-probe-facts:")
  string(REGEX REPLACE "^a-probe-facts: *" "" facts "${facts}")
  string(REPLACE " " ";" facts "${facts}")
  # A sanitizer has no macro in every compiler (GCC's UBSan none), but its
  # runtime's names are in any program it instruments.
  file(STRINGS "${program}" sanitizer REGEX "__(asan|ubsan|tsan|msan|hwasan)_" LIMIT_COUNT 1)
  if(sanitizer)
    list(APPEND facts sanitized)
  endif()
  set(${variable} ${kind} ${facts} PARENT_SCOPE)
endfunction()
