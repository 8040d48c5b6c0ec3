#include "platform/posix/dialog_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/posix/dialog_module.h"
#include "platform/posix/trusted_path.h"

namespace vortex {
namespace {

// Where the module may be, best first. Only paths fixed when vortex was built: the
// build tree's own module for the build tree's own executable, else where the
// install and the package put it; a copy of vortex elsewhere never loads a module
// from beside itself. VORTEX_DIALOG_MODULE names another one, for tests.
std::vector<std::filesystem::path> ModulePlaces() {
  if (const char* given = secure_getenv("VORTEX_DIALOG_MODULE"); given && *given) return {given};
  std::vector<std::filesystem::path> places;
  std::error_code failed;
  const auto exe = std::filesystem::canonical("/proc/self/exe", failed);
  const auto buildTree = std::filesystem::weakly_canonical(VORTEX_BUILD_DIR, failed);
  if (!exe.empty() && exe.parent_path() == buildTree)
    places.push_back(buildTree / kDialogModuleFile);
  places.emplace_back(VORTEX_DIALOG_INSTALLED);
  if (places.back() != VORTEX_DIALOG_PACKAGED) places.emplace_back(VORTEX_DIALOG_PACKAGED);
  return places;
}

}  // namespace

bool RunLoadedSetupDialog(SetupForm& form, const Bitmap& background, std::string& error) {
  const std::vector<std::filesystem::path> places = ModulePlaces();
  std::error_code failed;
  std::filesystem::path found;
  for (const std::filesystem::path& place : places) {
    if (std::filesystem::exists(place, failed)) {
      found = place;
      break;
    }
  }
  // Code that another user could have changed would run as us: it is refused.
  error = UntrustedReason(found.empty() ? places.front() : found, "the module");
  if (!error.empty()) return false;
  void* module = dlopen(std::filesystem::canonical(found).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : found.string() + " cannot be loaded";
    return false;
  }
  // The module stays loaded: the dialog's end is the process's.
  const auto run = reinterpret_cast<VortexRunSetupDialogFunction>(dlsym(module, kDialogEntryPoint));
  if (run == nullptr) {
    error = found.string() + " has no dialog in it";
    return false;
  }
  run(&form, &background);
  return true;
}

}  // namespace vortex
