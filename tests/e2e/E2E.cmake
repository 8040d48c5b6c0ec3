# The end-to-end scripts: each starts its own Xvfb and runs the real vortex in it.
# Run them with `ctest -L e2e`; they need Xvfb, xdotool, xwininfo and ImageMagick.
if(TARGET vortex)
  file(GLOB VORTEX_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.sh)
  foreach(script ${VORTEX_E2E_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e.${name} COMMAND bash ${script} $<TARGET_FILE:vortex>)
    set_tests_properties(e2e.${name} PROPERTIES LABELS e2e TIMEOUT 60)
  endforeach()
endif()
