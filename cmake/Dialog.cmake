# The FLTK view of the settings dialog. The Linux desktop executable links it; its
# platform shows SetupForm through RunSetupDialog.
if(VORTEX_DESKTOP AND NOT TARGET vortex_fltk_view)
  find_program(VORTEX_FLTK_CONFIG fltk-config REQUIRED)
  execute_process(COMMAND ${VORTEX_FLTK_CONFIG} --includedir
                  OUTPUT_VARIABLE VORTEX_FLTK_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${VORTEX_FLTK_CONFIG} --ldflags
                  OUTPUT_VARIABLE VORTEX_FLTK_LDFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(VORTEX_FLTK_LDFLAGS UNIX_COMMAND "${VORTEX_FLTK_LDFLAGS}")

  file(GLOB VORTEX_FLTK_VIEW_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/fltk/*.cpp)
  add_library(vortex_fltk_view STATIC ${VORTEX_FLTK_VIEW_SOURCES})
  # FLTK's headers are not ours to keep free of warnings.
  target_include_directories(vortex_fltk_view SYSTEM PRIVATE ${VORTEX_FLTK_INCLUDE})
  target_link_libraries(vortex_fltk_view PUBLIC vortex_core ${VORTEX_FLTK_LDFLAGS})
endif()
