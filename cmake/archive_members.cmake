# Run by CPack after it has made a .tar.gz or .zip. Until CMake 4.3 CPack
# gives every entry the builder's uid and gid (a root `tar x` of a package
# built as nobody leaves files owned by 65534), and the .zip's DOS times
# are in the builder's time zone. The archive is made again by bsdtar from
# a list that says everything about each entry: names in byte order,
# owner and group 0 (root), mode 0755 for folders and the program and 0644
# for the rest, the time SOURCE_DATE_EPOCH gives (else the file's), and
# times written in UTC.
if(NOT A_BSDTAR)
  # The package's own name, not the staged copy's path.
  set(names "")
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    list(APPEND names "${name}")
  endforeach()
  if(A_BSDTAR MATCHES "-NOTFOUND$")
    set(why "no bsdtar (libarchive-tools) was found")
  else()
    set(why "bsdtar is turned off (A_BSDTAR=${A_BSDTAR})")
  endif()
  message(WARNING "CPack: ${why}, so ${names} is CPack's own archive, which records the builder's user and group "
                  "and, for a .zip, the builder's time zone")
  return()
endif()
if(CPACK_GENERATOR STREQUAL "TGZ" AND NOT A_GZIP)
  message(FATAL_ERROR "the .tar.gz needs gzip")
endif()
set(top "${CPACK_TOPLEVEL_DIRECTORY}")
set(root "${CPACK_PACKAGE_FILE_NAME}")
if(NOT IS_DIRECTORY "${top}/${root}")
  message(FATAL_ERROR "CPack staged no folder ${top}/${root}")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]*$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${top}" "${top}/${root}/*")
list(APPEND entries "${root}")
list(SORT entries)
set(list "#mtree\n")
foreach(entry IN LISTS entries)
  # An mtree name is escaped past these, and nothing staged here needs it.
  if(NOT entry MATCHES "^[A-Za-z0-9._+/-]+$")
    message(FATAL_ERROR "CPack staged ${entry}, whose name this list cannot carry")
  endif()
  if(NOT epoch STREQUAL "")
    set(time "${epoch}")
  else()
    file(TIMESTAMP "${top}/${entry}" time "%s" UTC)
  endif()
  if(IS_DIRECTORY "${top}/${entry}")
    set(kind "type=dir mode=0755")
  elseif(entry MATCHES "/(bin/a|a\\.exe)$")
    set(kind "type=file mode=0755")
  else()
    set(kind "type=file mode=0644")
  endif()
  string(APPEND list "${entry} ${kind} uid=0 gid=0 uname=root gname=root time=${time}.0\n")
endforeach()
file(WRITE "${top}/${root}.mtree" "${list}")
# A package that fails is removed, staged copy and all, and so is one of
# its name from an earlier run, so that none is left looking made; the
# message names the tool and what it said.
set(tar "${top}/${root}.tar")  # the .tar.gz's, before gzip
function(fail_package package tool why)
  get_filename_component(name "${package}" NAME)
  file(REMOVE "${package}" "${top}/${root}.mtree" "${tar}" "${CPACK_PACKAGE_DIRECTORY}/${name}")
  string(STRIP "${why}" why)
  message(FATAL_ERROR "CPack: ${name} is not made: ${tool} failed: ${why}")
endfunction()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  if(package MATCHES "\\.zip$")
    # Not cmake -E env, which takes a tool's path that holds a '=' for a
    # variable to set.
    set(zone "$ENV{TZ}")
    set(ENV{TZ} UTC)
    execute_process(COMMAND "${A_BSDTAR}" -cf "${package}" --format zip "@${root}.mtree"
                    WORKING_DIRECTORY "${top}" RESULT_VARIABLE status ERROR_VARIABLE said)
    set(ENV{TZ} "${zone}")
    if(NOT status EQUAL 0)
      fail_package("${package}" "${A_BSDTAR}" "${status} ${said}")
    endif()
  elseif(package MATCHES "\\.tar\\.gz$")
    # One after the other, not piped: where a pipeline cannot start one
    # of its tools, CMake gives one status for both, which names neither.
    execute_process(COMMAND "${A_BSDTAR}" -cf "${tar}" --format ustar "@${root}.mtree"
                    WORKING_DIRECTORY "${top}" RESULT_VARIABLE status ERROR_VARIABLE said)
    if(NOT status EQUAL 0)
      fail_package("${package}" "${A_BSDTAR}" "${status} ${said}")
    endif()
    # gzip -n: no name or time in the gzip header.
    execute_process(COMMAND "${A_GZIP}" -9n INPUT_FILE "${tar}" OUTPUT_FILE "${package}" RESULT_VARIABLE status
                    ERROR_VARIABLE said)
    file(REMOVE "${tar}")
    if(NOT status EQUAL 0)
      fail_package("${package}" "${A_GZIP}" "${status} ${said}")
    endif()
  else()
    message(FATAL_ERROR "${package}: neither a .zip nor a .tar.gz")
  endif()
endforeach()
file(REMOVE "${top}/${root}.mtree")
