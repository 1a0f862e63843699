# The builder's flags read as the compiler and the linker read them, so
# that a flag the project adds yields to the builder's choice however it
# is spelt. Functions only: configure includes it, and so does the test of
# its table (tests/flag_families.cmake), with cmake -P.

# The families of flags the project adds and a builder may decide, in the
# order configure names them: each with the name configure says, the
# words it reads (COMPILE, PREPROCESS or LINK, see a_words_read_by) and the
# expression that a word of the family matches whole.
set(a_families alignment protector clash flow relro binding execstack aslr dep entropy fortify)
set(a_family_alignment "loop alignment" COMPILE "^-f(no-)?align-loops(=.*)?$")
set(a_family_protector "stack protector" COMPILE "^-f(no-stack-protector|stack-protector(-all|-strong|-explicit)?)$")
set(a_family_clash "stack clash protection" COMPILE "^-f(no-)?stack-clash-protection$")
set(a_family_flow "control-flow protection" COMPILE
    "^(-fcf-protection(=(full|branch|return|none|check))?|-mbranch-protection=.+)$")
set(a_family_relro "RELRO" LINK "^-z(no)?relro$")
set(a_family_binding "binding" LINK "^-z(now|lazy)$")
set(a_family_execstack "stack execution" LINK "^-z(no)?execstack$")
# PE's, as GNU ld and lld take them: with one dash or two.
set(a_family_aslr "ASLR" LINK "^--?(disable-)?dynamicbase$")
set(a_family_dep "DEP" LINK "^--?(disable-)?nxcompat$")
set(a_family_entropy "high-entropy ASLR" LINK "^--?(disable-)?high-entropy-va$")
set(a_family_fortify "fortify level" PREPROCESS "^-[DU]_FORTIFY_SOURCE(=.*)?$")

# A word that names an optimisation level: GCC's and clang's (-O, -O2, -Os,
# -Og, -Oz, -Ofast; the last one given is the level), and MSVC's (/O1, /O2,
# /Ox, /Od, which clang-cl also takes with a dash).
set(a_level_gnu "^-O([0-9]+|s|g|z|fast)?$")
set(a_level_msvc "^[-/]O[0-3dx][A-Za-z0-9-]*$")
# The levels at which nothing is optimised.
set(a_level_none "^([-/]O0+|[-/]Od[A-Za-z0-9-]*)$")

# Sets VARIABLE to the words of FLAGS as the shell that runs the build
# splits them.
function(a_words_of variable flags)
  separate_arguments(words NATIVE_COMMAND "${flags}")
  set(${variable} "${words}" PARENT_SCOPE)
endfunction()

