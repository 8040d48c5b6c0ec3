#include "startup/xscreensaver_programs.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace vortex {
namespace {

using Lines = std::vector<std::string>;  // each without its line feed

Lines SplitLines(std::string_view text) {
  Lines lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void TrimEnd(std::string& line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.pop_back();
}

// An odd number of backslashes at the end continues the line ("\\" is a backslash).
bool Continues(std::string_view line) {
  line = Trimmed(line);
  size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Where the value starts on a line that begins the resource `name` ("programs:",
// "*programs:", "XScreenSaver.programs:"), in any case.
std::optional<size_t> ValueStart(std::string_view line, std::string_view name) {
  const std::string_view trimmed = Trimmed(line);
  if (trimmed.empty() || trimmed.front() == '!' || trimmed.front() == '#') return std::nullopt;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view key = Trimmed(line.substr(0, colon));
  const size_t last = key.find_last_of(".*");
  if (last != std::string_view::npos) key.remove_prefix(last + 1);
  if (!SameLetters(key, name)) return std::nullopt;
  return colon + 1;
}

// The physical lines [first, last] of the programs resource.
struct ListLines {
  size_t first = 0, last = 0;
  size_t valueStart = 0;  // in the first line
};

std::optional<ListLines> FindList(const Lines& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (const auto start = ValueStart(lines[i], "programs")) {
      ListLines list{i, i, *start};
      while (list.last + 1 < lines.size() && Continues(lines[list.last])) ++list.last;
      return list;
    }
    while (i + 1 < lines.size() && Continues(lines[i])) ++i;  // the rest of another resource
  }
  return std::nullopt;
}

// The text of line `i` of the list that belongs to its entries.
std::string_view Content(const Lines& lines, const ListLines& list, size_t i) {
  std::string_view line = lines[i];
  if (i == list.first) line.remove_prefix(list.valueStart);
  line = Trimmed(line);
  if (Continues(line)) line.remove_suffix(1);
  return Trimmed(line);
}

bool EndsEntry(std::string_view content) {
  return content.size() >= 2 && content.substr(content.size() - 2) == "\\n";
}

struct Entry {
  size_t first = 0, last = 0;  // physical lines
  std::string text;
};

std::vector<Entry> Entries(const Lines& lines, const ListLines& list) {
  std::vector<Entry> entries;
  bool open = false;
  for (size_t i = list.first; i <= list.last; ++i) {
    const std::string_view content = Content(lines, list, i);
    if (!open && content.empty()) continue;  // a blank line between entries
    if (!open) entries.push_back({i, i, ""});
    entries.back().last = i;
    entries.back().text += std::string(content) + ' ';
    open = !EndsEntry(content);
  }
  return entries;
}

// The program an entry runs: its command's first word without the folder.
std::string ProgramOf(std::string_view entry) {
  entry = Trimmed(entry);
  if (!entry.empty() && entry.front() == '-') entry = Trimmed(entry.substr(1));
  const size_t word = entry.find_first_of(" \t\"");
  if (word != std::string_view::npos && word > 0 && entry[word - 1] == ':')
    entry = Trimmed(entry.substr(word));  // the visual
  if (!entry.empty() && entry.front() == '"') {
    const size_t close = entry.find('"', 1);
    entry = close == std::string_view::npos ? std::string_view() : Trimmed(entry.substr(close + 1));
  }
  entry = entry.substr(0, entry.find_first_of(" \t"));
  const size_t slash = entry.rfind('/');
  if (slash != std::string_view::npos) entry.remove_prefix(slash + 1);
  return std::string(entry);
}

// An entry line as xscreensaver writes them: the command at column 32, the "\n" at 75.
std::string EntryLine(std::string_view command, bool continues) {
  std::string line = "\t\t\t\t" + std::string(command);
  int column = 32 + static_cast<int>(command.size());
  while ((column / 8 + 1) * 8 <= 72) {
    line += '\t';
    column = (column / 8 + 1) * 8;
  }
  for (; column < 75; ++column) line += ' ';
  return line + " \\n" + (continues ? "\\" : "");
}

int CountEntries(std::string_view resources) {
  const Lines lines = SplitLines(resources);
  const auto list = FindList(lines);
  return list ? static_cast<int>(Entries(lines, *list).size()) : 0;
}

// Appends `command` as the last entry of the list at `list`.
void AppendEntry(Lines& lines, const ListLines& list, std::string_view command) {
  std::string& last = lines[list.last];
  const std::string_view content = Content(lines, list, list.last);
  if (content.empty() && list.last != list.first) {
    // xscreensaver ends its list with a blank line after the last "\n\": keep it last.
    lines.insert(lines.begin() + static_cast<long>(list.last), EntryLine(command, true));
    return;
  }
  TrimEnd(last);
  if (!content.empty() && !EndsEntry(content)) last += " \\n";
  last += content.empty() ? "\t\\" : "\\";
  lines.insert(lines.begin() + static_cast<long>(list.last) + 1, EntryLine(command, false));
}

}  // namespace

std::string ProgramsResourceOf(std::string_view appDefaults) {
  Lines lines = SplitLines(appDefaults);
  const auto list = FindList(lines);
  if (!list) return "";
  Lines resource(lines.begin() + static_cast<long>(list->first),
                 lines.begin() + static_cast<long>(list->last) + 1);
  resource.front() = "programs:" + resource.front().substr(list->valueStart);
  return JoinLines(resource);
}

EditedResources AddProgram(std::string_view resources, std::string_view command,
                           std::string_view defaultList) {
  Lines lines = SplitLines(resources);
  auto list = FindList(lines);
  if (list) {
    const std::string program = ProgramOf(command);
    for (const Entry& entry : Entries(lines, *list)) {
      if (ProgramOf(entry.text) == program) {
        const std::string text(resources);
        return {text, ListChange::kAlreadyListed, CountEntries(text)};
      }
    }
  } else {
    // The list xscreensaver would use, so that no other program goes missing.
    if (!lines.empty()) lines.emplace_back();
    const Lines added = SplitLines(defaultList.empty() ? "programs:" : defaultList);
    lines.insert(lines.end(), added.begin(), added.end());
    list = FindList(lines);
  }
  AppendEntry(lines, *list, command);
  std::string text = JoinLines(lines);
  const int entries = CountEntries(text);
  return {std::move(text), ListChange::kAdded, entries};
}

EditedResources RemoveProgram(std::string_view resources, std::string_view program) {
  Lines lines = SplitLines(resources);
  const auto list = FindList(lines);
  if (!list) return {std::string(resources), ListChange::kNotListed, 0};
  const std::vector<Entry> entries = Entries(lines, *list);
  std::vector<size_t> removed;  // indexes in the list
  for (size_t i = 0; i < entries.size(); ++i)
    if (ProgramOf(entries[i].text) == program) removed.push_back(i);
  if (removed.empty())
    return {std::string(resources), ListChange::kNotListed, static_cast<int>(entries.size())};

  // From the end, so that the line numbers of the entries before stay right.
  for (auto at = removed.rbegin(); at != removed.rend(); ++at) {
    const Entry& entry = entries[*at];
    const bool wasLast = !Continues(lines[entry.last]);
    size_t from = entry.first;
    if (from == list->first) {
      // The entry starts on the key's line: keep the key, drop the entry's text.
      std::string& key = lines[from];
      key = key.substr(0, list->valueStart) + (wasLast ? "" : "\t\\");
      ++from;
    }
    lines.erase(lines.begin() + static_cast<long>(from),
                lines.begin() + static_cast<long>(entry.last) + 1);
    if (wasLast && from > list->first) {
      // The line before is the list's end now: it no longer continues.
      std::string& end = lines[from - 1];
      TrimEnd(end);
      if (Continues(end)) end.pop_back();
      TrimEnd(end);
    }
  }

  // "selected:" counts entries from 0; those after a removed one move down.
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto start = ValueStart(lines[i], "selected");
    if (!start) continue;
    const std::string_view value = Trimmed(std::string_view(lines[i]).substr(*start));
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), digit)) break;
    size_t selected = std::stoul(std::string(value));
    const size_t before = selected;
    for (const size_t index : removed)
      if (index < before) --selected;
    if (selected != before) lines[i] = lines[i].substr(0, *start) + "\t" + std::to_string(selected);
    break;
  }
  std::string text = JoinLines(lines);
  const int left = CountEntries(text);
  return {std::move(text), ListChange::kRemoved, left};
}

}  // namespace vortex
