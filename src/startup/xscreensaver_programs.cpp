#include "startup/xscreensaver_programs.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "startup/xscreensaver_resources.h"

namespace vortex {
namespace {

bool StrippedBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SpacesAndTabs(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A file whose first line ends with CR LF is written that way throughout.
bool UsesCrlf(std::string_view text) {
  const size_t feed = text.find('\n');
  return feed != std::string_view::npos && feed > 0 && text[feed - 1] == '\r';
}

// Bytes taken out of the text and bytes put in, at one place.
struct Splice {
  size_t at = 0, erase = 0;
  std::string insert;
};

std::string Applied(std::string_view text, std::vector<Splice> splices) {
  std::sort(splices.begin(), splices.end(),
            [](const Splice& a, const Splice& b) { return a.at > b.at; });
  std::string edited(text);
  for (const Splice& splice : splices) edited.replace(splice.at, splice.erase, splice.insert);
  return edited;
}

// What the daemon takes from a file: every resource, the list and the selected index.
struct Reading {
  using Entry = std::tuple<bool, std::string, bool, std::string, std::string>;
  std::vector<std::pair<std::string, std::string>> others;
  bool listed = false;
  std::vector<Entry> list;
  std::optional<std::string> selected;
  bool operator==(const Reading&) const = default;
};

Reading::Entry KeyOf(const ProgramEntry& entry) {
  return {entry.enabled, entry.visual, entry.named, entry.name, entry.command};
}

Reading Read(std::string_view text) {
  const std::vector<Resource> resources = ReadResources(text);
  const Resource* programs = LastResource(resources, "programs");
  const Resource* selected = LastResource(resources, "selected");
  Reading reading;
  for (const Resource& resource : resources)
    if (&resource != programs && &resource != selected)
      reading.others.emplace_back(resource.key, resource.value);
  if (programs) {
    reading.listed = true;
    for (const ProgramEntry& entry : ProgramEntries(*programs))
      reading.list.push_back(KeyOf(entry));
  }
  if (selected) reading.selected = selected->value;
  return reading;
}

// The "selected:" index, when it is a plain number written as one run of bytes, so
// that a new number can take its place.
struct SelectedIndex {
  long value = 0;
  size_t at = 0, size = 0;
};

std::optional<SelectedIndex> SelectedOf(const std::vector<Resource>& resources) {
  const Resource* selected = LastResource(resources, "selected");
  if (!selected || selected->value.empty() || selected->value.size() > 9) return std::nullopt;
  const std::string& value = selected->value;
  const size_t digits = value[0] == '-' ? 1 : 0;
  if (digits == value.size() || value.find_first_not_of("0123456789", digits) != std::string::npos)
    return std::nullopt;
  const long number = std::stol(value);
  if (std::to_string(number) != value) return std::nullopt;
  for (size_t i = 0; i < value.size(); ++i) {
    const SourceSpan& span = selected->spans[i];
    if (span.to != span.from + 1 || span.from != selected->spans[0].from + i) return std::nullopt;
  }
  return SelectedIndex{number, selected->spans[0].from, value.size()};
}

std::string EntryText(const Resource& programs, const ProgramEntry& entry) {
  return programs.value.substr(entry.first, entry.last + 1 - entry.first);
}

// An entry line as xscreensaver-settings writes them: the command at column 32, the
// "\n" at column 75, and the "\" that goes on to the next line.
std::string EntryLine(std::string_view command) {
  std::string line = "\t\t\t\t" + std::string(command);
  int column = 32 + static_cast<int>(command.size());
  while ((column / 8 + 1) * 8 <= 72) {
    line += '\t';
    column = (column / 8 + 1) * 8;
  }
  for (; column < 75; ++column) line += ' ';
  return line + " \\n\\\n";
}

// The ways to put `command` at the end of the list, the most usual first: on a line
// of its own before the blank line that ends a list as xscreensaver-settings writes
// it; on a line of its own after the last entry; on the last entry's line (a file
// of CR LF lines cannot go on over a line: its "\" stands before the CR).
std::vector<Splice> AddingWays(std::string_view text, const Resource& programs,
                               std::string_view command) {
  const bool empty = programs.value.empty();
  const size_t anchor = empty ? programs.valueStart : programs.spans.back().to;
  size_t contentEnd = programs.end;
  if (contentEnd > programs.begin && text[contentEnd - 1] == '\n') --contentEnd;
  if (contentEnd > programs.begin && text[contentEnd - 1] == '\r') --contentEnd;
  const size_t feed = contentEnd > 0 ? text.rfind('\n', contentEnd - 1) : std::string_view::npos;
  const size_t lastLine = feed == std::string_view::npos ? 0 : feed + 1;

  std::vector<Splice> ways;
  if (lastLine > programs.begin && lastLine >= anchor &&
      SpacesAndTabs(text.substr(lastLine, contentEnd - lastLine)))
    ways.push_back({lastLine, 0, EntryLine(command)});
  const std::string entry(command);
  if (!UsesCrlf(text))
    ways.push_back({anchor, 0, (empty ? "\t\\\n\t\t\t\t" : " \\n\\\n\t\t\t\t") + entry});
  ways.push_back({anchor, 0, (empty ? " " : " \\n ") + entry});
  return ways;
}

// The ways to take entry `index` out, the most usual first: its own lines in the
// middle of a list; from the end of the entry before (or the key) to its end; from
// its start to the next entry; its own lines at the end of the list.
std::vector<Splice> RemovingWays(std::string_view text, const Resource& programs,
                                 const std::vector<ProgramEntry>& entries, size_t index) {
  const ProgramEntry& entry = entries[index];
  const size_t from = programs.spans[entry.first].from;
  const size_t to = programs.spans[entry.last].to;
  const size_t feedBefore = from > 0 ? text.rfind('\n', from - 1) : std::string_view::npos;
  const size_t lineStart = feedBefore == std::string_view::npos ? 0 : feedBefore + 1;
  const bool ownLine =
      lineStart >= programs.begin && SpacesAndTabs(text.substr(lineStart, from - lineStart));
  const size_t feedAfter = text.find('\n', to);

  std::vector<Splice> ways;
  // A middle line of the list ends its entry with "\n\" (blanks around the "\n").
  const auto endsMiddleLine = [&] {
    if (feedAfter == std::string_view::npos) return false;
    std::string_view rest = text.substr(to, feedAfter - to);
    if (!rest.ends_with('\\')) return false;
    rest.remove_suffix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    return rest == "\\n";
  };
  if (ownLine && endsMiddleLine()) ways.push_back({lineStart, feedAfter + 1 - lineStart, ""});
  size_t before = programs.valueStart;
  for (size_t i = entry.first; i-- > 0;) {
    if (!StrippedBlank(programs.value[i])) {
      before = programs.spans[i].to;
      break;
    }
  }
  ways.push_back({before, to - before, ""});
  for (size_t i = entry.last + 1; i < programs.value.size(); ++i) {
    if (!StrippedBlank(programs.value[i])) {
      ways.push_back({from, programs.spans[i].from - from, ""});
      break;
    }
  }
  if (ownLine) {
    const size_t lineEnd = feedAfter == std::string_view::npos ? text.size() : feedAfter + 1;
    ways.push_back({lineStart, lineEnd - lineStart, ""});
  }
  return ways;
}

EditedResources Outcome(std::string_view text, ListChange change, size_t entries = 0) {
  EditedResources outcome;
  outcome.text = std::string(text);
  outcome.change = change;
  outcome.entries = static_cast<int>(entries);
  return outcome;
}

EditedResources Refused(std::string_view text, std::string why) {
  EditedResources refused = Outcome(text, ListChange::kRefused);
  refused.refusal = std::move(why);
  return refused;
}

constexpr const char* kCannotEdit = "its list of programs is written in a way that vortex cannot ";

// The app-defaults list as it goes into a file of CR LF lines: one line.
std::string ListForFile(std::string_view defaultList, bool crlf) {
  if (!crlf) return std::string(defaultList);
  const std::vector<Resource> resources = ReadResources(defaultList);
  const Resource* programs = LastResource(resources, "programs");
  std::string line = "programs:";
  if (programs) {
    const char* separator = " ";
    for (const ProgramEntry& entry : ProgramEntries(*programs)) {
      line += separator;
      separator = " \\n ";
      for (const char c : EntryText(*programs, entry))
        line += c == '\\' ? "\\\\" : c == '\r' ? "\\r" : std::string(1, c);
    }
  }
  return line + "\r\n";
}

// What AddProgram puts at the end of a file without a list, before the entry.
std::string WithDefaultList(std::string_view resources, std::string_view defaultList) {
  const bool crlf = UsesCrlf(resources);
  const std::string separator = resources.empty() ? "" : crlf ? "\r\n" : "\n";
  return std::string(resources) + separator +
         ListForFile(defaultList.empty() ? "programs:\n" : defaultList, crlf);
}

EditedResources AddListAndProgram(std::string_view resources, std::string_view command,
                                  std::string_view defaultList) {
  const std::string withList = WithDefaultList(resources, defaultList);
  Reading expected = Read(resources);
  const Reading list = Read(defaultList);
  expected.listed = true;
  expected.list = list.list;
  if (Read(withList) != expected)
    return Refused(resources, "xscreensaver's list cannot be added to it safely");
  EditedResources added = AddProgram(withList, command, defaultList);
  if (added.change != ListChange::kAdded) {
    added.text = std::string(resources);
    added.change =
        added.change == ListChange::kRefused ? ListChange::kRefused : ListChange::kAlreadyListed;
  }
  return added;
}

// The list that AddProgram added to a file without one, taken out again when it is
// still exactly as it was added (in the line ends that file had).
std::string WithoutAddedList(const std::string& resources, std::string_view defaultList) {
  if (defaultList.empty()) return resources;
  const std::vector<Resource> read = ReadResources(resources);
  const Resource* programs = LastResource(read, "programs");
  if (!programs) return resources;
  Reading expected = Read(resources);
  expected.listed = false;
  expected.list.clear();
  for (const bool crlf : {false, true}) {
    const std::string list = ListForFile(defaultList, crlf);
    if (!resources.ends_with(list)) continue;
    std::string before = resources.substr(0, resources.size() - list.size());
    const std::string separator = crlf ? "\r\n" : "\n";
    if (!before.empty()) {
      if (!before.ends_with(separator)) continue;
      before.resize(before.size() - separator.size());
    }
    if (UsesCrlf(before) == crlf && WithDefaultList(before, defaultList) == resources &&
        Read(before) == expected)
      return before;
  }
  return resources;
}

}  // namespace

std::string ProgramsResourceOf(std::string_view appDefaults) {
  const std::vector<Resource> resources = ReadResources(appDefaults);
  for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
    std::string_view key = it->key;
    const size_t last = key.find_last_of(".*");
    if (last != std::string_view::npos) key.remove_prefix(last + 1);
    if (key != "programs") continue;
    std::string resource =
        "programs:" + std::string(appDefaults.substr(it->valueStart, it->end - it->valueStart));
    if (!resource.ends_with('\n')) resource += '\n';
    return resource;
  }
  return "";
}

bool IsVortexEntry(std::string_view command, bool named, std::string_view visual) {
  if (named || !visual.empty() || command.find_first_of("'\"`\\") != std::string_view::npos)
    return false;
  std::vector<std::string_view> words;
  for (size_t at = 0; at < command.size();) {
    const size_t end = std::min(command.find(' ', at), command.size());
    words.push_back(command.substr(at, end - at));
    at = end + 1;
  }
  if (words.size() < 2 || words[0] != "vortex" || (words[1] != "--root" && words[1] != "-root"))
    return false;
  if (words.size() % 2 != 0) return false;
  for (size_t i = 2; i < words.size(); i += 2) {
    const std::string_view option = words[i].starts_with("--") ? words[i].substr(1) : words[i];
    if (option != "-speed" && option != "-resolution" && option != "-faders") return false;
    if (words[i + 1].empty() || words[i + 1][0] == '-') return false;
  }
  return true;
}

EditedResources AddProgram(std::string_view resources, std::string_view command,
                           std::string_view defaultList) {
  if (resources.find('\0') != std::string_view::npos)
    return Refused(resources, "it holds a NUL byte, which xscreensaver's reader stops at");
  const std::vector<Resource> read = ReadResources(resources);
  const Resource* programs = LastResource(read, "programs");
  if (!programs) return AddListAndProgram(resources, command, defaultList);
  const std::vector<ProgramEntry> entries = ProgramEntries(*programs);

  EditedResources result = Outcome(resources, ListChange::kAlreadyListed, entries.size());
  std::optional<size_t> disabled;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ProgramEntry& entry = entries[i];
    if (IsVortexEntry(entry.command, entry.named, entry.visual)) {
      if (entry.enabled) return result;
      if (!disabled) disabled = i;
    } else if (ProgramName(entry) == "vortex") {
      result.kept.push_back(EntryText(*programs, entry));
    }
  }
  Reading expected = Read(resources);
  if (disabled) {
    const SourceSpan dash = programs->spans[entries[*disabled].first];
    std::get<0>(expected.list[*disabled]) = true;
    const std::string enabled = Applied(resources, {{dash.from, dash.to - dash.from, ""}});
    if (dash.to != dash.from + 1 || Read(enabled) != expected)
      return Refused(resources, std::string(kCannotEdit) + "enable its entry safely");
    result.text = enabled;
    result.change = ListChange::kEnabled;
    return result;
  }
  if (!result.kept.empty()) return result;

