#include "startup/xscreensaver_helper.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "core/variant.h"
#include "core/atomic_replace.h"
#include "settings/bounded_read.h"
#include "startup/xscreensaver_programs.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

// A ~/.xscreensaver is a few tens of KiB; more than this is no file of xscreensaver's.
constexpr std::size_t kReadLimit = 1 << 20;

// How often an edit is made again on a file that another writer keeps changing.
constexpr int kEditAttempts = 5;

std::string WholeFile(const fs::path& file) {
  const FileHead head = ReadFileHead(file, kReadLimit);
  if (!head.whole) throw VortexError("cannot read " + file.string() + ": it is larger than 1 MiB");
  return head.bytes;
}

// What tells one version of a file from the next: another writer's rename gives a
// new inode, a write in place a new size or time.
struct FileIdentity {
  bool exists = false;
  unsigned long long device = 0, inode = 0, size = 0;
  long long modified = 0, modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const fs::path& file) {
#ifdef _WIN32
  // No inode here: the size and the time tell the versions apart.
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return {};
  const auto time = fs::last_write_time(file, error);
  if (error) return {};
  return {true,
          0,
          0,
          static_cast<unsigned long long>(size),
          static_cast<long long>(time.time_since_epoch().count()),
          0};
#else
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return {};
  return {true,
          static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino),
          static_cast<unsigned long long>(info.st_size),
          static_cast<long long>(info.st_mtime),
          static_cast<long long>(info.st_mtim.tv_nsec)};
#endif
}

// The file's bytes (nothing when it does not exist; a link that leads nowhere counts
// as missing: the write creates the file it names) and the version they are of.
struct FileRead {
  std::optional<std::string> bytes;
  FileIdentity identity;
};

FileRead ReadFile(const fs::path& file) {
  for (int attempt = 0; attempt < kEditAttempts; ++attempt) {
    const FileIdentity before = IdentityOf(file);
    std::error_code error;
    FileRead read{std::nullopt, before};
    if (fs::exists(file, error) || error) read.bytes = WholeFile(file);
    if (IdentityOf(file) == before) return read;
  }
  throw VortexError(file.string() + " kept changing while vortex read it; nothing changed");
}

// An edit's result: the new contents when there are any, and the line for the user.
struct Edit {
  std::optional<std::string> contents;
  std::string message;
};

// Makes the edit on the file as it is now; made again when the file changes between
// the reading and the rename.
template <typename Editor>
std::string EditFile(const fs::path& file, Editor editor) {
  for (int attempt = 0; attempt < kEditAttempts; ++attempt) {
    const FileRead read = ReadFile(file);
    const Edit edit = editor(read.bytes);
    if (!edit.contents) return edit.message;
    try {
      ReplaceFileContents(file, *edit.contents, [&] { return IdentityOf(file) == read.identity; });
      return edit.message;
    } catch (const FileChangedError&) {
    }
  }
  throw VortexError(file.string() + " kept changing while vortex edited it; nothing changed");
}

std::string NewFileHeader(const fs::path& appDefaults) {
  return "# XScreenSaver Preferences File\n"
         "# Written by vortex --xscreensaver-add: the display programs of\n"
         "# " +
         appDefaults.string() + " and vortex.\n" +
         "# Every other setting keeps xscreensaver's default.\n";
}

std::string DefaultList(const fs::path& appDefaults) {
  const std::string list = ProgramsResourceOf(WholeFile(appDefaults));
  if (list.empty()) throw VortexError(appDefaults.string() + " holds no list of display programs");
  return list;
}

std::string Refusal(const fs::path& file, const EditedResources& edited) {
  return "cannot edit " + file.string() + ": " + edited.refusal + "; nothing changed";
}

std::string Quoted(const std::vector<std::string>& entries) {
  std::string quoted;
  for (const std::string& entry : entries)
    quoted += (quoted.empty() ? "\"" : ", \"") + entry + "\"";
  return quoted;
}

// xscreensaver-settings keeps its own copy of the file and saves all of it.
constexpr const char* kCloseSettings =
    " (close xscreensaver-settings first if it is open: its next save would write its "
    "own copy over this)";

}  // namespace

fs::path XscreensaverUserFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0')
    throw VortexError("HOME is not set, so xscreensaver reads no ~/.xscreensaver; nothing changed");
  if (*home != '/')
    throw VortexError("HOME is not an absolute path (\"" + std::string(home) +
                      "\"); nothing changed");
  return fs::path(home) / ".xscreensaver";
}

std::string AddToXscreensaver(const fs::path& userFile, const fs::path& appDefaults) {
  const std::string where = userFile.string();
  const std::string command = kXscreensaverCommand;
  return EditFile(userFile, [&](const std::optional<std::string>& existing) -> Edit {
    std::string defaultList;
    if (!existing || ProgramsResourceOf(*existing).empty()) defaultList = DefaultList(appDefaults);
    const std::string start = existing ? *existing : NewFileHeader(appDefaults);
    const EditedResources edited = AddProgram(start, command, defaultList);
    switch (edited.change) {
      case ListChange::kRefused: throw VortexError(Refusal(userFile, edited));
      case ListChange::kAlreadyListed:
        return {std::nullopt,
                edited.kept.empty()
                    ? "vortex is already in the programs of " + where + "; nothing changed."
                    : "vortex is already in the programs of " + where + " as your own entry " +
                          Quoted(edited.kept) + "; nothing changed."};
      case ListChange::kEnabled:
        return {edited.text, "vortex was in the programs of " + where +
                                 " but disabled; it is enabled now: pick Vortex in "
                                 "xscreensaver-settings" +
                                 kCloseSettings + "."};
      default:
        return {edited.text, (existing ? "Added \"" + command + "\" to the programs of " + where
                                       : "Created " + where + " with xscreensaver's " +
                                             std::to_string(edited.entries - 1) +
                                             " programs and \"" + command + "\"") +
                                 ": pick Vortex in xscreensaver-settings" + kCloseSettings + "."};
    }
  });
}

std::string RemoveFromXscreensaver(const fs::path& userFile, const fs::path& appDefaults) {
  const std::string where = userFile.string();
  // Without the app-defaults the list vortex added stays, with vortex taken out.
  std::string defaultList;
  try {
    defaultList = ProgramsResourceOf(WholeFile(appDefaults));
  } catch (const VortexError&) {
  }
  return EditFile(userFile, [&](const std::optional<std::string>& existing) -> Edit {
    if (!existing) return {std::nullopt, "There is no " + where + "; nothing to remove."};
    const EditedResources edited = RemoveProgram(*existing, kXscreensaverCommand, defaultList);
    const std::string kept =
        edited.kept.empty() ? "" : " Your own entry " + Quoted(edited.kept) + " stays.";
    switch (edited.change) {
      case ListChange::kRefused: throw VortexError(Refusal(userFile, edited));
      case ListChange::kNotListed:
        return {std::nullopt,
                "vortex's entry is not in the programs of " + where + "; nothing changed." + kept};
      default:
        return {edited.text, "Removed vortex from the programs of " + where + " (" +
                                 std::to_string(edited.entries) + " programs are left)." + kept +
                                 (!edited.selectedRemoved ? ""
                                  : edited.nowSelected.empty()
                                      ? " Vortex was the selected program: none is selected now."
                                      : " Vortex was the selected program: \"" +
                                            edited.nowSelected + "\" is selected now.")};
    }
  });
}

}  // namespace vortex
