// One settings dialog at a time: the desktop starts a new process for every "/c", and
// a second click on Settings should find the dialog that is already open.
#pragma once

namespace vortex {

// The window class of the settings dialog.
constexpr const char* kSetupDialogClass = "VortexSetup";

// Claims the dialog for this process. False when another process of this program
// already shows it; that dialog is then brought to the front.
bool ClaimSetupDialog();

}  // namespace vortex
