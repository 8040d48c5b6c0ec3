# The idle watcher (vortex --on-idle): the ways of learning that the session is idle
# (ext-idle-notify-v1 from Debian's wayland-protocols, KDE's idle protocol from our own
# copy of its description, GNOME's IdleMonitor, the X server's IDLETIME counter) and
# the loop that starts a run. It needs nothing of SDL or FLTK.
vortex_wayland_protocols(VORTEX_IDLE_PROTOCOL_SOURCES
    ${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml
    ${PROJECT_SOURCE_DIR}/src/platform/idle/protocols/kde-idle.xml)
file(GLOB VORTEX_IDLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/idle/*.cpp)
list(REMOVE_ITEM VORTEX_IDLE_SOURCES ${VORTEX_GNOME_IDLE_SOURCES})
add_library(vortex_idle STATIC ${VORTEX_IDLE_SOURCES} ${VORTEX_IDLE_PROTOCOL_SOURCES})
target_include_directories(vortex_idle PRIVATE ${VORTEX_WAYLAND_GENERATED})
target_link_libraries(vortex_idle PUBLIC vortex_posix vortex_gnome_idle vortex_wayland
                                  PkgConfig::WAYLAND_CLIENT X11::X11 X11::Xext)
