// Loads the settings dialog (vortex-dialog.so) on demand, only from where it was
// installed (or, for the build tree's own executable, from the build tree), and only
// when neither the module nor a folder above it could have been changed by another
// user.
#pragma once

#include <string>

namespace vortex {

class SetupForm;
struct Bitmap;

// Runs the dialog as RunSetupDialog would. False, with `error` in one line of words,
// when the module is missing, refused or cannot be loaded.
bool RunLoadedSetupDialog(SetupForm& form, const Bitmap& background, std::string& error);

}  // namespace vortex
