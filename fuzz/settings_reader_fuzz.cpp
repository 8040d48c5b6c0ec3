// The settings reader on real files of any content: it never crashes, never reads
// more than it needs, and numbers it reads write back and read again unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_file.h"

namespace {

// A private folder for the file, removed when the fuzzer ends its run.
std::filesystem::path gFolder;

const std::filesystem::path& FuzzFile() {
  static const std::filesystem::path file = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "vortex-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    gFolder = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(gFolder, ignored);
    });
    return gFolder / "VortexS.txt";
  }();
  return file;
}

void Write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

bool NumberOrEmpty(const vortex::Variant& value) { return !value.IsText(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& file = FuzzFile();
  Write(file, data, size);
  vortex::SettingsFields fields;
  try {
    fields = vortex::ReadSettingsFields(file);
  } catch (const vortex::VortexError&) {
    return 0;  // unreadable: the recovery's business, tested elsewhere
  }
  // What the dialog writes (numbers and empty fields) must read back as it was.
  if (NumberOrEmpty(fields[0]) && NumberOrEmpty(fields[3]) && NumberOrEmpty(fields[4])) {
    vortex::WriteSettings(file, fields[0], fields[3], fields[4]);
    const vortex::SettingsFields again = vortex::ReadSettingsFields(file);
    const vortex::SettingsFields expected = {fields[0], {}, {}, fields[3], fields[4]};
    if (again != expected) {
      std::fprintf(stderr, "written fields read back differently\n");
      std::abort();
    }
  }
  return 0;
}
