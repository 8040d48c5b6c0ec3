// <windows.h> as the Win32 backend includes it: lean, without the min and max macros,
// and without the CreateWindow macro, which would rename Platform::CreateWindow in
// every file that sees it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateWindow
