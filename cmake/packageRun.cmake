# Run by cpack before it writes a package, with the CPACK_ variables of the configured
# build.

# CPack dates the files in its archives from SOURCE_DATE_EPOCH in its own environment. A
# zip holds local times: UTC makes them the same in every time zone.
if(DEFINED CPACK_HEXPAGE_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HEXPAGE_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PACKAGE_CONTACT STREQUAL "")
  message(FATAL_ERROR "The Debian package needs a maintainer, and git gave no commit to take one from: "
                      "configure with -DHEXPAGE_MAINTAINER=\"Name <address>\"")
endif()
