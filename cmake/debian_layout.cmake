# Run by CPack on the staged files of the .deb, before it packs them, to
# leave what dh_strip, dh_compress and dh_installchangelogs would: the
# program without the sections they remove, the man page, the changelog and
# the README compressed (without a time stamp, so that the package is
# reproducible), the documents in /usr/share/doc/PACKAGE, wherever the
# install put them, with the copyright file and Debian's changelog, and
# lintian's overrides, each with its reason.
if(NOT A_GZIP OR NOT A_STRIP)
  message(FATAL_ERROR "the .deb needs gzip and strip")
endif()
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(package "${CPACK_DEBIAN_PACKAGE_NAME}")
file(GLOB_RECURSE programs "${staged}/*/bin/a")
foreach(program IN LISTS programs)
  # CPack has stripped the symbols; these go too, as dh_strip removes them.
  execute_process(COMMAND "${A_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE pages "${staged}/a.1")  # wherever the install put them
file(GLOB_RECURSE readmes "${staged}/README.md")
list(LENGTH readmes count)
if(NOT programs OR NOT pages OR NOT count EQUAL 1)
  message(FATAL_ERROR "the program, its man page or its one folder of documents is not staged in ${staged}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND "${A_GZIP}" -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The documents' folder, where the install put it, moved to Debian's.
get_filename_component(installed "${readmes}" DIRECTORY)
set(doc "${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package}")
if(NOT installed STREQUAL doc)
  file(MAKE_DIRECTORY "${doc}")
  file(GLOB documents "${installed}/*")
  foreach(document IN LISTS documents)
    get_filename_component(name "${document}" NAME)
    file(RENAME "${document}" "${doc}/${name}")
  endforeach()
  # And the folders left empty, up to the root.
  while(NOT installed STREQUAL staged AND IS_DIRECTORY "${installed}")
    file(GLOB left "${installed}/*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${installed}")
    get_filename_component(installed "${installed}" DIRECTORY)
  endwhile()
endif()
# Debian's names for these: the project's changelog compressed, the licence
# as copyright; Debian compresses documents over 4 KiB, a changelog always.
file(REMOVE "${doc}/CHANGELOG.md" "${doc}/LICENSE")
file(COPY_FILE "${A_CHANGELOG}" "${doc}/changelog")
# Debian's own changelog, of the one revision this package is, dated as the
# package is (SOURCE_DATE_EPOCH, which string(TIMESTAMP) reads).
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(WRITE "${doc}/changelog.Debian"
     "${package} (${version}) unstable; urgency=medium\n\n"
     "  * Packaged by CPack from a ${CPACK_PACKAGE_VERSION}, whose changes are in\n"
     "    changelog.gz.\n\n"
     " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
execute_process(COMMAND "${A_GZIP}" -9n "${doc}/changelog" "${doc}/changelog.Debian" "${doc}/README.md"
                COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${A_COPYRIGHT}" "${doc}/copyright")
# What lintian reports that does not hold here, each with why.
set(overrides "${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(WRITE "${overrides}/${package}"
     "# The package is made by a's own build, not uploaded to Debian: no bug closes with it.\n"
     "${package}: initial-upload-closes-no-bugs [usr/share/doc/${package}/changelog.Debian.gz:1]\n")
if(A_STATIC_PIE)
  # A static PIE is an ET_DYN object with no dynamic dependencies, which
  # lintian takes for a shared library that lacks them.
  file(APPEND "${overrides}/${package}"
       "# a is a static PIE: position-independent, with no shared library to depend on.\n"
       "${package}: shared-library-lacks-prerequisites [usr/bin/a]\n")
endif()
# Modes as Debian's policy gives them, whatever the builder's umask made of
# the files and folders written here.
file(CHMOD_RECURSE "${staged}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(program IN LISTS programs)
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
endforeach()
