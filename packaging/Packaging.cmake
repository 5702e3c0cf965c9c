if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
  return()
endif()

# The Debian package: `cpack -G DEB` in the build folder. Dependencies come from dpkg-shlibdeps;
# the copyright file and the changelog go where Debian policy puts them.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/waystation)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog
          > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME waystation)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Waystation developers")
set(CPACK_PACKAGE_CONTACT "The Waystation developers <waystation@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and librarian for the A-Station and K-Station synthesizers")
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; lines stay within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Waystation edits the current sound of a Novation A-Station or K-Station
synthesizer with a control for every parameter, fetches and sends single
programs, the global settings and all 400 stored programs, and keeps a
library of them on the computer. It talks to the synthesizer over MIDI
System Exclusive messages only.
.
The package holds the editor window, waystation-cli (inspects, converts
and transfers programs from the command line) and waystation-sim (an
emulated synthesizer on MIDI ports).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
