# What `cmake --install` puts where, and the Debian package that scripts/package builds from
# it with CPack.
include(GNUInstallDirs)

# The icon in the sizes desktops look for, scaled from the carried picture at build time.
# The scaler is a build step, not code under test: in the sanitizer trees it runs with
# leak and race reports off (Qt's image scaling hands work to its own thread pool, whose
# locking the race detector cannot see inside the uninstrumented Qt libraries).
add_executable(floravin_icon_sizes ${PROJECT_SOURCE_DIR}/tools/icon_sizes.cpp)
target_link_libraries(floravin_icon_sizes PRIVATE Qt6::Gui)
set(FLORAVIN_ICON_SOURCE ${PROJECT_SOURCE_DIR}/src/resources/floravin_icon.png)
set(FLORAVIN_ICON_STAMP ${CMAKE_BINARY_DIR}/icons/hicolor/128x128/apps/floravin.png)
add_custom_command(
  OUTPUT ${FLORAVIN_ICON_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          TSAN_OPTIONS=report_bugs=0
          $<TARGET_FILE:floravin_icon_sizes> ${FLORAVIN_ICON_SOURCE} ${CMAKE_BINARY_DIR}/icons
  DEPENDS floravin_icon_sizes ${FLORAVIN_ICON_SOURCE}
  COMMENT "Scaling the program icon")
add_custom_target(floravin_icons ALL DEPENDS ${FLORAVIN_ICON_STAMP})

# Three packages: floravin (the window program and the garden viewer, with Qt),
# floravin-headless (headless mode without Qt, X or Mesa; the window program runs it for
# --headless, so floravin depends on it) and floravin-server (the local game server alone).
install(TARGETS floravin floravin-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT window)
install(TARGETS floravin-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT headless)
install(TARGETS floravin-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/floravin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/floravin.1
              ${PROJECT_SOURCE_DIR}/packaging/man/floravin-headless.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT headless)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/floravin-server.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
# User units live under the prefix's lib/systemd/user (/usr/lib/systemd/user in the package);
# the unit names the program where it is installed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/floravin@.service.in
               ${CMAKE_BINARY_DIR}/floravin@.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/floravin@.service DESTINATION lib/systemd/user
        COMPONENT headless)
foreach(component window headless server)
  set(package floravin-${component})
  if(component STREQUAL "window")
    set(package floravin)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME floravin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Floravin")
set(CPACK_PACKAGE_CONTACT "Floravin maintainers <floravin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plays the rose-garden web game for its user")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL window headless server)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME floravin)
set(CPACK_DEBIAN_HEADLESS_PACKAGE_NAME floravin-headless)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME floravin-server)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "plays the rose-garden web game for its user, in a window\n"
    "Floravin signs in to the rose-garden game, tends the garden, sweeps through friends'\n"
    "gardens, tracks plots until they ripen, sells and buys, with a live activity log,\n"
    "running totals, a crop strategy table, run statistics and a garden viewer.")
set(CPACK_COMPONENT_HEADLESS_DESCRIPTION
    "plays the rose-garden web game for its user, without a window\n"
    "floravin-headless is Floravin without a window and without Qt: the activity log goes\n"
    "to standard output; a systemd user unit runs one instance per account. It brings\n"
    "its own built-in game server for --demo.")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "local game server for Floravin\n"
    "floravin-server stands in for the rose-garden game's servers: the web login, the\n"
    "game calls and the game page, with a world kept in SQLite.")
# scripts/package configures with CMAKE_INSTALL_PREFIX=/usr, so the unit names /usr/bin.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; these are what the programs load
# at run time without linking them: the web engine's helper process, the platform plugins,
# the fonts for the Chinese texts; and the headless program that floravin --headless runs.
# The window program always wants the keyring (libsecret, loaded at run time).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
    "floravin-headless (= ${PROJECT_VERSION}), libqt6webenginecore6-bin, qt6-qpa-plugins, fonts-noto-cjk, libsecret-1-0")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "xdg-utils")
# The keyring is loaded only where a session bus is there: a server install goes without it.
set(CPACK_DEBIAN_HEADLESS_PACKAGE_RECOMMENDS "libsecret-1-0")
include(CPack)
