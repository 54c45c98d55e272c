# SPDX-License-Identifier: BSD-2-Clause
# Installs the library for the programs of others that link it. lib/CMakeLists.txt
# includes this file once its targets lmpz and lmpz_static exist.
#
# On Linux, where each tool looks: the header in include/, the shared library (with
# its soname link and its link for the linker) and the static one in the libraries'
# folder (Debian's multiarch folder when the build is told so, as debhelper does),
# lmpz.pc in its pkgconfig/ and the files of find_package(lmpz CONFIG) in its
# cmake/lmpz/. On Windows the zips of cmake/packaging.cmake carry the DLL, its import
# library, the .def file the link writes beside it and the header, in a folder lmpz/.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/lib/include/lmpz.h ${CMAKE_CURRENT_BINARY_DIR}/lmpz.def
          DESTINATION lmpz)
  install(TARGETS lmpz RUNTIME DESTINATION lmpz ARCHIVE DESTINATION lmpz)
  return()
endif()

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(LMPZ_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lmpz)

install(FILES ${PROJECT_SOURCE_DIR}/lib/include/lmpz.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS lmpz lmpz_static
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/lib/man/lmpz.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

# The static library is C++ inside and starts threads: a C program that links it also
# needs the C++ runtime, libm and the thread library that the library was built with.
set(LMPZ_STATIC_LIBS "-lstdc++ -lm ${CMAKE_THREAD_LIBS_INIT}")
string(STRIP "${LMPZ_STATIC_LIBS}" LMPZ_STATIC_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/lmpz.pc.in ${PROJECT_BINARY_DIR}/lmpz.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lmpz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The package file describes the installed files themselves rather than exporting the
# build's targets, whose usage requirements name folders of this tree. Its paths are
# relative to where it is installed, so an unpacked package works wherever it lies; the
# file names come from the targets, once the build knows them.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lmpzConfig.cmake.in
  ${PROJECT_BINARY_DIR}/lmpzConfig.cmake.in
  INSTALL_DESTINATION ${LMPZ_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/lmpzConfig.cmake
     INPUT ${PROJECT_BINARY_DIR}/lmpzConfig.cmake.in)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lmpzConfigVersion.cmake
  VERSION ${LMPZ_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lmpzConfig.cmake
              ${PROJECT_BINARY_DIR}/lmpzConfigVersion.cmake
        DESTINATION ${LMPZ_PACKAGE_DIR})
