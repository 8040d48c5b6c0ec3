// The settings dialog's view: one toolkit widget per control of SetupForm, placed at
// the control's twips / 15, over the background picture. Widgets and controls are
// synchronised around every handler call; all settings logic stays in the form.
// Each desktop backend links one implementation: FLTK on Linux, Win32 on Windows.
#pragma once

#include <cstdint>

namespace vortex {

class SetupForm;
struct Bitmap;

// Shows the dialog for a form whose Form_Load has already run and handles its events
// until the window is closed with its close box, which saves nothing. Done ends the
// process from inside, through the form. `background` is drawn from the top-left
// corner, one picture pixel a screen pixel at 96 DPI (scaled with the whole dialog
// on a denser monitor), and cut off at the client area; it must outlive the call.
// `owner` is the native window the desktop asked the dialog to belong to (the
// Control Panel's, on Windows), 0 for none.
void RunSetupDialog(SetupForm& form, const Bitmap& background, std::uintptr_t owner = 0);

}  // namespace vortex
