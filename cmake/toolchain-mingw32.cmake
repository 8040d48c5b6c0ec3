# Cross build for 32-bit Windows (x86) with mingw-w64: the .scr that 32-bit Windows
# runs, and that 64-bit Windows runs from SysWOW64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORTEX_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
