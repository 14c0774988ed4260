# Writes the event names of context/events.json as a C++ header and as a TypeScript module, so
# the native side and the pages name every event from one list.
#   cmake -DEVENTS=context/events.json [-DCPP_OUT=<file.h>] [-DTS_OUT=<file.ts>]
#         [-DTS_CHECK=<file.ts>] -P gen_events.cmake
# The TypeScript module is kept in the source tree (the pages' own tools read it); TS_CHECK fails
# when that file is not what the list gives (the test `event_names_ts`). To refresh it, from the project root:
#   cmake -DEVENTS=context/events.json -DTS_OUT=frontend/src/shell/events.ts -P cmake/gen_events.cmake

file(READ ${EVENTS} doc)
string(JSON count LENGTH "${doc}" events)
math(EXPR last "${count} - 1")

set(cpp "// Generated from context/events.json by cmake/gen_events.cmake. Do not edit.\n")
string(APPEND cpp "#pragma once\n\n#include <string_view>\n\nnamespace purrlin::events {\n\n")
set(cpp_all "")
set(ts "// Generated from context/events.json by cmake/gen_events.cmake. Do not edit.\n\n")
string(APPEND ts "export const EVENTS = {\n")
foreach(i RANGE ${last})
  string(JSON id GET "${doc}" events ${i} id)
  string(JSON name GET "${doc}" events ${i} name)
  string(JSON payload GET "${doc}" events ${i} payload)
  string(APPEND cpp "// ${payload}\ninline constexpr std::string_view ${id} = \"${name}\";\n")
  string(APPEND cpp_all "    ${id},\n")
  # SETTINGS -> settings, HANDOVER_STAGE_CANCELLED -> handoverStageCancelled
  string(TOLOWER "${id}" lower)
  string(REPLACE "_" ";" parts "${lower}")
  set(key "")
  foreach(part IN LISTS parts)
    if(key STREQUAL "")
      set(key "${part}")
    else()
      string(SUBSTRING "${part}" 0 1 head)
      string(SUBSTRING "${part}" 1 -1 tail)
      string(TOUPPER "${head}" head)
      string(APPEND key "${head}${tail}")
    endif()
  endforeach()
  string(APPEND ts "  /** ${payload} */\n  ${key}: '${name}',\n")
endforeach()
string(APPEND cpp "\ninline constexpr std::string_view ALL[] = {\n${cpp_all}};\n\n}  // namespace purrlin::events\n")
string(APPEND ts "} as const;\n\nexport type EventName = (typeof EVENTS)[keyof typeof EVENTS];\n")

# Only rewrite when the text changed, so dependants are not rebuilt for nothing.
function(write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

if(CPP_OUT)
  write_if_changed(${CPP_OUT} "${cpp}")
endif()
if(TS_OUT)
  write_if_changed(${TS_OUT} "${ts}")
endif()
if(TS_CHECK)
  file(READ ${TS_CHECK} old)
  if(NOT old STREQUAL ts)
    message(FATAL_ERROR "${TS_CHECK} is stale: regenerate it from context/events.json (see the "
                        "head of cmake/gen_events.cmake)")
  endif()
endif()