  expected.list.emplace_back(true, "", false, "", std::string(command));
  std::vector<Splice> selectedChange;
  if (const auto selected = SelectedOf(read)) {
    // An index past the file's list chooses among xscreensaver's own programs that
    // follow it; the new entry comes before those.
    if (selected->value >= static_cast<long>(entries.size())) {
      selectedChange.push_back({selected->at, selected->size, std::to_string(selected->value + 1)});
      expected.selected = selectedChange.back().insert;
    }
  }
  for (const Splice& way : AddingWays(resources, *programs, command)) {
    std::vector<Splice> splices = selectedChange;
    splices.push_back(way);
    std::string added = Applied(resources, splices);
    if (Read(added) == expected) {
      result.text = std::move(added);
      result.change = ListChange::kAdded;
      result.entries = static_cast<int>(entries.size()) + 1;
      return result;
    }
  }
  return Refused(resources, std::string(kCannotEdit) + "extend safely");
}

EditedResources RemoveProgram(std::string_view resources, std::string_view command,
                              std::string_view defaultList) {
  if (resources.find('\0') != std::string_view::npos)
    return Refused(resources, "it holds a NUL byte, which xscreensaver's reader stops at");
  const std::vector<Resource> read = ReadResources(resources);
  const Resource* programs = LastResource(read, "programs");
  if (!programs) return Outcome(resources, ListChange::kNotListed);
  const std::vector<ProgramEntry> entries = ProgramEntries(*programs);
  EditedResources result = Outcome(resources, ListChange::kNotListed, entries.size());
  std::vector<size_t> removed;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (IsVortexEntry(entries[i].command, entries[i].named, entries[i].visual))
      removed.push_back(i);
    else if (ProgramName(entries[i]) == "vortex")
      result.kept.push_back(EntryText(*programs, entries[i]));
  }
  if (removed.empty()) return result;

  // "selected:" counts entries from 0: past a removed entry it moves down with them. A
  // selected vortex passes the choice to the program now in its place, or the list's
  // last: -1 (none) would have the daemon pick among its own programs too, ones the
  // list does not show.
  std::optional<long> selection;
  if (const auto selected = SelectedOf(read)) {
    long index = selected->value;
    for (const size_t gone : removed) {
      if (static_cast<long>(gone) == selected->value) result.selectedRemoved = true;
      if (static_cast<long>(gone) < selected->value) --index;
    }
    const long left = static_cast<long>(entries.size() - removed.size());
    if (result.selectedRemoved) index = std::min(index, left - 1);
    if (result.selectedRemoved && index >= 0) {
      long kept = 0;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (std::find(removed.begin(), removed.end(), i) != removed.end()) continue;
        if (kept++ == index) result.nowSelected = EntryText(*programs, entries[i]);
      }
    }
    if (index != selected->value) selection = index;
  }

  // One entry at a time from the end, each edit read back; then the selection.
  Reading expected = Read(resources);
  const auto removeFrom = [&](std::string text, size_t done) -> std::optional<std::string> {
    Reading now = expected;
    for (size_t k = 0; k <= done; ++k)
      now.list.erase(now.list.begin() + static_cast<long>(removed[removed.size() - 1 - k]));
    for (size_t k = done + 1; k < removed.size(); ++k) {
      const size_t index = removed[removed.size() - 1 - k];
      const std::vector<Resource> current = ReadResources(text);
      const Resource* list = LastResource(current, "programs");
      now.list.erase(now.list.begin() + static_cast<long>(index));
      bool taken = false;
      for (const Splice& way : RemovingWays(text, *list, ProgramEntries(*list), index)) {
        std::string edited = Applied(text, {way});
        if (Read(edited) == now) {
          text = std::move(edited);
          taken = true;
          break;
        }
      }
      if (!taken) return std::nullopt;
    }
    if (selection) {
      const auto selected = SelectedOf(ReadResources(text));
      if (!selected) return std::nullopt;
      now.selected = std::to_string(*selection);
      std::string edited = Applied(text, {{selected->at, selected->size, *now.selected}});
      if (Read(edited) != now) return std::nullopt;
      text = std::move(edited);
    }
    return WithoutAddedList(text, defaultList);
  };

  // The last entry has several ways out: the one that AddProgram turns back into this
  // file is taken, so that a remove undoes an add byte for byte.
  Reading withoutLast = expected;
  withoutLast.list.erase(withoutLast.list.begin() + static_cast<long>(removed.back()));
  std::optional<std::string> chosen;
  for (const Splice& way : RemovingWays(resources, *programs, entries, removed.back())) {
    const std::string edited = Applied(resources, {way});
    if (Read(edited) != withoutLast) continue;
    const std::optional<std::string> finished = removeFrom(edited, 0);
    if (!finished) continue;
    const bool undoesAdd =
        removed.size() == 1 && AddProgram(*finished, command, defaultList).text == resources;
    if (!chosen || undoesAdd) chosen = finished;
    if (undoesAdd) break;
  }
  if (!chosen) return Refused(resources, std::string(kCannotEdit) + "take its entry out safely");
  result.text = *chosen;
  result.change = ListChange::kRemoved;
  result.entries = static_cast<int>(entries.size() - removed.size());
  return result;
}

}  // namespace vortex
