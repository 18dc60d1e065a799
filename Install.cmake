# `cmake --install` and `cpack -G DEB`: both programs, their manual pages and
# KVDOOR's ready setup files, in the usual places under the prefix.
include(GNUInstallDirs)

foreach(program qnutils kvdoor)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Manual pages are installed compressed, as Debian keeps them; man reads both. Their
# headers carry the project's version.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QN_MAN_PAGES qnutils.1 kvdoor.1)
set(QN_MAN_GZ)
foreach(page ${QN_MAN_PAGES})
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/configured/${page} @ONLY)
  add_custom_command(
    OUTPUT ${gz}
    # -n: no name or time stamp inside, so the same page gives the same bytes.
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/man/configured/${page} ${PROJECT_BINARY_DIR}/man/${page}
    COMMAND ${GZIP_PROGRAM} -9nf ${PROJECT_BINARY_DIR}/man/${page}
    DEPENDS ${PROJECT_BINARY_DIR}/man/configured/${page}
    VERBATIM)
  list(APPEND QN_MAN_GZ ${gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${QN_MAN_GZ})
install(FILES ${QN_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(DIRECTORY kvdoor/presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kvdoor/presets)

set(QN_PACKAGE_CONTACT "QNUTILS maintainers <qnutils@localhost>"
    CACHE STRING "Maintainer of the Debian package: name and e-mail address")
set(CPACK_PACKAGE_NAME qnutils)
set(CPACK_PACKAGE_CONTACT "${QN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sysop tools of the Quenlor 6 BBS door game")
set(CPACK_PACKAGE_DESCRIPTION
    "QNUTILS resets the game and edits its settings, vocabulary and player empires in an 80x25 terminal; KVDOOR converts a BBS drop file into the game's door file DOORFILE.KV.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The C and C++ run-time libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
