# vortex, the Linux desktop executable: the run windows in SDL2 (and a little Xlib for
# the window search, a lost display and the presenter's MIT-SHM) or on Wayland in
# libwayland-client, the settings dialog in FLTK, loaded from its own module when
# asked for. FLTK, Wayland and libsystemd are optional (Dialog.cmake, Wayland.cmake,
# GnomeIdle.cmake).
if(VORTEX_DESKTOP)
  find_package(SDL2 REQUIRED)
  find_package(X11 REQUIRED)
  include(${PROJECT_SOURCE_DIR}/cmake/Dialog.cmake)

  # The presenter needs nothing of SDL: a library of its own, tested on its own.
  set(VORTEX_X11_PRESENTER ${PROJECT_SOURCE_DIR}/src/platform/sdl/x11_presenter.cpp)
  add_library(vortex_x11_presenter STATIC ${VORTEX_X11_PRESENTER})
  target_link_libraries(vortex_x11_presenter PUBLIC vortex_core X11::X11 X11::Xext)

  # What every Linux backend shares: signals, clocks, the lock, the dialog's loader.
  file(GLOB VORTEX_POSIX_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/posix/*.cpp)
  add_library(vortex_posix STATIC ${VORTEX_POSIX_SOURCES})
  target_link_libraries(vortex_posix PUBLIC vortex_core vortex_assets ${CMAKE_DL_LIBS})
  # The dialog module's places, fixed now: the install's, the package's, and the build
  # tree, where it sits beside the executable.
  target_compile_definitions(vortex_posix PRIVATE
    VORTEX_DIALOG_INSTALLED="${CMAKE_INSTALL_PREFIX}/${VORTEX_DIALOG_DIR}/vortex-dialog.so"
    VORTEX_DIALOG_PACKAGED="${VORTEX_PACKAGE_PREFIX}/${VORTEX_DIALOG_DIR}/vortex-dialog.so"
    VORTEX_BUILD_DIR="${PROJECT_BINARY_DIR}")

  file(GLOB VORTEX_SDL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/sdl/*.cpp)
  list(REMOVE_ITEM VORTEX_SDL_SOURCES ${VORTEX_X11_PRESENTER})
  add_library(vortex_sdl STATIC ${VORTEX_SDL_SOURCES})
  target_link_libraries(vortex_sdl PUBLIC vortex_posix vortex_x11_presenter SDL2::SDL2
                                   X11::X11 X11::Xext)

  include(${PROJECT_SOURCE_DIR}/cmake/Wayland.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/GnomeIdle.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/Idle.cmake)

  add_executable(vortex ${PROJECT_SOURCE_DIR}/src/main/vortex_main.cpp)
  target_link_libraries(vortex PRIVATE vortex_sdl vortex_idle)
  target_compile_definitions(vortex PRIVATE VORTEX_VERSION="${PROJECT_VERSION}"
                                            VORTEX_WAYLAND=${VORTEX_WAYLAND_BUILT})
  if(TARGET vortex_wayland)
    target_link_libraries(vortex PRIVATE vortex_wayland)
  endif()
  if(TARGET vortex_dialog)
    add_dependencies(vortex vortex_dialog)  # the dialog is part of the program
  endif()
endif()
