# The Wayland end-to-end tests' helper: a virtual pointer for the headless compositor.
# The tests themselves run from scripts/test.sh (they start sway as another user).
if(TARGET vortex_wayland)
  set(pointer_xml ${CMAKE_CURRENT_LIST_DIR}/wlr-virtual-pointer-unstable-v1.xml)
  set(pointer_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  add_custom_command(
    OUTPUT ${pointer_dir}/wlr-virtual-pointer-unstable-v1-client-protocol.h
           ${pointer_dir}/wlr-virtual-pointer-unstable-v1-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pointer_dir}
    COMMAND ${WAYLAND_SCANNER} client-header ${pointer_xml}
            ${pointer_dir}/wlr-virtual-pointer-unstable-v1-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${pointer_xml}
            ${pointer_dir}/wlr-virtual-pointer-unstable-v1-protocol.c
    DEPENDS ${pointer_xml}
    VERBATIM)
  add_executable(virtual_pointer ${CMAKE_CURRENT_LIST_DIR}/virtual_pointer.c
                 ${pointer_dir}/wlr-virtual-pointer-unstable-v1-protocol.c
                 ${pointer_dir}/wlr-virtual-pointer-unstable-v1-client-protocol.h)
  target_include_directories(virtual_pointer PRIVATE ${pointer_dir})
  target_link_libraries(virtual_pointer PRIVATE PkgConfig::WAYLAND_CLIENT)

  # A shown window holding an idle inhibitor, as a video player does.
  set(VORTEX_INHIBITOR_PROTOCOLS)
  vortex_wayland_protocols(VORTEX_INHIBITOR_PROTOCOLS
      ${WAYLAND_PROTOCOLS_DIR}/unstable/idle-inhibit/idle-inhibit-unstable-v1.xml)
  add_executable(idle_inhibitor ${CMAKE_CURRENT_LIST_DIR}/idle_inhibitor.c
                 ${VORTEX_INHIBITOR_PROTOCOLS}
                 ${VORTEX_WAYLAND_GENERATED}/xdg-shell-protocol.c)
  target_include_directories(idle_inhibitor PRIVATE ${VORTEX_WAYLAND_GENERATED})
  add_dependencies(idle_inhibitor vortex_wayland_glue)
  target_link_libraries(idle_inhibitor PRIVATE PkgConfig::WAYLAND_CLIENT)
endif()

if(TARGET vortex)
  add_test(NAME wayland.refusals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/refusals_test.sh
                                         $<TARGET_FILE:vortex>)
  set_tests_properties(wayland.refusals PROPERTIES LABELS e2e TIMEOUT 60)
endif()
