# Run by CPack on the staged files of the .deb, before it packs them, to
# leave what dh_strip and dh_compress would: the program without the
# sections they remove, the man page, the changelog and the README
# compressed (without a time stamp, so that the package is reproducible),
# the copyright file, and the lintian override a static PIE needs.
if(NOT A_GZIP OR NOT A_STRIP)
  message(FATAL_ERROR "the .deb needs gzip and strip")
endif()
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/a")
foreach(program IN LISTS programs)
  # CPack has stripped the symbols; these go too, as dh_strip removes them.
  execute_process(COMMAND "${A_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/a.1")
file(GLOB_RECURSE docs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/a")
list(FILTER docs INCLUDE REGEX "/share/doc/a$")
if(NOT pages OR NOT docs)
  message(FATAL_ERROR "no man page or doc folder staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND "${A_GZIP}" -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(doc IN LISTS docs)
  # Debian's names for these: the changelog compressed, the licence as
  # copyright.
  file(REMOVE "${doc}/CHANGELOG.md" "${doc}/LICENSE")
  file(COPY_FILE "${A_CHANGELOG}" "${doc}/changelog")
  # Debian compresses documents over 4 KiB; the changelog always.
  execute_process(COMMAND "${A_GZIP}" -9n "${doc}/changelog" "${doc}/README.md" COMMAND_ERROR_IS_FATAL ANY)
  file(COPY_FILE "${A_COPYRIGHT}" "${doc}/copyright")
  if(A_STATIC_PIE)
    get_filename_component(share "${doc}/../.." ABSOLUTE)
    file(MAKE_DIRECTORY "${share}/lintian/overrides")
    # A static PIE is an ET_DYN object with no dynamic dependencies, which
    # lintian takes for a shared library that lacks them.
    file(WRITE "${share}/lintian/overrides/a"
         "# a is a static PIE: position-independent, with no shared library to depend on.\n"
         "a: shared-library-lacks-prerequisites [usr/bin/a]\n")
  endif()
endforeach()
# Modes as Debian's policy gives them, whatever the builder's umask made of
# the files and folders written here.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(program IN LISTS programs)
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endforeach()
