#include "platform/win32/open_dialog.h"

#include "platform/win32/win32_api.h"

namespace vortex {

bool ClaimSetupDialog() {
  // Held until the process ends; the name is per logon session, as the dialog is.
  CreateMutexA(nullptr, FALSE, "VortexSetupDialog");
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
  // The other process may still be making its window: give it a moment.
  HWND dialog = nullptr;
  for (int tries = 0; tries < 40 && dialog == nullptr; ++tries) {
    dialog = FindWindowA(kSetupDialogClass, nullptr);
    if (dialog == nullptr) Sleep(50);
  }
  if (dialog != nullptr) {
    if (IsIconic(dialog)) ShowWindow(dialog, SW_RESTORE);
    // Its alert, when one is open, rather than the dialog under it.
    SetForegroundWindow(GetLastActivePopup(dialog));
  }
  return false;
}

}  // namespace vortex
