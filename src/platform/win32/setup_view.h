// The Win32 view of the settings dialog: one native control per control of SetupForm,
// placed at the control's twips / 15, over the background picture. Controls and form
// are synchronised around every handler call; all settings logic stays in the form.
#pragma once

namespace vortex {

class SetupForm;
struct Bitmap;

// Shows the dialog for a form whose Form_Load has already run and handles its messages
// until the window is closed with its close box, which saves nothing. Done ends the
// process from inside, through the form. `background` is drawn unscaled from the
// top-left corner and cut off at the client area; it must outlive the call.
void RunSetupDialog(SetupForm& form, const Bitmap& background);

}  // namespace vortex
