# What a Windows build (cross-built with cmake/mingw-w64.cmake) does differently.
if(QN_SANITIZE OR QN_FUZZ)
  message(FATAL_ERROR "The sanitizer and fuzzing builds are Unix builds (mingw has no AddressSanitizer)")
endif()

# The wide-character API throughout (paths and names outside the ANSI code page), and
# nothing newer than Windows 7 is called.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# The file library's POSIX calls (openat, fstatat, renameat, pread...) in Win32 terms, for
# every file: the code that both systems share calls them as it does on Unix
# (dosfs/posix_win32.h says how each maps).
add_compile_options(-include ${PROJECT_SOURCE_DIR}/dosfs/posix_win32.h)
# The programs must run on a Windows with nothing installed: the C++ and GCC run-times
# and winpthread linked in, so they import Windows's own DLLs alone (KERNEL32, msvcrt...).
add_link_options(-static)

# nlohmann/json is headers only; the Debian package's copy serves. Its folder is reached
# through a folder that holds nothing else, so the rest of /usr/include (the build
# machine's C library) never comes before mingw's own headers.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(QN_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT QN_NLOHMANN_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
  endif()
  set(QN_JSON_INCLUDE ${PROJECT_BINARY_DIR}/nlohmann-include)
  file(MAKE_DIRECTORY ${QN_JSON_INCLUDE})
  if(NOT EXISTS ${QN_JSON_INCLUDE}/nlohmann)
    file(CREATE_LINK ${QN_NLOHMANN_DIR}/nlohmann ${QN_JSON_INCLUDE}/nlohmann SYMBOLIC)
  endif()
  add_library(qn_nlohmann_json INTERFACE)
  target_include_directories(qn_nlohmann_json SYSTEM INTERFACE ${QN_JSON_INCLUDE})
  add_library(nlohmann_json::nlohmann_json ALIAS qn_nlohmann_json)
endif()

# The tree's checks (install, package, includes, demo) and the Unix tests' tools do not
# apply; the unit tests are built where GoogleTest for mingw is found (scripts/windows.sh).
set(QN_TREE_TESTS OFF CACHE BOOL "" FORCE)

# A build for the tests under Wine alone: the programs take a fixed clock from
# QN_TEST_CLOCK ("YYYY-MM-DD HH:MM:SS [+HHMM]"), as libfaketime fixes the Unix build's
# clock. Never on in a build for sysops.
option(QN_TEST_SEAMS "Windows test build: honour QN_TEST_CLOCK" OFF)
if(QN_TEST_SEAMS)
  add_compile_definitions(QN_TEST_CLOCK_SEAM)
endif()
