# tray and shortcuts: the StatusNotifierItem tray (menu over com.canonical.dbusmenu) and
# the X11 global shortcuts (keybinder-3.0); their sources join host_gtk in CMakeLists.txt.
pkg_check_modules(DBUSMENU_GLIB REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
pkg_check_modules(KEYBINDER REQUIRED IMPORTED_TARGET keybinder-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(host_gtk PRIVATE PkgConfig::DBUSMENU_GLIB PkgConfig::KEYBINDER PkgConfig::X11)
