# The Windows ZIP (cpack -G ZIP): the programs at its top, KVDOOR's presets, the README
# for Windows and the licence. No manual pages or Debian files: they are Unix's.
foreach(program qnutils kvdoor kvdoor-door)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
install(DIRECTORY kvdoor/presets/ DESTINATION presets)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/windows.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/windows.md DESTINATION . RENAME README-Windows.md)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# A few lines for a sysop who opens the ZIP: what is in it, and where README-Windows.md
# says the rest.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README-windows.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qnutils)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME qnutils-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The line tables of the build are for its maintainers, not in the sysop's programs.
set(CPACK_STRIP_FILES ON)
include(CPack)
