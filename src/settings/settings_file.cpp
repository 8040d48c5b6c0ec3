#include "settings/settings_file.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/home_folder.h"
#include "core/atomic_replace.h"
#include "settings/bounded_read.h"

namespace vortex {
namespace {

constexpr const char* kFileName = "VortexS.txt";
// The line is 20 bytes; five fields that do not fit in this much are no settings.
constexpr size_t kReadLimit = 4096;
// Notepad starts a file it saves as UTF-8 with this mark; it is no part of field 1.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads fields the way the file has always been read: a field ends at a comma or a
// line end, a line end does not stop the read, quoted text may hold commas, and a
// field that is a decimal number is a number. Nothing when fewer than five fields,
// or when `cut` (the text stops short of the file's end) and the fifth field runs
// into the cut, so it may go on past it.
std::optional<SettingsFields> ParseFields(std::string_view text, bool cut) {
  SettingsFields fields;
  size_t at = 0;
  for (size_t index = 0; index < fields.size(); ++index) {
    // Blank lines between fields are skipped; spaces before a field are not content.
    while (at < text.size() && (IsLineEnd(text[at]) || text[at] == ' ' || text[at] == '\t'))
      ++at;
    if (at >= text.size()) return std::nullopt;
    std::string field;
    bool quoted = text[at] == '"';
    if (quoted) {
      size_t close = text.find('"', at + 1);
      if (close == std::string_view::npos) close = text.size();
      field = std::string(text.substr(at + 1, close - at - 1));
      at = close + 1;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ',' && !IsLineEnd(text[end])) ++end;
    if (!quoted) {
      field = std::string(text.substr(at, end - at));
      while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    }
    if (quoted) {
      fields[index] = Variant(field);
    } else if (field.empty()) {
      fields[index] = Variant();
    } else if (auto number = ParseDecimal(field)) {
      fields[index] = Variant(*number);
    } else {
      fields[index] = Variant(field);
    }
    at = end;
    if (cut && at >= text.size()) return std::nullopt;
    if (at < text.size() && text[at] == ',') {
      ++at;
      // A comma just before a line end or the end of the file leaves the next field
      // empty rather than reading on into the next line.
      if (index + 1 < fields.size() && (at >= text.size() || IsLineEnd(text[at]))) {
        fields[++index] = Variant();
        while (at < text.size() && IsLineEnd(text[at])) ++at;
      }
    }
  }
  return fields;
}

std::string FieldText(const Variant& value) {
  if (value.IsText()) return '"' + value.Text() + '"';
  return value.Text();
}

std::string Line(const SettingsFields& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += FieldText(fields[i]);
  }
  return line + "\r\n";
}

// No place at all is never the current folder.
void WriteLine(const std::filesystem::path& file, const std::string& line) {
  if (file.empty()) throw FileWriteError(file, kNoSettingsPlace);
  ReplaceFileContents(file, line);
}

}  // namespace

const char* const kNoSettingsPlace =
    "there is no home folder to keep it in (HOME is unset or relative, and the password "
    "database has none)";

SettingsFields DefaultSettings() { return {Variant(6), Variant(1000), Variant(1000), Variant(1.24), Variant(5)}; }

SettingsFields ReadSettingsFields(const std::filesystem::path& file) {
  FileHead head;
  try {
    head = ReadFileHead(file, kReadLimit);
  } catch (const VortexError&) {
    throw;
  } catch (const std::exception& failure) {
    // Whatever goes wrong on the way in is one more unreadable file.
    throw VortexError("cannot read " + file.string() + ": " + failure.what());
  }
  std::string_view text = head.bytes;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  auto fields = ParseFields(text, !head.whole);
  if (!fields) throw VortexError(file.string() + " does not start with five fields");
  return *fields;
}

SettingsFields RecoverSettings(const std::filesystem::path& file) {
  try {
    WriteDefaultSettings(file);
    return ReadSettingsFields(file);
  } catch (const std::exception&) {
    return DefaultSettings();  // nowhere to keep them: run with them all the same
  }
}

bool ReadSettings(const std::filesystem::path& file, Variant& speed, Variant& spare2,
                  Variant& spare3, Variant& resolutionFactor, Variant& faders) {
  bool recovered = false;
  SettingsFields fields;
  try {
    fields = ReadSettingsFields(file);
  } catch (const std::exception&) {
    fields = RecoverSettings(file);
    recovered = true;
  }
  speed = fields[0];
  spare2 = fields[1];
  spare3 = fields[2];
  resolutionFactor = fields[3];
  faders = fields[4];
  return recovered;
}

void WriteDefaultSettings(const std::filesystem::path& file) {
  WriteLine(file, Line(DefaultSettings()));
}

void WriteSettings(const std::filesystem::path& file, const Variant& speed,
                   const Variant& resolutionFactor, const Variant& faders) {
  WriteLine(file, Line({speed, Variant(), Variant(), resolutionFactor, faders}));
}

std::filesystem::path DefaultSettingsFile() {
#ifdef _WIN32
  return "C:\\Windows\\VortexS.txt";
#else
  std::filesystem::path base = AbsolutePathFromEnvironment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    base = home / ".config";
  }
  return base / "vortex" / kFileName;
#endif
}

}  // namespace vortex
