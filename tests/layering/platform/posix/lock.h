#pragma once
#include "platform/sdl/window.h"
