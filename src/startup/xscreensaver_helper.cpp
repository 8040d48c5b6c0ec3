#include "startup/xscreensaver_helper.h"

#include <optional>

#include "core/variant.h"
#include "settings/atomic_replace.h"
#include "settings/bounded_read.h"
#include "startup/xscreensaver_programs.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

// A ~/.xscreensaver is a few tens of KiB; more than this is no file of xscreensaver's.
constexpr std::size_t kReadLimit = 1 << 20;

std::string WholeFile(const fs::path& file) {
  const FileHead head = ReadFileHead(file, kReadLimit);
  if (!head.whole) throw VortexError("cannot read " + file.string() + ": it is larger than 1 MiB");
  return head.bytes;
}

// Nothing when the file does not exist (a link that leads nowhere counts as missing:
// the write creates the file it names).
std::optional<std::string> FileIfAny(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error) && !error) return std::nullopt;
  return WholeFile(file);
}

std::string NewFileHeader(const fs::path& appDefaults) {
  return "# XScreenSaver Preferences File\n"
         "# Written by vortex --xscreensaver-add: the display programs of\n"
         "# " +
         appDefaults.string() + " and vortex.\n" +
         "# Every other setting keeps xscreensaver's default.\n";
}

}  // namespace

std::string AddToXscreensaver(const fs::path& userFile, const fs::path& appDefaults) {
  const std::optional<std::string> existing = FileIfAny(userFile);
  std::string defaultList;
  if (!existing || ProgramsResourceOf(*existing).empty()) {
    defaultList = ProgramsResourceOf(WholeFile(appDefaults));
    if (defaultList.empty())
      throw VortexError(appDefaults.string() + " holds no list of display programs");
  }
  const std::string start = existing ? *existing : NewFileHeader(appDefaults);
  const EditedResources edited = AddProgram(start, kXscreensaverCommand, defaultList);
  const std::string where = userFile.string();
  if (edited.change == ListChange::kAlreadyListed)
    return "vortex is already in the programs of " + where + "; nothing changed.";
  ReplaceFileContents(userFile, edited.text);
  return (existing
              ? "Added \"" + std::string(kXscreensaverCommand) + "\" to the programs of " + where
              : "Created " + where + " with xscreensaver's " + std::to_string(edited.entries - 1) +
                    " programs and \"" + kXscreensaverCommand + "\"") +
         ": pick Vortex in xscreensaver-settings.";
}

std::string RemoveFromXscreensaver(const fs::path& userFile) {
  const std::optional<std::string> existing = FileIfAny(userFile);
  const std::string where = userFile.string();
  if (!existing) return "There is no " + where + "; nothing to remove.";
  const EditedResources edited = RemoveProgram(*existing, "vortex");
  if (edited.change == ListChange::kNotListed)
    return "vortex is not in the programs of " + where + "; nothing changed.";
  ReplaceFileContents(userFile, edited.text);
  return "Removed vortex from the programs of " + where + " (" + std::to_string(edited.entries) +
         " programs are left).";
}

}  // namespace vortex
