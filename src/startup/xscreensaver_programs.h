// Vortex's entry in the list of display programs of a ~/.xscreensaver, the file
// read as xscreensaver reads it (startup/xscreensaver_resources.h). The list is the
// value of the last "programs" key, usually written over many lines:
//   |programs:                                   \|
//   |                maze --root                 \n\|
//   |- GL:           superquadrics --root        \n\|
//   |                                              |
// An edit inserts or deletes the bytes of one entry and nothing else (a "selected:"
// index that has to follow its program changes too), so that removing an entry
// gives back the bytes the file had before it was added. Every edit is read back
// before it is used: when the daemon would see anything but the one entry more or
// less, the file cannot be edited safely and is left as it was. Pure text, no files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vortex {

enum class ListChange { kAdded, kEnabled, kAlreadyListed, kRemoved, kNotListed, kRefused };

struct EditedResources {
  std::string text;
  ListChange change = ListChange::kNotListed;
  int entries = 0;                // entries of the file's list afterwards
  std::vector<std::string> kept;  // entries of the user's own that run vortex, left alone
  bool selectedRemoved = false;   // the selected program was an entry that went
  std::string nowSelected;        // the entry selected instead then ("" for none)
  std::string refusal;            // why nothing changed, with kRefused
};

// The "programs" resource of an app-defaults file (key "*programs"), as the lines a
// ~/.xscreensaver holds it under the key "programs"; "" when the file has none.
std::string ProgramsResourceOf(std::string_view appDefaults);

// Whether an entry is one that vortex --xscreensaver-add or xscreensaver-settings'
// panel for Vortex writes: "vortex --root" and the panel's options, no name, no
// visual. Entries of the user's own ("/opt/bin/vortex -root", a named one) are not.
bool IsVortexEntry(std::string_view command, bool named, std::string_view visual);

// Adds `command` at the end of the list unless an entry runs vortex already (a
// disabled entry of vortex's own is enabled instead). Resources without the list
// get `defaultList` (ProgramsResourceOf the app-defaults) at their end first: the
// list xscreensaver used, so that no program goes missing.
EditedResources AddProgram(std::string_view resources, std::string_view command,
                           std::string_view defaultList);

// Takes vortex's own entries out of the list; the user's own stay (in `kept`). A
// "selected:" index past a removed entry moves down with the entries; one that chose
// vortex chooses the entry now in its place, or the list's last. A list that is then exactly
// `defaultList` as AddProgram put it goes too, so the user follows xscreensaver's own list again.
// Of the ways to take an entry out, the one whose result AddProgram(`command`) turns
// back into `resources` is taken.
EditedResources RemoveProgram(std::string_view resources, std::string_view command,
                              std::string_view defaultList);

}  // namespace vortex
