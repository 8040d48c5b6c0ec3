# vortex.scr, the Windows screen saver: the run windows and the settings dialog in raw
# Win32 and GDI, linked into one file (a .scr is an .exe by another name).
enable_language(RC)

# The resources: manifest, icon, version and the name in the Screen Saver list.
set(VORTEX_COPYRIGHT "Copyright (C) 2026 the Vortex developers")
set(VORTEX_VERSION_QUAD "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VORTEX_VERSION_QUAD_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# The manifest names the processor the .scr is built for.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VORTEX_MANIFEST_ARCH amd64)
else()
  set(VORTEX_MANIFEST_ARCH x86)
endif()
set(VORTEX_RESOURCES ${PROJECT_SOURCE_DIR}/src/main/scr_resources)
set(VORTEX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/vortex.manifest)
configure_file(${VORTEX_RESOURCES}/vortex.manifest.in ${VORTEX_MANIFEST} @ONLY)
configure_file(${VORTEX_RESOURCES}/vortex.rc.in ${CMAKE_CURRENT_BINARY_DIR}/vortex.rc @ONLY)

file(GLOB VORTEX_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/*.cpp)
add_executable(vortex_scr WIN32 ${PROJECT_SOURCE_DIR}/src/main/scr_main.cpp ${VORTEX_WIN32_SOURCES}
  ${CMAKE_CURRENT_BINARY_DIR}/vortex.rc)
# windres sees neither the manifest nor the icon as a source: rebuild when they change.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/vortex.rc PROPERTIES
  OBJECT_DEPENDS "${VORTEX_MANIFEST};${PROJECT_SOURCE_DIR}/assets/vortex.ico")
# comctl32 for the dialog's tool tip; shell32, ole32
# and uuid for the per-user settings folder; wtsapi32 for the session's lock.
target_link_libraries(vortex_scr PRIVATE vortex_core vortex_assets comctl32 shell32 ole32
  uuid wtsapi32)
set_target_properties(vortex_scr PROPERTIES OUTPUT_NAME vortex SUFFIX .scr)
