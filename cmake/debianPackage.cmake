# The Debian package CPack builds from the release build, with the files Debian policy
# asks of every package: the licence as /usr/share/doc/hexpage/copyright, a changelog,
# and the manual page compressed. Everything is made from the sources at build time, so
# the project version and LICENSE stay the one place each is written.

# Who answers for the package, "Name <address>". Unless told, the author of the last
# commit, which keeps the package the same for the same commit, whoever builds it.
set(HEXPAGE_MAINTAINER "" CACHE STRING "The Debian package's maintainer, Name <address>; empty: the last commit's author")
set(packageMaintainer "${HEXPAGE_MAINTAINER}")
if(packageMaintainer STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>"
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE packageMaintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(packageDocDir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# The licence in Debian's machine-readable copyright format: the text indented by one
# space, a blank line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenceText)
string(REGEX REPLACE "\n+$" "" licenceText "${licenceText}")
string(REGEX REPLACE "^MIT License\n\n" "" licenceText "${licenceText}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" licenceHolder "${licenceText}")
set(licenceHolder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" licenceText "${licenceText}")
string(REPLACE "\n" "\n " licenceText " ${licenceText}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${licenceHolder}
License: Expat
${licenceText}
")

# A native package's changelog, one entry for the version built, dated by sourceDate.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/sourceDate.cmake)
string(TIMESTAMP changelogDate "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}.

 -- ${packageMaintainer}  ${changelogDate}
")

# Compressed as Debian's tools do: the best compression, and no name or time stamp in the
# header, so equal input gives equal bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(pair "docs/hexpage.1:hexpage.1.gz" "${PROJECT_BINARY_DIR}/debian/changelog:changelog.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/${compressed}
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${PROJECT_BINARY_DIR}/debian/${compressed}
    DEPENDS ${source} VERBATIM)
  list(APPEND compressedFiles ${PROJECT_BINARY_DIR}/debian/${compressed})
endforeach()
add_custom_target(compressedDocs ALL DEPENDS ${compressedFiles})

install(FILES ${PROJECT_BINARY_DIR}/debian/hexpage.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${packageDocDir})

# A stripped install (cmake --install --strip, and the package) also drops the sections
# that only record the compiler, as Debian's own stripping does.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hexpage\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${packageMaintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen hex viewer and byte editor for terminals")
set(CPACK_PACKAGE_DESCRIPTION "Shows one file as pages of 128 bytes in hexadecimal and replaces
bytes in place, never changing the file's length.")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debianArchiveModes.cmake)
include(CPack)