# Joins an option that takes its value as the next word (-D NAME) to it
# (-DNAME), as the compiler and the linker read both; one left without a
# value names nothing.  Usage: a_join_values(VARIABLE "OPTION_REGEX" WORDS...)
function(a_join_values variable option)
  set(joined "")
  set(pending "")
  foreach(word IN LISTS ARGN)
    if(NOT pending STREQUAL "")
      list(APPEND joined "${pending}${word}")
      set(pending "")
    elseif(word MATCHES "${option}")
      set(pending "${word}")
    else()
      list(APPEND joined "${word}")
    endif()
  endforeach()
  set(${variable} "${joined}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to what READ sees of WORDS, the compiler driver's: COMPILE,
# the words themselves; PREPROCESS, those the preprocessor gets (a -Wp,
# list's, -Xpreprocessor's), with -D NAME, --define-macro NAME and
# --define-macro=NAME as -DNAME, and so for -U; LINK, those the linker
# gets (a -Wl, list's, -Xlinker's, the driver's -z), with -z KEYWORD as
# -zKEYWORD.  Usage: a_words_read_by(VARIABLE COMPILE|PREPROCESS|LINK WORDS...)
function(a_words_read_by variable read)
  if(read STREQUAL "COMPILE")
    set(${variable} "${ARGN}" PARENT_SCOPE)
    return()
  endif()
  if(read STREQUAL "PREPROCESS")
    set(list_option "^-Wp,(.*)$")
    set(next_option "^-Xpreprocessor$")
    set(own_option "^$")
  elseif(read STREQUAL "LINK")
    set(list_option "^-Wl,(.*)$")
    set(next_option "^-Xlinker$")
    set(own_option "^-z")  # the driver's own -z passes to the linker
  else()
    message(FATAL_ERROR "a_words_read_by: COMPILE, PREPROCESS or LINK, not '${read}'")
  endif()
  set(passed "")
  set(take_next OFF)
  foreach(word IN LISTS ARGN)
    if(take_next)
      list(APPEND passed "${word}")
      set(take_next OFF)
    elseif(word MATCHES "${list_option}")
      string(REPLACE "," ";" listed "${CMAKE_MATCH_1}")
      list(APPEND passed ${listed})
    elseif(word MATCHES "${next_option}")
      set(take_next ON)
    elseif(word MATCHES "${own_option}")
      list(APPEND passed "${word}")
      if(word STREQUAL "-z")
        set(take_next ON)
      endif()
    elseif(read STREQUAL "PREPROCESS")
      list(APPEND passed "${word}")  # the driver's -D and -U are the preprocessor's too
    endif()
  endforeach()
  if(read STREQUAL "PREPROCESS")
    a_join_values(passed "^(-D|-U|--define-macro|--undefine-macro)$" ${passed})
    list(TRANSFORM passed REPLACE "^--define-macro=?" "-D")
    list(TRANSFORM passed REPLACE "^--undefine-macro=?" "-U")
  else()
    a_join_values(passed "^-z$" ${passed})
  endif()
  set(${variable} "${passed}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the last of WORDS that REGEX matches whole, the one the
# compiler or the linker goes by, or to "" where none does.
# Usage: a_last_word(VARIABLE REGEX WORDS...)
function(a_last_word variable regex)
  set(last "")
  foreach(word IN LISTS ARGN)
    if(word MATCHES "${regex}")
      set(last "${word}")
    endif()
  endforeach()
  set(${variable} "${last}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the word of FAMILY that the builder's flags choose: the
# last of its words (the one the compiler or the linker goes by), or ""
# where they name none. COMPILE_FLAGS are the builder's on the compile
# line (CMAKE_CXX_FLAGS and the configuration's), LINK_FLAGS those only on
# the link line (CMAKE_EXE_LINKER_FLAGS and the configuration's), which
# also has the compile line's, as CMake's link line does.
# Usage: a_builder_choice(VARIABLE FAMILY COMPILE_FLAGS LINK_FLAGS)
function(a_builder_choice variable family compile_flags link_flags)
  if(NOT DEFINED a_family_${family})
    message(FATAL_ERROR "a_builder_choice: no family '${family}'; the families are ${a_families}")
  endif()
  list(GET a_family_${family} 1 read)
  list(GET a_family_${family} 2 regex)
  a_words_of(words "${compile_flags}")
  if(read STREQUAL "LINK")
    a_words_of(link_words "${link_flags}")
    list(APPEND words ${link_words})
  endif()
  a_words_read_by(words ${read} ${words})
  a_last_word(choice "${regex}" ${words})
  set(${variable} "${choice}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to the optimisation level FLAGS name, the last such word,
# or "" where they name none; MSVC: the flags are MSVC's (or clang-cl's).
# Usage: a_level_of(VARIABLE FLAGS MSVC)
function(a_level_of variable flags msvc)
  if(msvc)
    set(regex "${a_level_msvc}")
  else()
    set(regex "${a_level_gnu}")
  endif()
  a_words_of(words "${flags}")
  a_last_word(level "${regex}" ${words})
  set(${variable} "${level}" PARENT_SCOPE)
endfunction()

# Sets VARIABLE to whether LEVEL (as a_level_of gives it) optimises, as
# _FORTIFY_SOURCE needs: any level but none, -O0 and /Od.
function(a_level_optimises variable level)
  if(level STREQUAL "" OR level MATCHES "${a_level_none}")
    set(${variable} OFF PARENT_SCOPE)
  else()
    set(${variable} ON PARENT_SCOPE)
  endif()
endfunction()
