// Code and locks are used only where other users cannot change them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/trusted_path.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

// Each case builds a numbered folder holding one file and sets their modes and owners.
// UntrustedReason must then return "" or a single-line reason that begins with the part it names.
TEST(TrustedPathTest, WhatOthersCouldChangeIsRefusedWithTheReason) {
  TempFolder folder;
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    mode_t folderMode, fileMode;
    uid_t folderOwner, fileOwner;  // -1: the running user
    const char* reason;            // "" when trusted; else the start of the reason
  } cases[] = {
      {"private", 0755, 0644, uid_t(-1), uid_t(-1), ""},
      {"a sticky shared folder", 01777, 0644, uid_t(-1), uid_t(-1), ""},
      {"a file anyone may write", 0755, 0666, uid_t(-1), uid_t(-1), "the module "},
      {"a file its group may write", 0755, 0664, uid_t(-1), uid_t(-1), "the module "},
      {"a folder anyone may write", 0777, 0644, uid_t(-1), uid_t(-1), "the folder "},
      {"a folder its group may write", 0775, 0644, uid_t(-1), uid_t(-1), "the folder "},
      {"another user's file", 0755, 0644, uid_t(-1), 65534, "the module "},
      {"another user's folder", 0755, 0644, 65534, uid_t(-1), "the folder "},
  };
  int number = 0;
  for (const auto& c : cases) {
    // Changing owners needs root, so the owner cases are skipped otherwise. They come last, so
    // folders 1 to 6 are numbered the same either way, and the link below depends on folder 5.
    if (!root && (c.folderOwner != uid_t(-1) || c.fileOwner != uid_t(-1))) continue;
    const fs::path place = folder.Path() / std::to_string(++number);
    const fs::path file = place / "vortex-dialog.so";
    fs::create_directories(place);
    WriteFile(file, "code");
    ASSERT_EQ(chmod(place.c_str(), c.folderMode), 0);
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    if (c.folderOwner != uid_t(-1)) {
      ASSERT_EQ(chown(place.c_str(), c.folderOwner, -1), 0);
    }
    if (c.fileOwner != uid_t(-1)) {
      ASSERT_EQ(chown(file.c_str(), c.fileOwner, -1), 0);
    }
    const std::string reason = UntrustedReason(file, "the module");
    if (*c.reason == '\0')
      EXPECT_EQ(reason, "") << c.name;
    else
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
    // Reasons must fit on one line.
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
  }
  // A link is judged by where it leads; a missing file says so.
  fs::create_symlink(folder.Path() / "5" / "vortex-dialog.so", folder.Path() / "link.so");
  EXPECT_EQ(UntrustedReason(folder.Path() / "link.so", "the module").rfind("the folder ", 0), 0u);
  EXPECT_EQ(UntrustedReason(folder.Path() / "none.so", "the module"),
            (folder.Path() / "none.so").string() + " is missing");
}

}  // namespace
}  // namespace vortex
