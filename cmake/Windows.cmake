# vortex.scr, the Windows screen saver: the run windows and the settings dialog in raw
# Win32 and GDI, linked into one file (a .scr is an .exe by another name).
file(GLOB VORTEX_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/*.cpp)
add_executable(vortex_scr WIN32 ${PROJECT_SOURCE_DIR}/src/main/scr_main.cpp ${VORTEX_WIN32_SOURCES})
# comctl32 for the dialog's tool tip, winmm for a 1 ms sleep granularity.
target_link_libraries(vortex_scr PRIVATE vortex_core vortex_assets comctl32 winmm)
set_target_properties(vortex_scr PROPERTIES OUTPUT_NAME vortex SUFFIX .scr)
