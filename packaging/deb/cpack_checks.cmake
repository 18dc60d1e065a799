# Read by cpack for each generator: a Debian package needs a maintainer.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "A Debian package needs its maintainer: configure with "
                      "-DQN_PACKAGE_CONTACT=\"Name <address>\"")
endif()
