// A fresh folder for a test's files, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace vortex {

// A folder named after the running gtest suite and test. Leftovers from an earlier run of the same
// test are removed before it is created.
class TempFolder {
 public:
  TempFolder() {
    // Must be built while a test runs: outside a test, current_test_info() is null.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("vortex-test-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // Owner permissions are added back first, so a test that changed the folder's own mode does
    // not block removal. Errors are ignored so that the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A missing or unreadable file reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& file, const std::string& contents) {
  // Binary mode keeps CRLF bytes exactly as given, and a failure to open is silent.
  std::ofstream(file, std::ios::binary) << contents;
}

}  // namespace vortex
