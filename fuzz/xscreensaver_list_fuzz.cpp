// The ~/.xscreensaver editor on files of any content, against its own reader of the
// file (the one xscreensaver has): an add is taken back byte for byte by a remove,
// a second add changes nothing, an added entry can always be removed, and an add
// changes only the bytes of its entry. A file it refuses is given back untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "startup/xscreensaver_programs.h"
#include "startup/xscreensaver_resources.h"

namespace {

using vortex::EditedResources;
using vortex::ListChange;

constexpr std::string_view kCommand = "vortex --root";
constexpr std::string_view kDefaultList =
    "programs:\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\n";

void Check(bool holds) {
  if (!holds) std::abort();
}

// Vortex's own entries as the daemon reads the file: how many, how many enabled.
struct VortexEntries {
  int all = 0, enabled = 0;
  bool last = false;  // the list ends with an enabled one
};

VortexEntries Count(std::string_view text) {
  const auto resources = vortex::ReadResources(text);
  VortexEntries count;
  const vortex::Resource* programs = vortex::LastResource(resources, "programs");
  if (!programs) return count;
  for (const vortex::ProgramEntry& entry : vortex::ProgramEntries(*programs)) {
    count.last = false;
    if (!vortex::IsVortexEntry(entry.command, entry.named, entry.visual)) continue;
    ++count.all;
    if (entry.enabled) ++count.enabled;
    count.last = entry.enabled;
  }
  return count;
}

bool HasKey(std::string_view text, std::string_view key) {
  return vortex::LastResource(vortex::ReadResources(text), key) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string before(reinterpret_cast<const char*>(data), size);
  const EditedResources added = vortex::AddProgram(before, kCommand, kDefaultList);
  const bool changed = added.change == ListChange::kAdded || added.change == ListChange::kEnabled;
  if (!changed) Check(added.text == before);

  // Idempotent.
  const EditedResources again = vortex::AddProgram(added.text, kCommand, kDefaultList);
  if (added.change != ListChange::kRefused) {
    Check(again.change == ListChange::kAlreadyListed);
    Check(again.text == added.text);
  }

  if (added.change == ListChange::kAdded) {
    Check(Count(before).all == 0);
    Check(Count(added.text).last);
    // Only the entry's bytes are new (with a "selected:" index its digits change too).
    if (!HasKey(before, "selected")) {
      size_t prefix = 0;
      while (prefix < before.size() && before[prefix] == added.text[prefix]) ++prefix;
      const size_t inserted = added.text.size() - before.size();
      Check(added.text.size() >= before.size());
      Check(added.text.compare(prefix + inserted, std::string::npos, before, prefix) == 0);
    }
    // Taken back byte for byte.
    const EditedResources removed = vortex::RemoveProgram(added.text, kCommand, kDefaultList);
    Check(removed.change == ListChange::kRemoved);
    Check(removed.text == before);
  }
  if (changed) {
    // What was added can always be removed (above); an entry of the file's own that
    // was enabled may sit where taking it out would change how the daemon reads the
    // one before (a name whose quote is never closed ends with the list's end).
    const EditedResources removed = vortex::RemoveProgram(added.text, kCommand, kDefaultList);
    Check(removed.change == ListChange::kRemoved || added.change == ListChange::kEnabled);
    if (removed.change == ListChange::kRemoved)
      Check(Count(removed.text).all == 0);
    else
      Check(removed.text == added.text);
  }

  // A remove of any file leaves no entry of vortex's own, or the file as it was.
  const EditedResources removed = vortex::RemoveProgram(before, kCommand, kDefaultList);
  if (removed.change == ListChange::kRemoved)
    Check(Count(removed.text).all == 0);
  else
    Check(removed.text == before);
  return 0;
}
