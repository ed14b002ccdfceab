# The tool works over the C interface: a cli/ file includes cli/'s own
# headers, zel/zel.h, the platform headers and the host's path and name
# helpers, nothing else of the library. The files still reaching below are
# listed with what they reach for; a listed file that no longer reaches below
# must leave the list, so that it only shrinks.
#   cmake -DSOURCE_DIR=... -P cli_include_rule.cmake
cmake_policy(SET CMP0057 NEW)
set(allowed "^(cli/|zel/zel\\.h$|host/platform/|host/path_text\\.h$|host/nearest_names\\.h$)")
set(still_reaching
  # the process's set-up: interrupt handlers, host log, closing the stores
  main.cc
  # the output checks and staged writes of the tool's own files
  library_calls.cc library_calls.h
  # --no-checks calls the system's own exported lookups as given
  lookup_commands.cc
  # the relocation database's edits, history and tables
  database_changes.cc database_changes.h database_edit.cc database_edit.h
  relocdb_history_commands.cc relocdb_table_commands.cc
  # the changes file and review page of a past run
  history_commands.cc)

file(GLOB sources RELATIVE ${SOURCE_DIR}/cli ${SOURCE_DIR}/cli/*.cc ${SOURCE_DIR}/cli/*.h)
set(offenders "")
set(moved "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/cli/${source} includes REGEX "^#include \"")
  set(reaches OFF)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "${allowed}")
      set(reaches ON)
      if(NOT source IN_LIST still_reaching)
        string(APPEND offenders "\n  cli/${source}: ${header}")
      endif()
    endif()
  endforeach()
  if(NOT reaches AND source IN_LIST still_reaching)
    string(APPEND moved "\n  cli/${source}")
  endif()
endforeach()
if(offenders)
  message(SEND_ERROR "cli/ files that include the library's internals (add the C entry they "
                     "need to include/zel/zel.h):${offenders}")
endif()
if(moved)
  message(SEND_ERROR "cli/ files that work over the C interface now: take them off the "
                     "list of tests/cli_include_rule.cmake:${moved}")
endif()
