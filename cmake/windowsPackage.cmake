# The Windows program ships as a zip CPack builds from the Windows build: one folder
# holding hexpage.exe, the licence and a README for Windows users. The texts get Windows
# line ends, which every Notepad shows right, and .txt names, which Explorer opens.

configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS hexpage DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

# The same commit gives the same bytes: the linker leaves out the time of the link that
# it otherwise writes into the program's header, and the archive's times are the last
# commit's (sourceDate.cmake).
target_link_options(hexpage PRIVATE -Wl,--no-insert-timestamp)
include(${CMAKE_CURRENT_LIST_DIR}/sourceDate.cmake)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
