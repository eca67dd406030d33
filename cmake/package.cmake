# The Debian package: `cpack -G DEB` in the build folder makes zuvcfg_VERSION_amd64.deb with
# both programs and their man pages. Nothing here for a Windows build, which ships the exe alone.
if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME zuvcfg)
set(CPACK_PACKAGE_VENDOR "zuvcfg")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configuration console of the ZUV module and JEX encoder APRS trackers")
set(CPACK_PACKAGE_DESCRIPTION
    "zuvcfg reads and writes the EEPROM configuration of a ZUV module or JEX encoder\n\
over a serial line, on one 80x25 text screen, and saves, shows, compares and\n\
applies configurations as files. zuvsim is a simulated device on a\n\
pseudo-terminal, to try the console without one.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Seed 6a1f4bd7 maintainers <maintainers@users.noreply.c-seed-6a1f4bd7.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Man pages go in gzipped, as Debian's policy has them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip_man_pages.cmake)
include(CPack)
