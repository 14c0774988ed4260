# The small entry (`purrlin`, which answers agents' hooks) loads no shared library beyond the C
# library's own, so its start costs what a C program's does.
#   cmake -DEXE=<path> -DREADELF=<readelf> -P check_entry_libraries.cmake
execute_process(COMMAND ${READELF} -d ${EXE} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${EXE}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dyn}")
if(NOT needed)
  message(FATAL_ERROR "${EXE} lists no shared library at all: not the dynamic entry expected")
endif()
foreach(entry ${needed})
  string(REGEX REPLACE "Shared library: \\[([^]]*)\\]" "\\1" lib "${entry}")
  if(NOT lib MATCHES "^(libc|libm|ld-linux[-a-z0-9_]*)\\.so")
    message(FATAL_ERROR "${EXE} loads ${lib}")
  endif()
endforeach()
