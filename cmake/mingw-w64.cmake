# Cross-building the Windows programs (qnutils.exe, kvdoor.exe, the door launcher) on a
# Debian machine with the mingw-w64 compilers (package g++-mingw-w64-x86-64-posix, GCC 12):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model is the one whose C++ library has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QN_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross sysroot alone, never from /usr/include or
# /usr/lib of the build machine; programs (cmake's helpers, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and try_run start the programs through Wine.
find_program(QN_WINE NAMES wine64 wine)
if(QN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QN_WINE})
endif()
