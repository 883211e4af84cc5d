# Installation and the Debian package: the executable, a desktop entry and the icons, so the
# shell shows up in a desktop's application list.
include(GNUInstallDirs)

install(TARGETS zelvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 dir)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${dir}/apps RENAME zelvar.png)
endforeach()

set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VENDOR "Zelvar")
set(CPACK_PACKAGE_CONTACT "Zelvar <desktop@zelvar.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zelvar desktop")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree; the package carries the stripped program.
set(CPACK_STRIP_FILES ON)
include(CPack)
