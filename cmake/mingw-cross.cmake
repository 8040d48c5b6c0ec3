# What both mingw-w64 cross builds share (Debian's mingw-w64 packages); the toolchain
# file of each bitness sets CMAKE_SYSTEM_PROCESSOR and VORTEX_MINGW_PREFIX first.
# Everything is linked statically, the C++ runtime included, so vortex.scr needs no
# mingw DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VORTEX_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${VORTEX_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${VORTEX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORTEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
