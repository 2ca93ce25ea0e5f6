# Installation and packages. Linux: cpack -G DEB makes vantorel_<version>_amd64.deb (the program,
# its styles, menu entry, icons, AppStream metadata and manual) and vantorel-tools_… (the simulated
# unit and the operators' tools). Windows: an NSIS installer (docs/windows.md).

set(VANTOREL_APP_ID io.github.vantorel.Vantorel)

install(TARGETS vantorel vantorel-bridge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS unit-sim sign-release history-fill identity-key RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

if(WIN32)
  # Beside the program, where the Windows layout looks for them.
  install(FILES styles/Air.style styles/Dark.style styles/Light.style DESTINATION ${CMAKE_INSTALL_BINDIR}/Styles COMPONENT app)
  # Qt's libraries and run-time plugins beside the installed program (scripts/build-windows.ps1).
  find_program(WINDEPLOYQT windeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
  install(CODE "execute_process(COMMAND \"${WINDEPLOYQT}\" --release --no-translations --compiler-runtime
                                        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantorel.exe\"
                                COMMAND_ERROR_IS_FATAL ANY)" COMPONENT app)
else()
  set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  install(FILES styles/Air.style styles/Dark.style styles/Light.style DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/styles
          COMPONENT app)
  install(FILES ${_linux}/${VANTOREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${_linux}/icons/${VANTOREL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT app)
  foreach(size 48 64 128 256)
    install(FILES ${_linux}/icons/${VANTOREL_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VANTOREL_APP_ID}.png COMPONENT app)
  endforeach()
  # The version goes into the metadata and the manual from the one place it is set.
  configure_file(${_linux}/${VANTOREL_APP_ID}.metainfo.xml ${PROJECT_BINARY_DIR}/packaging/${VANTOREL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${VANTOREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT app)
  configure_file(${_linux}/vantorel.1 ${PROJECT_BINARY_DIR}/packaging/vantorel.1 @ONLY)
  install(CODE "execute_process(COMMAND gzip -9nf \"${PROJECT_BINARY_DIR}/packaging/vantorel.1\" -c
                               OUTPUT_FILE \"${PROJECT_BINARY_DIR}/packaging/vantorel.1.gz\")" COMPONENT app)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/vantorel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
  # The bridge to home automation as a service of the user's (systemctl --user).
  install(FILES ${_linux}/vantorel-bridge.service DESTINATION lib/systemd/user COMPONENT app)
  # The cloud operator's steps and the SQL they apply.
  install(PROGRAMS scripts/cloud.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME vantorel-cloud COMPONENT tools)
  install(FILES db/schema.sql db/grants.sql db/accounts.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/db COMPONENT tools)
endif()

set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
set(CPACK_PACKAGE_CONTACT "The Vantorel developers <maintainers@vantorel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vantorel)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL app tools)
set(CPACK_COMPONENT_APP_DISPLAY_NAME "Vantorel")
set(CPACK_COMPONENT_TOOLS_DISPLAY_NAME "Vantorel tools")

# Debian: dependencies computed from what the programs link (dpkg-shlibdeps), plus what Qt loads at
# run time and nothing links: the database drivers and the window-system plugins.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_APP_PACKAGE_NAME vantorel)
# (The cloud link is MariaDB Connector/C itself, which shlibdeps finds; only unit-sim loads QMYSQL.)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
# The Wi-Fi check asks NetworkManager; passwords are kept by a Secret Service keychain.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "network-manager, gnome-keyring | kwalletmanager | keepassxc")
# A package's description: its first line is the summary (CPack indents the rest).
set(CPACK_DEBIAN_APP_DESCRIPTION "companion of the Vantorel heat-recovery ventilation unit
Shows the unit's live values every two seconds, changes its mode, outputs, schedule and
settings through the cloud, keeps a local history with charts and CSV export, gives the unit
its home Wi-Fi network and installs signed firmware in configuration mode. Its bridge
(vantorel --bridge, a systemd user service) brings the unit into Home Assistant over MQTT.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vantorel-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libqt6sql6-mysql")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "Vantorel operators' and developers' tools
unit-sim (a simulated ventilation unit for tests and demonstrations), sign-release (signs
installers and firmware images), vantorel-cloud (sets up and moves a cloud database),
history-fill and identity-key.")

# Windows (built on a Windows machine, see docs/windows.md and scripts/build-windows.ps1).
set(CPACK_NSIS_DISPLAY_NAME Vantorel)
set(CPACK_NSIS_PACKAGE_NAME "Vantorel ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\vantorel.exe)
set(CPACK_NSIS_MENU_LINKS bin/vantorel.exe Vantorel)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
if(WIN32)
  set(CPACK_GENERATOR NSIS)
  set(CPACK_COMPONENTS_ALL app)
else()
  set(CPACK_GENERATOR DEB)
endif()

include(CPack)
