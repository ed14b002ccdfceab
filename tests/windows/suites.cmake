# The test suites' build for Windows: GoogleTest from Debian's sources,
# compiled by the cross compiler, and the suites that stay Linux-only.

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(NOT TARGET gtest)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# The benchmark is Linux-only; the suites that grow large projects need only
# its generators, which are plain C++.
if(NOT TARGET zel_bench_support)
  add_library(zel_bench_support STATIC ${CMAKE_SOURCE_DIR}/bench/project_generator.cc
                                       ${CMAKE_SOURCE_DIR}/bench/relocdb_generator.cc)
  target_link_libraries(zel_bench_support PUBLIC zel_static)
  target_include_directories(zel_bench_support PUBLIC ${CMAKE_SOURCE_DIR})
endif()

# Suites that test what only Linux has, as "name|name" (none today: each
# suite skips its Linux-only cases itself); docs/windows.md says why for each.
set(ZEL_LINUX_ONLY_SUITES "")
