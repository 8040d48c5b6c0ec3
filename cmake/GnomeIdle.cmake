# GNOME's idle source for the idle watcher: mutter's IdleMonitor and gnome-session on
# the session bus and logind's lock hint on the system bus through sd-bus (libsystemd),
# GNOME's blanking delay from GNOME's gsettings tool, run as a child.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
set(VORTEX_GNOME_IDLE_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_idle.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_overview.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_blank_delay.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/logind_session.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/ending_signals.cpp)
add_library(vortex_gnome_idle STATIC ${VORTEX_GNOME_IDLE_SOURCES})
target_include_directories(vortex_gnome_idle PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vortex_gnome_idle PUBLIC PkgConfig::SYSTEMD PRIVATE vortex_posix)
