# Run by cpack once it has written the packages. The three members of a .deb's outer ar
# archive (debian-binary, control.tar.gz, data.tar.gz) get from CPack the modes the umask
# left their files on disk, rw------- under umask 077; dpkg-deb writes them rw-r--r--, and
# so they are made here, so that the package is the same bytes whatever the umask.
#
# An ar member's header is 60 bytes of text after the 8 of "!<arch>\n": its mode is the
# 8 bytes from the 40th, in octal, and its size the 10 from the 48th; the member follows,
# padded to an even length.

find_program(DD_PROGRAM dd REQUIRED)
set(headerLength 60)
set(modeAt 40)
set(sizeAt 48)
set(memberMode "100644  ")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(directory "${package}" DIRECTORY)
  set(modeFile "${directory}/arMemberMode")
  file(WRITE "${modeFile}" "${memberMode}")
  file(SIZE "${package}" packageSize)
  set(offset 8)
  while(offset LESS packageSize)
    file(READ "${package}" header OFFSET ${offset} LIMIT ${headerLength})
    string(SUBSTRING "${header}" ${sizeAt} 10 memberSize)
    string(STRIP "${memberSize}" memberSize)
    if(NOT memberSize MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR modeOffset "${offset} + ${modeAt}")
    execute_process(COMMAND ${DD_PROGRAM} if=${modeFile} of=${package} bs=1 seek=${modeOffset} conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + ${headerLength} + ${memberSize} + ${memberSize} % 2")
  endwhile()
  file(REMOVE "${modeFile}")
endforeach()
