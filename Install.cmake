# `cmake --install` and `cpack -G DEB`: both programs, their manual pages and
# KVDOOR's ready setup files, in the usual places under the prefix.
include(GNUInstallDirs)

foreach(program qnutils kvdoor kvdoor-door)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Manual pages are installed compressed, as Debian keeps them; man reads both. Their
# headers carry the project's version.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QN_MAN_PAGES qnutils.1 kvdoor.1 kvdoor-door.1)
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
# The door command a BBS runs for the game, where door entries name it: a few lines of
# sh that start the program kvdoor-door (nothing compiled under share/).
if(TARGET kvdoor-door)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/kvdoor/door/share/kvdoor-door DESTINATION ${CMAKE_INSTALL_DATADIR}/kvdoor)
endif()

# The Debian package: its maintainer must be a real person or team, so there is no
# default; cpack -G DEB stops with a message when none was given.
set(QN_PACKAGE_CONTACT "" CACHE STRING "Maintainer of the Debian package: name and e-mail address")
set(QN_DEB_REVISION 1)
set(QN_DEB_VERSION ${PROJECT_VERSION}-${QN_DEB_REVISION})

# /usr/share/doc/qnutils: the licence in Debian's machine-readable form and the
# package's changelog, compressed the same reproducible way as the manual pages. The
# changelog and lintian's overrides speak of the Debian package alone: they are in the
# component "debian", which only the package installs (CPACK_INSTALL_CMAKE_PROJECTS
# below), not a plain `cmake --install`.
set(QN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qnutils)
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(QN_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${QN_CHANGELOG_GZ}
  COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${QN_CHANGELOG_GZ})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright DESTINATION ${QN_DOC_DIR})
# The sysop's guides, where a sysop of an installed system looks (zless reads them): the
# README and the BBS guide, compressed as Debian keeps a document of more than a few
# kilobytes. KVDOOR's setup files carry their own README beside them.
set(QN_GUIDES_GZ)
foreach(guide README.md docs/bbs.md)
  get_filename_component(name ${guide} NAME)
  set(gz ${PROJECT_BINARY_DIR}/guides/${name}.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${guide} ${PROJECT_BINARY_DIR}/guides/${name}
    COMMAND ${GZIP_PROGRAM} -9nf ${PROJECT_BINARY_DIR}/guides/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${guide}
    VERBATIM)
  list(APPEND QN_GUIDES_GZ ${gz})
endforeach()
add_custom_target(guides ALL DEPENDS ${QN_GUIDES_GZ})
install(FILES ${QN_GUIDES_GZ} DESTINATION ${QN_DOC_DIR})
install(FILES ${QN_CHANGELOG_GZ} DESTINATION ${QN_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
# The one lintian tag that cannot apply to a package built outside Debian, with the reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME qnutils COMPONENT debian EXCLUDE_FROM_ALL)

# One package of everything (no package a component): the files of every install rule
# without a component of its own, then those of the package alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};qnutils;Unspecified;/"
                                 "${PROJECT_BINARY_DIR};qnutils;debian;/")
set(CPACK_PACKAGE_NAME qnutils)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sysop tools of the Quenlor 6 BBS door game")
# Debian shows the description as it stands: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "QNUTILS resets the game and edits its settings, vocabulary and player
empires in an 80x25 terminal, and offers maintenance subcommands for
scripts: settings, empire lists in JSON and score bulletins for the BBS.
KVDOOR converts a BBS drop file into the game's door file DOORFILE.KV.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QN_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The C and C++ run-time libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/deb/cpack_checks.cmake)
include(CPack)
