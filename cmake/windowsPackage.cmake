# The Windows program ships as a zip CPack builds from the Windows build: one folder
# holding hexpage.exe, the licence, a README for Windows users and the manual. The texts
# get Windows line ends, which every Notepad shows right, and .txt names, which Explorer
# opens. The README and the manual are made from the documents in docs/, so that what
# hexpage does is written in one place for every system.

configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# Writes text to file with Windows line ends.
function(writeWindowsText file text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

# The README: docs/windows.md as it reads, the version below its title.
set(windowsReadme ${PROJECT_SOURCE_DIR}/docs/windows.md)
file(READ ${windowsReadme} readmeText)
string(REGEX REPLACE "^([^\n]*\n=+\n)" "\\1\nVersion ${PROJECT_VERSION}.\n" readmeText "${readmeText}")
writeWindowsText(${PROJECT_BINARY_DIR}/README.txt "${readmeText}")

# The manual: the man page as plain text, as man shows it but without bold, underlining or
# hyphenation, which a text editor would show as stray characters or broken words.
set(manualPage ${PROJECT_SOURCE_DIR}/docs/hexpage.1)
find_program(GROFF_PROGRAM groff REQUIRED)
execute_process(COMMAND ${GROFF_PROGRAM} -man -Tascii -P-cbou -rHY=0 ${manualPage}
                OUTPUT_VARIABLE manualText COMMAND_ERROR_IS_FATAL ANY)
writeWindowsText(${PROJECT_BINARY_DIR}/MANUAL.txt "${manualText}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windowsReadme} ${manualPage})

install(TARGETS hexpage DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/MANUAL.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)

# The same commit gives the same bytes: the linker leaves out the time of the link that
# it otherwise writes into the program's header, and the archive's times are the last
# commit's (sourceDate.cmake).
target_link_options(hexpage PRIVATE -Wl,--no-insert-timestamp)
include(${CMAKE_CURRENT_LIST_DIR}/sourceDate.cmake)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
