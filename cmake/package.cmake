# The Debian package: `cpack -G DEB` in the build folder makes zuvcfg_VERSION_amd64.deb with
# both programs, their man pages, the copyright (LICENSE) and the changelog (CHANGELOG.md).
# Nothing here for a Windows build, which ships the exe alone.
if(WIN32)
  return()
endif()

set(ZUV_MAINTAINER "zuvcfg developers <developers@zuvcfg.org>"
    CACHE STRING "The Maintainer of the Debian package, and of its changelog's entries")

include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
set(ZUV_DOCS ${CMAKE_BINARY_DIR}/debian)
zuv_debian_copyright(${CMAKE_SOURCE_DIR}/LICENSE "${ZUV_MAINTAINER}" ${ZUV_DOCS}/copyright)
zuv_debian_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md "${ZUV_MAINTAINER}" ${ZUV_DOCS}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
install(FILES ${ZUV_DOCS}/copyright ${ZUV_DOCS}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_ZUV_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)
include(CPack)
