# The FLTK view of the settings dialog, a module of its own (vortex-dialog.so beside
# the executable in the build tree, in lib/<triplet>/vortex once installed): the Linux desktop
# executable loads it only for the dialog, so a run maps none of FLTK and its fonts.
# Without FLTK (or with VORTEX_DIALOG=OFF) vortex is built without it: `vortex /C`
# then says in one line that the dialog cannot be loaded, and everything else works.
option(VORTEX_DIALOG "Build the settings dialog when FLTK is found" ON)
if(VORTEX_DESKTOP AND NOT VORTEX_DIALOG_DIR)
  include(GNUInstallDirs)
  # A private module goes where Debian keeps them, lib/<triplet>/vortex: never in a
  # folder (or a folder below one) that ldconfig searches.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(VORTEX_DIALOG_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/vortex)
  else()
    set(VORTEX_DIALOG_DIR ${CMAKE_INSTALL_LIBDIR}/vortex)
  endif()
  # Where the Debian package installs (cpack's prefix, not the install's).
  set(VORTEX_PACKAGE_PREFIX /usr)
  if(VORTEX_DIALOG)
    find_program(VORTEX_FLTK_CONFIG fltk-config)
  endif()
  if(NOT VORTEX_DIALOG OR NOT VORTEX_FLTK_CONFIG)
    message(STATUS "No settings dialog: FLTK's fltk-config not found or VORTEX_DIALOG=OFF")
  endif()
endif()
if(VORTEX_DESKTOP AND VORTEX_DIALOG AND VORTEX_FLTK_CONFIG AND NOT TARGET vortex_dialog)
  execute_process(COMMAND ${VORTEX_FLTK_CONFIG} --version
                  OUTPUT_VARIABLE VORTEX_FLTK_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${VORTEX_FLTK_CONFIG} --includedir
                  OUTPUT_VARIABLE VORTEX_FLTK_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${VORTEX_FLTK_CONFIG} --ldflags
                  OUTPUT_VARIABLE VORTEX_FLTK_LDFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(VORTEX_FLTK_LDFLAGS UNIX_COMMAND "${VORTEX_FLTK_LDFLAGS}")

  file(GLOB VORTEX_FLTK_VIEW_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/fltk/*.cpp)
  add_library(vortex_dialog MODULE ${VORTEX_FLTK_VIEW_SOURCES})
  set_target_properties(vortex_dialog PROPERTIES PREFIX "" OUTPUT_NAME vortex-dialog
                        CXX_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  # FLTK's headers are not ours to keep free of warnings.
  target_include_directories(vortex_dialog SYSTEM PRIVATE ${VORTEX_FLTK_INCLUDE})
  # The module carries its own copy of the form's code and shows only its entry point.
  target_link_libraries(vortex_dialog PRIVATE vortex_core ${VORTEX_FLTK_LDFLAGS}
                        -Wl,--exclude-libs,ALL)
  # The core goes into the module too: position-independent code, its calls still
  # bound at link time as in the executable.
  set_target_properties(vortex_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(vortex_core PRIVATE -fno-semantic-interposition)
endif()
