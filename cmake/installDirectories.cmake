# Directories an install makes are rwxr-xr-x, as the files in them are rw-r--r-- or
# rwxr-xr-x, whatever the umask. CMake asks for that mode when it makes them, but the
# umask still takes its bits away (0700 under umask 077), which would leave an installed
# program that only its installer may run, and a package whose bytes depend on who built
# it. So the directories an install is about to make are noted before its first file, and
# given their mode once the last is in. Directories that were there before are left as they
# are, except under DESTDIR: a staging area, as CPack's, whose directories all go into the
# package, the prefix among them, which CPack makes itself.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Notes which directories the install makes to reach each of destinations (relative to the
# prefix). Called before the first install() of the project.
function(noteInstallDirectories)
  # Install scripts run under no policy: while(TRUE) would name a variable there.
  install(CODE "
    string(REGEX REPLACE \"/+\$\" \"\" stage \"\$ENV{DESTDIR}\")
    set(hexpageMadeDirectories \"\")
    foreach(destination ${ARGN})
      set(directory \"\${stage}\${CMAKE_INSTALL_PREFIX}/\${destination}\")
      set(climbing 1)
      while(climbing)
        string(FIND \"\${directory}\" \"\${stage}/\" inStage)
        get_filename_component(parent \"\${directory}\" DIRECTORY)
        if(directory STREQUAL \"\" OR (NOT stage STREQUAL \"\" AND NOT inStage EQUAL 0) OR
           (stage STREQUAL \"\" AND IS_DIRECTORY \"\${directory}\"))
          set(climbing 0)
        else()
          list(APPEND hexpageMadeDirectories \"\${directory}\")
          if(parent STREQUAL directory)
            set(climbing 0)
          endif()
          set(directory \"\${parent}\")
        endif()
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES hexpageMadeDirectories)")
endfunction()

# Gives the directories noted their mode. Called after the last install() of the project.
function(openInstallDirectories)
  string(REPLACE ";" " " permissions "${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}")
  install(CODE "
    foreach(directory IN LISTS hexpageMadeDirectories)
      file(CHMOD \"\${directory}\" PERMISSIONS ${permissions})
    endforeach()")
endfunction()
