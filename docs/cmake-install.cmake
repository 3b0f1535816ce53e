# Installing the manual pages, and the Debian package made by CPack.
# Included from the top CMakeLists.txt after the programs' install rules.

install(FILES ${CMAKE_CURRENT_LIST_DIR}/leavemsg.1 ${CMAKE_CURRENT_LIST_DIR}/leavemsg-admin.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desk.md ${CMAKE_CURRENT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(LEAVEMSG_PACKAGE_MAINTAINER "leavemsg maintainers <leavemsg@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leavemsg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unattended message-taking screen for a desk computer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LEAVEMSG_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this longer text.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "leavemsg shows a framed 80x25 colour text screen with a running clock and\n"
  "the owner's whereabouts. A visitor presses L and leaves a short message,\n"
  "and the owner presses M, gives the password and reads, deletes or prints\n"
  "the messages. leavemsg-admin makes the splash screen, sets the password\n"
  "and lists the messages, also over ssh.")

# The dependencies come from the programs' own libraries when dpkg-shlibdeps
# (package dpkg-dev) is there, else from this list.
find_program(LEAVEMSG_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LEAVEMSG_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6, libcrypt1")
endif()

include(CPack)
