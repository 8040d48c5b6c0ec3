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
endif()

if(TARGET vortex)
  add_test(NAME wayland.refusals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/refusals_test.sh
                                         $<TARGET_FILE:vortex>)
  set_tests_properties(wayland.refusals PROPERTIES LABELS e2e TIMEOUT 60)
endif()
