# Run by CPack after it has made the .deb. CPack gives each member of the
# package's ar archive the mode its file got from the builder's umask
# (0664 at umask 002), so the same sources gave another package. The
# members are put together again by ar in its deterministic mode: mode
# 0644, owner 0 and time 0 for each, in the order dpkg requires.
if(NOT A_AR)
  message(FATAL_ERROR "the .deb needs ar")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members "${package}.members")
  file(REMOVE_RECURSE "${members}")
  file(MAKE_DIRECTORY "${members}")
  execute_process(COMMAND "${A_AR}" x "${package}" WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB control RELATIVE "${members}" "${members}/control.tar.*")
  file(GLOB data RELATIVE "${members}" "${members}/data.tar.*")
  if(NOT EXISTS "${members}/debian-binary" OR NOT control OR NOT data)
    message(FATAL_ERROR "${package}: not the three members of a .deb")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND "${A_AR}" rcD "${package}" debian-binary ${control} ${data}
                  WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${members}")
endforeach()
