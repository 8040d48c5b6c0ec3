// The cursor and the end of a run, as the start-up module and the forms call them:
// the display counter of Platform::ShowCursor driven to hidden or shown, and the
// process ended with the cursor shown again.
#pragma once

#include "platform/platform.h"

namespace vortex {

void HideCursor(Platform& platform);
void RestoreCursor(Platform& platform);
// Restores the cursor and ends the process with status 0.
[[noreturn]] void EndSaver(Platform& platform);

}  // namespace vortex
