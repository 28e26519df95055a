# The one time a package carries: its changelog date and every file time in it. It is
# the time of the last commit, not of the build, so that a commit built twice, anywhere,
# gives the same bytes (SOURCE_DATE_EPOCH, as reproducible-builds.org describes it). A
# SOURCE_DATE_EPOCH already in the environment wins. Without one, a tree without its
# history, or one git does not trust (owned by another user), has no such time, and its
# packages carry the build's.
#
# It is fixed when the build is configured. CMake reads it from the environment for
# string(TIMESTAMP), and CPack from its own for the file times in the archives it writes,
# so it is put in both (packageRun.cmake, which cpack runs, sets it there).

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(sourceDateEpoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE sourceDateEpoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE gitStatus ERROR_QUIET)
    if(NOT gitStatus EQUAL 0)
      set(sourceDateEpoch "")
    endif()
  endif()
endif()

if(sourceDateEpoch MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} "${sourceDateEpoch}")
  set(CPACK_HEXPAGE_SOURCE_DATE_EPOCH "${sourceDateEpoch}")
else()
  message(STATUS "No SOURCE_DATE_EPOCH and no commit time from git: packages carry the time they are built")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packageRun.cmake)
