// A ~/.xscreensaver read exactly as xscreensaver 6 reads it, so that what vortex
// edits is what the daemon runs. Its reader takes the file a line at a time with
// fgets into a buffer of 1 KiB that grows by 1 KiB: a line whose buffer ends with a
// backslash goes on in the next ("\" then the line feed are dropped; so are "\" and
// the next character where a long line fills the buffer); then "\n", "\r", "\t"
// become a line feed, return and tab, and "\" keeps the character after it. The
// line is stripped of blanks (space, tab, CR, LF) at both ends; "#", "!", ";" or
// nothing first make it a comment; the key is what comes before the first ":",
// matched without regard to case but not stripped at its end ("programs :" is no
// "programs"), the value what follows, stripped. The last line of a key wins.
//
// The "programs" value holds the display programs, one per line feed: blanks before
// an entry are skipped, an entry is [-][visual:] ["name"] command, and "-" leaves it
// out of the random choice. xscreensaver then adds the programs of its own list
// (app-defaults) that the file does not name, after the file's.
//
// Each character read keeps the bytes of the file it came from, so that an edit can
// change exactly the bytes of one entry. Pure text, no files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortex {

// The bytes [from, to) of the file one character read came from.
struct SourceSpan {
  size_t from = 0, to = 0;
};

// One key and value, as the reader hands them over.
struct Resource {
  std::string key;                // as written, not stripped at its end
  std::string value;              // escapes replaced, stripped
  std::vector<SourceSpan> spans;  // of each character of value
  size_t valueStart = 0;          // the byte just past the ":"
  size_t begin = 0, end = 0;      // the bytes of every line read for it
};

std::vector<Resource> ReadResources(std::string_view text);

// The last resource of that key (any case), as the reader keeps it.
const Resource* LastResource(const std::vector<Resource>& resources, std::string_view key);

// One entry of the programs list.
struct ProgramEntry {
  bool enabled = true;
  std::string visual, name;    // "" when not given
  bool named = false;          // a "name" was given, even an empty one
  std::string command;         // blanks squeezed to one space as xscreensaver shows it
  size_t first = 0, last = 0;  // its first and last character in the value (not blank)
};

std::vector<ProgramEntry> ProgramEntries(const Resource& programs);

// The program an entry runs: the first word of its command without its folder.
std::string ProgramName(const ProgramEntry& entry);

}  // namespace vortex
