// The entry point of vortex-dialog.so: the desktop executable loads the FLTK dialog
// only when the settings are asked for, so that a run maps none of FLTK and the font
// libraries it brings.
#include "platform/posix/dialog_module.h"

#include "platform/setup_view.h"

extern "C" __attribute__((visibility("default"))) void VortexRunSetupDialog(
    vortex::SetupForm* form, const vortex::Bitmap* background) {
  vortex::RunSetupDialog(*form, *background);
}
