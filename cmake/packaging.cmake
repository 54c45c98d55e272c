# What a user downloads, made by `cpack` in a build folder (scripts/package makes
# them all): on Linux a Debian package of Lumpress and Unlumpress with their man
# pages; on Windows a zip of the three programs, the plug-in authors' header, the
# sample plug-in (source and DLL) and a README, named varnix-tools-VERSION-win32.zip
# or -win64.zip after the target.
set(CPACK_PACKAGE_NAME varnix-tools)
set(CPACK_PACKAGE_VENDOR Kettlewing)
set(CPACK_PACKAGE_CONTACT "Kettlewing <varnix@kettlewing.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAD file compressor and restorer of the Varnix game")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  install(TARGETS VarnixSetup Lumpress Unlumpress RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/resources/README-windows.txt
                 ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/sdk/varnix_plugin.h ${PROJECT_SOURCE_DIR}/sdk/sample_plugin.c
          DESTINATION sdk)
  install(TARGETS sample RUNTIME DESTINATION sdk)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGE_DESCRIPTION
      "Lumpress compresses a WAD file (the game data of Varnix) into an LMPZ
archive, lump by lump; Unlumpress restores the WAD from it or checks an archive
against a WAD.")
  include(GNUInstallDirs)
  install(TARGETS Lumpress Unlumpress RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/compressor/man/Lumpress.1
                ${PROJECT_SOURCE_DIR}/compressor/man/Unlumpress.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

include(CPack)
