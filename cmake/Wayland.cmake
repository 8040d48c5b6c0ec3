# The Wayland backend of vortex: libwayland-client and the protocols' glue code that
# wayland-scanner writes at build time (xdg-shell, viewporter, fractional-scale and xdg-output from
# Debian's wayland-protocols; wlr-layer-shell from our own description).
# Without them (or with VORTEX_WAYLAND=OFF) vortex runs on X displays only, Xwayland's
# among them, and the idle watcher has no Wayland sources.
option(VORTEX_WAYLAND "Build the Wayland backend when libwayland-client, wayland-scanner and wayland-protocols are found" ON)
find_package(PkgConfig REQUIRED)
set(VORTEX_WAYLAND_MISSING)
if(VORTEX_WAYLAND)
  pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner)
  if(NOT WAYLAND_CLIENT_FOUND)
    list(APPEND VORTEX_WAYLAND_MISSING libwayland-client)
  endif()
  if(NOT WAYLAND_SCANNER)
    list(APPEND VORTEX_WAYLAND_MISSING wayland-scanner)
  endif()
  if(NOT WAYLAND_PROTOCOLS_DIR)
    list(APPEND VORTEX_WAYLAND_MISSING wayland-protocols)
  endif()
  list(JOIN VORTEX_WAYLAND_MISSING ", " VORTEX_WAYLAND_MISSING)
  if(VORTEX_WAYLAND_MISSING)
    message(STATUS "No Wayland backend: ${VORTEX_WAYLAND_MISSING} not found")
  endif()
endif()

set(VORTEX_WAYLAND_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
# A client header and glue code for each protocol description, appended to `out`.
function(vortex_wayland_protocols out)
  set(sources ${${out}})
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${VORTEX_WAYLAND_GENERATED}/${name}-client-protocol.h)
    set(code ${VORTEX_WAYLAND_GENERATED}/${name}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VORTEX_WAYLAND_GENERATED}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      VERBATIM)
    list(APPEND sources ${header} ${code})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

if(VORTEX_WAYLAND AND NOT VORTEX_WAYLAND_MISSING)
  set(VORTEX_WAYLAND_PROTOCOL_SOURCES)
  vortex_wayland_protocols(VORTEX_WAYLAND_PROTOCOL_SOURCES
      ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
      ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
      ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
      ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
      ${PROJECT_SOURCE_DIR}/src/platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml)

  # The same files as a target, which programs of other folders (the tests' helpers)
  # wait for: a custom command is a rule only in its own folder's Makefile, so only
  # Ninja would order them without it.
  add_custom_target(vortex_wayland_glue DEPENDS ${VORTEX_WAYLAND_PROTOCOL_SOURCES})

  file(GLOB VORTEX_WAYLAND_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/platform/wayland/*.cpp)
  add_library(vortex_wayland STATIC ${VORTEX_WAYLAND_SOURCES} ${VORTEX_WAYLAND_PROTOCOL_SOURCES})
  target_include_directories(vortex_wayland PRIVATE ${VORTEX_WAYLAND_GENERATED})
  target_link_libraries(vortex_wayland PUBLIC vortex_posix PkgConfig::WAYLAND_CLIENT)
  # One target runs the commands: two that both list their outputs could run them at once.
  add_dependencies(vortex_wayland vortex_wayland_glue)
endif()
