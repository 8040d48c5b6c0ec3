// What the desktop executable finds in vortex-dialog.so, by name (dlsym): the loader
// here owns the contract, the FLTK module (platform/fltk/) fulfils it.
#pragma once

namespace vortex {
class SetupForm;
struct Bitmap;
}  // namespace vortex

inline constexpr char kDialogModuleFile[] = "vortex-dialog.so";
inline constexpr char kDialogEntryPoint[] = "VortexRunSetupDialog";
extern "C" {
// RunSetupDialog(*form, *background).
using VortexRunSetupDialogFunction = void (*)(vortex::SetupForm* form,
                                              const vortex::Bitmap* background);
}
