# The idle watcher's parts on D-Bus, through sd-bus (libsystemd): GNOME's idle source
# (mutter's IdleMonitor and gnome-session on the session bus, GNOME's blanking delay
# from GNOME's gsettings tool, run as a child), KDE's inhibitions from powerdevil, and
# logind's lock hint on the system bus.
# Without libsystemd (or with VORTEX_SYSTEMD=OFF) the watcher has none of them.
option(VORTEX_SYSTEMD "Build the idle watcher's GNOME, KDE and logind parts when libsystemd is found" ON)
find_package(PkgConfig REQUIRED)
if(VORTEX_SYSTEMD)
  pkg_check_modules(SYSTEMD IMPORTED_TARGET libsystemd)
  if(NOT SYSTEMD_FOUND)
    message(STATUS "No GNOME idle source, KDE inhibitions or logind lock check: libsystemd not found")
  endif()
endif()
set(VORTEX_BUS_IDLE_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_idle.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_overview.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/gnome_blank_delay.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/kde_inhibitions.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/idle/logind_session.cpp)
# The ending signals are plain POSIX: the watcher's loop needs them in every build.
add_library(vortex_ending_signals STATIC ${PROJECT_SOURCE_DIR}/src/platform/idle/ending_signals.cpp)
target_include_directories(vortex_ending_signals PUBLIC ${PROJECT_SOURCE_DIR}/src)
if(VORTEX_SYSTEMD AND SYSTEMD_FOUND)
  add_library(vortex_bus_idle STATIC ${VORTEX_BUS_IDLE_SOURCES})
  target_include_directories(vortex_bus_idle PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vortex_bus_idle PUBLIC PkgConfig::SYSTEMD vortex_ending_signals
                                        PRIVATE vortex_posix)
endif()
