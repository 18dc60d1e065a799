# Which source files a folder's build takes on this system. A file NAME_win32.cpp beside
# NAME.cpp is the Windows form of it: a Windows build takes it in NAME.cpp's place, and a
# Unix build leaves every *_win32.cpp out. A *_win32.cpp without a Unix sibling is a part
# Windows alone needs. So callers include the same headers on both systems and no #ifdef
# decides which code runs.
#
#   qn_platform_sources(OUT_VAR file1.cpp file2.cpp ...)   (absolute paths, e.g. a GLOB's)
function(qn_platform_sources out)
  set(chosen)
  foreach(file ${ARGN})
    if(NOT EXISTS ${file})
      continue()  # a twin named by hand that this tree does not have yet
    endif()
    if(file MATCHES "_win32\\.cpp$")
      if(WIN32)
        list(APPEND chosen ${file})
      endif()
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "_win32.cpp" twin "${file}")
    if(WIN32 AND EXISTS ${twin})
      continue()  # the twin (in the list too, from the same GLOB) stands in for it
    endif()
    list(APPEND chosen ${file})
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# Globs the sources of one folder, chosen as above.
function(qn_glob_platform_sources out)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  qn_platform_sources(chosen ${found})
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()
