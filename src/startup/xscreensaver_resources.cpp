#include "startup/xscreensaver_resources.h"

#include <algorithm>
#include <cctype>

namespace vortex {
namespace {

// What xscreensaver strips from the ends of a line and of a value.
bool StrippedBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// isspace in the C locale, which the entry parser uses.
bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The bytes fgets has put into the buffer so far, each with where it came from.
class LineBuffer {
 public:
  explicit LineBuffer(std::string_view text) : text_(text) {}

  // fgets(buffer + size(), room): at most room - 1 bytes, through the first line
  // feed; false at the end of the file. C's strlen then ends the string at a NUL.
  bool Get(size_t room) {
    if (at_ >= text_.size()) return false;
    for (size_t count = 0; at_ < text_.size() && count + 1 < room; ++count) {
      const char c = text_[at_];
      bytes_ += c;
      origin_.push_back(at_++);
      if (c == '\n') break;
    }
    const size_t nul = bytes_.find('\0');
    if (nul != std::string::npos) Truncate(nul);
    return true;
  }
  void Truncate(size_t size) {
    bytes_.resize(size);
    origin_.resize(size);
  }
  void Clear() { Truncate(0); }
  size_t At() const { return at_; }
  const std::string& Bytes() const { return bytes_; }
  size_t Origin(size_t i) const { return origin_[i]; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::string bytes_;
  std::vector<size_t> origin_;
};

// The escapes of a line read: "\n", "\r", "\t", and "\" before any other character
// keeps that character; a "\" that ends the string ends it there.
void Unescape(const LineBuffer& buffer, std::string& line, std::vector<SourceSpan>& spans) {
  const std::string& bytes = buffer.Bytes();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\\') {
      line += bytes[i];
      spans.push_back({buffer.Origin(i), buffer.Origin(i) + 1});
      continue;
    }
    if (i + 1 == bytes.size()) break;
    const char next = bytes[i + 1];
    line += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    spans.push_back({buffer.Origin(i), buffer.Origin(i + 1) + 1});
    ++i;
  }
}

// xscreensaver's format_command: blanks squeezed to one space until the first quote,
// backquote or backslash, the end stripped, and an old " -root" at the end read as
// " --root".
std::string FormatCommand(std::string_view command) {
  std::string formatted;
  for (size_t i = 0; i < command.size();) {
    const char c = command[i];
    if (c == '\'' || c == '"' || c == '`' || c == '\\') {
      formatted += command.substr(i);
      break;
    }
    if (c == ' ' || c == '\t') {
      while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
      formatted += ' ';
      continue;
    }
    formatted += c;
    ++i;
  }
  while (!formatted.empty() && Space(formatted.back())) formatted.pop_back();
  constexpr std::string_view kOldRoot = " -root";
  if (formatted.size() > 7 && formatted.ends_with(kOldRoot))
    formatted.replace(formatted.size() - kOldRoot.size(), kOldRoot.size(), " --root");
  return formatted;
}

// xscreensaver's parse_screenhack on the characters [begin, end) of the value.
ProgramEntry ParseEntry(const std::string& value, size_t begin, size_t end) {
  ProgramEntry entry;
  size_t at = begin;
  const auto skipSpace = [&] {
    while (at < end && Space(value[at])) ++at;
  };
  skipSpace();
  if (at < end && value[at] == '-') {
    entry.enabled = false;
    ++at;
    skipSpace();
  }
  const size_t word = at;
  while (at < end && value[at] != ':' && value[at] != '"' && !Space(value[at])) ++at;
  if (at < end && value[at] == ':') {
    entry.visual = value.substr(word, at - word);
    ++at;
    skipSpace();
  } else {
    at = word;
  }
  if (at < end && value[at] == '"') {
    const size_t name = ++at;
    while (at < end && value[at] != '"') ++at;
    entry.name = value.substr(name, at - name);
    entry.named = true;
    if (at < end) ++at;
    skipSpace();
  }
  entry.command = FormatCommand(std::string_view(value).substr(at, end - at));
  entry.first = begin;
  while (entry.first < end && Space(value[entry.first])) ++entry.first;
  entry.last = end - 1;
  while (entry.last > entry.first && Space(value[entry.last])) --entry.last;
  if (entry.first == end) entry.first = begin;
  return entry;
}

}  // namespace

std::vector<Resource> ReadResources(std::string_view text) {
  std::vector<Resource> resources;
  LineBuffer buffer(text);
  size_t size = 1024;  // the reader's buffer, never shrunk
  for (;;) {
    const size_t begin = buffer.At();
    buffer.Clear();
    if (!buffer.Get(size - 1)) break;
    size_t length = buffer.Bytes().size();
    // A whole line that did not fit, or one whose buffer ends with a backslash.
    while (length > 2 &&
           (buffer.Bytes()[length - 1] != '\n' || buffer.Bytes()[length - 2] == '\\')) {
      if (buffer.Bytes()[length - 2] == '\\') {
        length -= 2;
        buffer.Truncate(length);
      }
      size += 1024;
      if (!buffer.Get(size - length - 1)) break;
      length = buffer.Bytes().size();
    }

    std::string line;
    std::vector<SourceSpan> spans;
    Unescape(buffer, line, spans);
    size_t start = 0, end = line.size();
    while (start < end && StrippedBlank(line[start])) ++start;
    while (end > start && StrippedBlank(line[end - 1])) --end;
    if (start == end || line[start] == '#' || line[start] == '!' || line[start] == ';') continue;
    const size_t colon = line.find(':', start);
    if (colon == std::string::npos || colon >= end) continue;  // xscreensaver skips it
    size_t valueBegin = colon + 1;
    while (valueBegin < end && StrippedBlank(line[valueBegin])) ++valueBegin;

    Resource resource;
    resource.key = line.substr(start, colon - start);
    resource.value = line.substr(valueBegin, end - valueBegin);
    resource.spans.assign(spans.begin() + static_cast<long>(valueBegin),
                          spans.begin() + static_cast<long>(end));
    resource.valueStart = spans[colon].to;
    resource.begin = begin;
    resource.end = buffer.At();
    resources.push_back(std::move(resource));
  }
  return resources;
}

namespace {

// strcasecmp in the C locale, as xscreensaver matches its keys.
bool SameLetters(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const Resource* LastResource(const std::vector<Resource>& resources, std::string_view key) {
  for (auto it = resources.rbegin(); it != resources.rend(); ++it)
    if (SameLetters(it->key, key)) return &*it;
  return nullptr;
}

std::vector<ProgramEntry> ProgramEntries(const Resource& programs) {
  std::vector<ProgramEntry> entries;
  const std::string& value = programs.value;
  size_t start = 0;
  while (start < value.size()) {
    while (start < value.size() &&
           (value[start] == ' ' || value[start] == '\t' || value[start] == '\n'))
      ++start;
    const size_t end = std::min(value.find('\n', start), value.size());
    entries.push_back(ParseEntry(value, start, end));
    start = end + 1;
  }
  return entries;
}

std::string ProgramName(const ProgramEntry& entry) {
  std::string word = entry.command.substr(0, entry.command.find_first_of(" \t\n\r\v\f"));
  const size_t slash = word.rfind('/');
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

}  // namespace vortex
