# Installing the manual pages, the desk service and the documents, and the
# Debian package made by CPack. Included from the top CMakeLists.txt after the
# programs' install rules.
#
#   cmake --install build --strip [--prefix /usr/local]   programs stripped of debug data
#   cd build && cpack -G DEB                               the package (CPack strips too)

set(LEAVEMSG_DIST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/dist)
set(LEAVEMSG_STAGED_DIR ${CMAKE_CURRENT_BINARY_DIR}/staged)

set(LEAVEMSG_MAINTAINER "leavemsg authors <leavemsg@example.org>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog")

# The manual pages and the changelog take the version from project(); Debian
# wants them compressed with gzip -9n (no name, no time stamp: the same bytes
# on every build).
find_program(LEAVEMSG_GZIP gzip REQUIRED)
set(LEAVEMSG_COMPRESSED_FILES)
foreach(page leavemsg.1 leavemsg-admin.1)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${page}.in ${LEAVEMSG_STAGED_DIR}/${page} @ONLY)
endforeach()
configure_file(${LEAVEMSG_DIST_DIR}/debian/changelog.in ${LEAVEMSG_STAGED_DIR}/changelog @ONLY)
foreach(file leavemsg.1 leavemsg-admin.1 changelog)
  add_custom_command(
    OUTPUT ${LEAVEMSG_STAGED_DIR}/${file}.gz
    COMMAND ${LEAVEMSG_GZIP} -9n -c ${LEAVEMSG_STAGED_DIR}/${file} > ${LEAVEMSG_STAGED_DIR}/${file}.gz
    DEPENDS ${LEAVEMSG_STAGED_DIR}/${file}
    VERBATIM)
  list(APPEND LEAVEMSG_COMPRESSED_FILES ${LEAVEMSG_STAGED_DIR}/${file}.gz)
endforeach()
add_custom_target(leavemsg_compressed_docs ALL DEPENDS ${LEAVEMSG_COMPRESSED_FILES})

install(FILES ${LEAVEMSG_STAGED_DIR}/leavemsg.1.gz ${LEAVEMSG_STAGED_DIR}/leavemsg-admin.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README's link to docs/desk.md holds in the installed folder too.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${LEAVEMSG_DIST_DIR}/debian/copyright
              ${LEAVEMSG_STAGED_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desk.md ${CMAKE_CURRENT_LIST_DIR}/notify.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The kiosk set-up of a public desk (docs/desk.md), for the owner to copy.
install(FILES ${LEAVEMSG_DIST_DIR}/kiosk/sysctl-leavemsg-desk.conf ${LEAVEMSG_DIST_DIR}/kiosk/logind-leavemsg-desk.conf
              ${LEAVEMSG_DIST_DIR}/kiosk/leavemsg-desk.keymap ${LEAVEMSG_DIST_DIR}/kiosk/leavemsg-desk-keys.service
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The desk service. Its unit names the program by the path it is installed
# at, which is known only when installing: /usr for the package, the prefix
# for cmake --install. systemd reads units, sysusers.d and tmpfiles.d files
# under /usr/lib and /usr/local/lib alike.
install(CODE "
  set(LEAVEMSG_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/leavemsg\")
  set(LEAVEMSG_DESK_GUIDE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/docs/desk.md\")
  configure_file(\"${LEAVEMSG_DIST_DIR}/systemd/leavemsg@.service.in\"
                 \"${LEAVEMSG_STAGED_DIR}/leavemsg@.service\" @ONLY)
")
install(FILES ${LEAVEMSG_STAGED_DIR}/leavemsg@.service DESTINATION lib/systemd/system)
install(FILES ${LEAVEMSG_DIST_DIR}/systemd/leavemsg.sysusers DESTINATION lib/sysusers.d RENAME leavemsg.conf)
install(FILES ${LEAVEMSG_DIST_DIR}/systemd/leavemsg.tmpfiles DESTINATION lib/tmpfiles.d RENAME leavemsg.conf)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leavemsg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unattended message-taking screen for a desk computer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LEAVEMSG_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(LEAVEMSG_PACKAGE_HOMEPAGE "" CACHE STRING "The Homepage field of the Debian package, if it has one")
if(LEAVEMSG_PACKAGE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LEAVEMSG_PACKAGE_HOMEPAGE})
endif()
# The maintainer scripts get the modes dpkg wants, whatever the checkout gave them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${LEAVEMSG_DIST_DIR}/debian/postinst ${LEAVEMSG_DIST_DIR}/debian/prerm ${LEAVEMSG_DIST_DIR}/debian/postrm)
# CPack puts the summary above this longer text.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "leavemsg shows a framed 80x25 colour text screen with a running clock and\n"
  "the owner's whereabouts. A visitor presses L and leaves a short message,\n"
  "and the owner presses M, gives the password and reads, deletes or prints\n"
  "the messages. leavemsg-admin makes the splash screen, sets the password\n"
  "and lists the messages, also over ssh. The unit leavemsg@.service runs\n"
  "the program on a virtual console from boot on, as its own user.")

# The dependencies come from the programs' own libraries when dpkg-shlibdeps
# (package dpkg-dev) is there, else from this list.
find_program(LEAVEMSG_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LEAVEMSG_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libtinfo6, libcrypt1")
endif()

include(CPack)
