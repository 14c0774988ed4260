# The small entry (`purrlin`, which answers agents' hooks) maps only what a hook needs. Linked
# static-pie (STATIC=ON) it names no shared library and no program interpreter, so no dynamic
# loader runs at all; a dynamic build (the sanitizers' runtimes need one) names the C library's own
# and those runtimes, never the desktop, TLS, image or compression libraries the app uses.
#   cmake -DEXE=<path> -DREADELF=<readelf> -DSTATIC=ON|OFF -P check_entry_libraries.cmake
execute_process(COMMAND ${READELF} -W -h -l -d ${EXE} OUTPUT_VARIABLE elf RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err)
  message(FATAL_ERROR "cannot read the headers of ${EXE}: ${err}")
endif()
# Position-independent (ASLR) either way: a static entry must be static-pie, not plain static.
if(NOT elf MATCHES "Type:[ \t]+DYN ")
  message(FATAL_ERROR "${EXE} is not position-independent")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${elf}")
set(libs "")
foreach(entry ${needed})
  string(REGEX REPLACE "Shared library: \\[([^]]*)\\]" "\\1" lib "${entry}")
  list(APPEND libs ${lib})
endforeach()
if(STATIC)
  if(libs)
    message(FATAL_ERROR "${EXE} should be static-pie but loads: ${libs}")
  endif()
  if(elf MATCHES "INTERP")
    message(FATAL_ERROR "${EXE} should be static-pie but names a program interpreter")
  endif()
else()
  if(NOT libs)
    message(FATAL_ERROR "${EXE} lists no shared library at all: not the dynamic entry expected")
  endif()
  foreach(lib ${libs})
    if(NOT lib MATCHES "^(libc|libm|ld-linux[-a-z0-9_]*|lib[atu]san|libubsan)\\.so")
      message(FATAL_ERROR "${EXE} loads ${lib}")
    endif()
  endforeach()
endif()
