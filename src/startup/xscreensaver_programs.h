// The list of display programs in xscreensaver's resource files (~/.xscreensaver and
// its app-defaults): the resource "programs", one logical line continued over
// physical lines by a backslash at their end, its entries ended by a literal "\n":
//   |programs:                                   \|
//   |                maze --root                 \n\|
//   |- GL:           superquadrics --root        \n\|
//   |                                              |
// An entry is [-][visual:] ["name"] command; a leading "-" leaves it out of the
// random choice. Edits here change only the lines of the entry they add or remove:
// every other line, comment and entry of the file stays as it was, byte for byte
// (a last line without its line feed gets one). Pure text, no files.
#pragma once

#include <string>
#include <string_view>

namespace vortex {

enum class ListChange { kAdded, kAlreadyListed, kRemoved, kNotListed };

struct EditedResources {
  std::string text;
  ListChange change = ListChange::kNotListed;
  int entries = 0;  // entries of the list afterwards
};

// The "programs" resource of an app-defaults file (key "*programs"), as the lines a
// ~/.xscreensaver holds it under the key "programs"; "" when the file has none.
std::string ProgramsResourceOf(std::string_view appDefaults);

// Adds `command` at the end of the programs list of `resources` unless an entry runs
// a program of the same name (whatever its folder, options or whether it is left
// out). Resources without the list get `defaultList` (ProgramsResourceOf the
// app-defaults) with the command added, at their end.
EditedResources AddProgram(std::string_view resources, std::string_view command,
                           std::string_view defaultList);

// Takes every entry that runs `program` out of the list. A "selected:" index past a
// removed entry moves down with the entries, so the same program stays selected.
EditedResources RemoveProgram(std::string_view resources, std::string_view program);

}  // namespace vortex
