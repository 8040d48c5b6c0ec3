# The idle watcher (vortex --on-idle): the ways of learning that the session is idle
# (ext-idle-notify-v1 from Debian's wayland-protocols, KDE's idle protocol from our own
# copy of its description, GNOME's IdleMonitor, the X server's IDLETIME counter) and
# the loop that starts a run. It needs nothing of SDL or FLTK. The Wayland and D-Bus
# sources are left out of builds without their libraries; idle_sources.cpp alone
# knows which are in.
file(GLOB VORTEX_IDLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/idle/*.cpp)
list(REMOVE_ITEM VORTEX_IDLE_SOURCES ${VORTEX_BUS_IDLE_SOURCES}
     ${PROJECT_SOURCE_DIR}/src/platform/idle/ending_signals.cpp)
set(VORTEX_WAYLAND_IDLE_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/idle/wayland_idle.cpp)
list(REMOVE_ITEM VORTEX_IDLE_SOURCES ${VORTEX_WAYLAND_IDLE_SOURCE})
add_library(vortex_idle STATIC ${VORTEX_IDLE_SOURCES})
target_link_libraries(vortex_idle PUBLIC vortex_posix vortex_ending_signals X11::X11 X11::Xext)
if(TARGET vortex_wayland)
  vortex_wayland_protocols(VORTEX_IDLE_PROTOCOL_SOURCES
      ${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml
      ${PROJECT_SOURCE_DIR}/src/platform/idle/protocols/kde-idle.xml)
  target_sources(vortex_idle PRIVATE ${VORTEX_WAYLAND_IDLE_SOURCE} ${VORTEX_IDLE_PROTOCOL_SOURCES})
  target_include_directories(vortex_idle PRIVATE ${VORTEX_WAYLAND_GENERATED})
  target_link_libraries(vortex_idle PUBLIC vortex_wayland PkgConfig::WAYLAND_CLIENT)
endif()
if(TARGET vortex_bus_idle)
  target_link_libraries(vortex_idle PUBLIC vortex_bus_idle)
endif()
set(VORTEX_WAYLAND_BUILT 0)
if(TARGET vortex_wayland)
  set(VORTEX_WAYLAND_BUILT 1)
endif()
set(VORTEX_SYSTEMD_BUILT 0)
if(TARGET vortex_bus_idle)
  set(VORTEX_SYSTEMD_BUILT 1)
endif()
target_compile_definitions(vortex_idle PRIVATE VORTEX_WAYLAND=${VORTEX_WAYLAND_BUILT}
                                               VORTEX_SYSTEMD=${VORTEX_SYSTEMD_BUILT})
