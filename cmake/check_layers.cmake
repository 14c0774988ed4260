# Checks that every `#include "folder/..."` in src/ points into its own folder or to a lower layer.
# Run as: cmake -DSRC=<src dir> -P check_layers.cmake
# A folder of src/ that the table does not place fails the check, so a new subsystem is given its
# layer when it is added.

# Layers from the bottom up; folders in one entry are peers and may not include each other.
set(LAYERS core platform cats settings "assets,input,window,agent,wardrobe,skills,overlay,updater" mcp app main)
# Headers private to their own folder: no other folder includes them, whatever its layer.
set(PRIVATE_HEADERS settings/settings_file.h)

if(NOT SRC)
  message(FATAL_ERROR "SRC is not set")
endif()

set(i 0)
foreach(entry IN LISTS LAYERS)
  string(REPLACE "," ";" folders "${entry}")
  foreach(f IN LISTS folders)
    set(rank_${f} ${i})
  endforeach()
  math(EXPR i "${i} + 1")
endforeach()

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.h.in ${SRC}/*.cpp.in)
foreach(rel IN LISTS sources)
  if(rel MATCHES "^([^/]+)/")
    set(from ${CMAKE_MATCH_1})
  else()
    set(from main)  # files at the top of src/: the entry point
  endif()
  if(NOT DEFINED rank_${from})
    list(APPEND failures "${rel}: folder `${from}` has no layer in cmake/check_layers.cmake")
    continue()
  endif()
  file(STRINGS ${SRC}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    list(FIND PRIVATE_HEADERS "${header}" private)
    if(NOT private EQUAL -1)
      list(APPEND failures "${rel}: `${header}` is private to `${to}/`")
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      continue()  # not one of our folders (a system or library header)
    endif()
    if(NOT rank_${to} LESS rank_${from})
      list(APPEND failures "${rel}: `${from}` may not include `${to}/` (${line})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "includes that point up or sideways:\n${text}")
endif()
list(LENGTH sources n)
message(STATUS "include layers hold for ${n} files")
