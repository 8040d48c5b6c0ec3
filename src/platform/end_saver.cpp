#include "platform/end_saver.h"

namespace vortex {

// Each call moves the display count by one, so the loops end. Both call at least once:
// a cursor that is already hidden is pushed one step further down.
void HideCursor(Platform& platform) {
  while (platform.ShowCursor(false) >= 0) {
  }
}

void RestoreCursor(Platform& platform) {
  while (platform.ShowCursor(true) < 0) {
  }
}

void EndSaver(Platform& platform) {
  RestoreCursor(platform);
  platform.EndProcess(0);
}

}  // namespace vortex
