# SPDX-License-Identifier: BSD-2-Clause
# What a user installs. On Windows `cpack` in a build folder makes the zip
# varnix-tools-VERSION-win32.zip or -win64.zip, after the target: the three programs,
# a README, the licence, the plug-in authors' header with the sample plug-in (source and DLL), and
# the library in lmpz/ (cmake/lmpz_install.cmake). On Linux the install rules below
# and the library's serve the Debian packages, which debhelper builds from debian/
# (scripts/package makes them all).
if(WIN32)
  set(CPACK_PACKAGE_NAME varnix-tools)
  set(CPACK_PACKAGE_VENDOR Kettlewing)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAD file compressor and restorer of the Varnix game")
  set(CPACK_SOURCE_GENERATOR "")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  install(TARGETS VarnixSetup Lumpress Unlumpress RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/resources/README-windows.txt
                 ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
                 NEWLINE_STYLE WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/sdk/varnix_plugin.h ${PROJECT_SOURCE_DIR}/sdk/sample_plugin.c
          DESTINATION sdk)
  install(TARGETS sample RUNTIME DESTINATION sdk)
  include(CPack)
  return()
endif()

# Linux users type commands in lower case: the programs install as lumpress and
# unlumpress, each with its man page, and their Windows names stay as links to them
# for the scripts that call them so. The build keeps the Windows names, which the
# tests and benchmarks run.
include(GNUInstallDirs)
foreach(program Lumpress Unlumpress)
  string(TOLOWER ${program} command)
  set(bindir "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  set(man1dir "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1")
  # A link left by an earlier install would take the program's bytes in its place.
  install(CODE "file(REMOVE \"${bindir}/${program}\")")
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/compressor/man/${command}.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(CODE "
    file(RENAME \"${bindir}/${program}\" \"${bindir}/${command}\")
    file(CREATE_LINK ${command} \"${bindir}/${program}\" SYMBOLIC)
    file(CREATE_LINK ${command}.1 \"${man1dir}/${program}.1\" SYMBOLIC)")
endforeach()
