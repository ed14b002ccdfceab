# What an install gives a host application besides the library and its header
# (a pkg-config file, a CMake package, the Python module), what it gives a user of the tool (the
# man page, bash completion), and the Debian package of it all:
#   cmake --install BUILD --prefix PREFIX
#   cpack --config BUILD/CPackConfig.cmake -G DEB
# The package installs under the configured CMAKE_INSTALL_PREFIX, which the
# library and the tool also use to find the installed sample data, so a package
# build is configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/install-check.sh).

include(CMakePackageConfigHelpers)

set(ZEL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZEL)
set(ZEL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/zel)

# The installed library finds the sample data from its own folder.
file(RELATIVE_PATH ZEL_DATA_DIR_FROM_LIBRARY
     ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zel)
target_compile_definitions(zel_host PRIVATE
  ZEL_DATA_DIR_FROM_LIBRARY="${ZEL_DATA_DIR_FROM_LIBRARY}")

# ---- pkg-config: zel.pc ----
# Its prefix is the one installed into (cmake --install --prefix, or the
# package's), so the file is completed at install time: the first pass below
# fills everything but @ZEL_PC_PREFIX@, the install step fills that.
set(ZEL_PC_PREFIX "@ZEL_PC_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zel.pc.in ${CMAKE_BINARY_DIR}/packaging/zel.pc.in @ONLY)
install(CODE "
  set(ZEL_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/packaging/zel.pc.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/zel.pc\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/packaging/zel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- CMake package: find_package(ZEL) gives the imported target ZEL::ZEL1 ----
install(EXPORT ZELTargets NAMESPACE ZEL:: DESTINATION ${ZEL_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZELConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/ZELConfig.cmake
  INSTALL_DESTINATION ${ZEL_CMAKE_PACKAGE_DIR}
  PATH_VARS ZEL_DATA_INSTALL_DIR)
# One major version is one soname: a 2.x consumer takes any 2.y >= x.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/ZELConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/ZELConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/ZELConfigVersion.cmake
        DESTINATION ${ZEL_CMAKE_PACKAGE_DIR})

# ---- The Python module (python/zel, ctypes over the installed library) ----
# Where Debian's python3 looks for modules of the system's packages.
set(ZEL_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
    "Where the Python module zel is installed, relative to the prefix")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/zel DESTINATION ${ZEL_PYTHON_INSTALL_DIR}
        PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)

# ---- The tool's man page and bash completion ----
install(FILES ${CMAKE_SOURCE_DIR}/docs/zel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zel.bash RENAME zel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# ---- The Debian package (cpack -G DEB) ----
set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZEL1 developers")
set(CPACK_PACKAGE_CONTACT "ZEL1 developers <zel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "relocation of plant cost estimates between locations: libZEL1, the zel tool, sample data")
set(CPACK_PACKAGE_DESCRIPTION
    "Rewrites the location-dependent inputs of a plant cost estimate for new plant and engineering locations, with a before/after report; money and man-hour multipliers, project scaling and siting studies. Ships the shared library libZEL1 with its C header, pkg-config file and CMake package, the command-line tool zel, and a sample relocation database and project.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)
# Dependencies from the binaries (libsqlite3, libstdc++, libc), and a shlibs
# file with the ldconfig trigger for libZEL1.so.2.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The workbook library is loaded when a workbook is written, not linked, so
# the binaries do not name it: the package that holds it is named here.
if(XLSXWRITER_LIBRARY)
  get_filename_component(xlsxwriter_file "${XLSXWRITER_LIBRARY}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${xlsxwriter_file}"
    OUTPUT_VARIABLE xlsxwriter_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(xlsxwriter_owner MATCHES "^([a-z0-9][a-z0-9.+-]*)(:[a-z0-9]+)?: ")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  endif()
endif()
# The Python module needs only the interpreter's standard library.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3)
# Install with DESTDIR, so that the install step sees the package's own prefix
# (zel.pc above) rather than the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# A package is what users get: never one with the test builds' fault switches.
set(ZEL_FAULT_SWITCHES_BUILT ${ZEL_FAULT_SWITCHES})
configure_file(${CMAKE_CURRENT_LIST_DIR}/refuse-test-build.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/refuse-test-build.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/refuse-test-build.cmake)
include(CPack)
