# The dependencies of the Windows build. Debian's packages are for Linux, so:
# SQLite is compiled from its amalgamation source (scripts/windows.sh fetches
# it and checks its digest), nlohmann JSON and CLI11 are header-only and their
# headers are copied out of the Debian packages (not /usr/include itself, which
# would put Linux's C headers before MinGW's), GoogleTest is built from
# Debian's googletest sources.
set(ZEL_SQLITE_SOURCE_DIR "" CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS "${ZEL_SQLITE_SOURCE_DIR}/sqlite3.c")
  message(FATAL_ERROR "ZEL_SQLITE_SOURCE_DIR must name a folder with sqlite3.c (scripts/windows.sh sets it)")
endif()
enable_language(C)
add_library(zel_sqlite3 STATIC ${ZEL_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(zel_sqlite3 SYSTEM PUBLIC ${ZEL_SQLITE_SOURCE_DIR})
# What the Linux package builds with (the dbstat table included, through
# which the store tests find a table's pages), and no extension loading.
target_compile_definitions(zel_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_ENABLE_FTS5 SQLITE_ENABLE_DBSTAT_VTAB SQLITE_DQS=0)
set_target_properties(zel_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(zel_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS zel_sqlite3)

set(ZEL_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(COPY /usr/include/nlohmann /usr/include/CLI DESTINATION ${ZEL_HEADER_ONLY_DIR})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ZEL_HEADER_ONLY_DIR})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${ZEL_HEADER_ONLY_DIR})

# Programs and the library carry their own C and C++ runtimes: a Windows user
# needs no DLL beside them but Windows' own.
add_link_options(-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic)
# Wide-character Windows API and UTF-8 everywhere else.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
