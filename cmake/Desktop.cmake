# vortex, the Linux desktop executable: the run windows in SDL2 (and a little Xlib for
# the window search and a lost display), the settings dialog in FLTK.
if(VORTEX_DESKTOP)
  find_package(SDL2 REQUIRED)
  find_package(X11 REQUIRED)
  include(${PROJECT_SOURCE_DIR}/cmake/Dialog.cmake)

  file(GLOB VORTEX_SDL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/sdl/*.cpp)
  add_library(vortex_sdl STATIC ${VORTEX_SDL_SOURCES})
  target_link_libraries(vortex_sdl PUBLIC vortex_core vortex_assets vortex_fltk_view
                                   SDL2::SDL2 X11::X11)

  add_executable(vortex ${PROJECT_SOURCE_DIR}/src/main/vortex_main.cpp)
  target_link_libraries(vortex PRIVATE vortex_sdl)
endif()
