#include "platform/posix/dialog_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/fltk/dialog_module.h"

namespace vortex {

bool RunLoadedSetupDialog(SetupForm& form, const Bitmap& background, std::string& error) {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) {
    error = "the program's own path is unknown (" + failed.message() + ")";
    return false;
  }
  const std::vector<std::filesystem::path> places = {
      exe.parent_path() / kDialogModuleFile,
      (exe.parent_path() / VORTEX_DIALOG_FROM_BIN).lexically_normal()};
  void* module = nullptr;
  for (const std::filesystem::path& place : places) {
    if (!std::filesystem::exists(place, failed)) continue;
    module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      error = why != nullptr ? why : place.string() + " cannot be loaded";
      return false;
    }
    break;
  }
  if (module == nullptr) {
    error = places.back().string() + " is missing";
    return false;
  }
  // The module stays loaded: the dialog's end is the process's.
  const auto run = reinterpret_cast<VortexRunSetupDialogFunction>(dlsym(module, kDialogEntryPoint));
  if (run == nullptr) {
    error = places.back().string() + " has no dialog in it";
    return false;
  }
  run(&form, &background);
  return true;
}

}  // namespace vortex
