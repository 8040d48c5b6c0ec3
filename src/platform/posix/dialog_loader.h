// Loads the settings dialog (vortex-dialog.so) on demand: next to the executable in a
// build tree, or where the install put it relative to the installed executable.
#pragma once

#include <string>

namespace vortex {

class SetupForm;
struct Bitmap;

// Runs the dialog as RunSetupDialog would. False, with `error` in words, when the
// module cannot be found or loaded.
bool RunLoadedSetupDialog(SetupForm& form, const Bitmap& background, std::string& error);

}  // namespace vortex
