// Replacing a file's contents as every build does it, the web module's too: the whole
// new contents or the old file, and nothing left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/failure_reason.h"
#include "core/atomic_replace.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

// Counts every entry of the folder, files and subfolders alike, so a temporary file left beside
// the target raises the count.
long EntriesIn(const fs::path& folder) {
  return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// The cases run in order on one file: the first must also create the missing "settings" folder,
// and the later ones overwrite it with shorter, much longer and empty contents.
TEST(FileReplaceTest, NewContentsReplaceTheOldWholeAndLeaveNothingBeside) {
  TempFolder folder;
  const fs::path file = folder.Path() / "settings" / "VortexS.txt";
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {{"a new file in a new folder", "6,1000,1000,1.24,5\r\n"},
               {"a shorter line over it", "1,,,1,0\r\n"},
               {"more than one write may take", std::string(100000, 'x')},
               {"nothing", ""}};
  for (const auto& c : cases) {
    ReplaceFileContents(file, c.contents);
    EXPECT_EQ(ReadFile(file), c.contents) << c.name;
    // Exactly one entry after each case: the target itself, with nothing temporary beside it.
    EXPECT_EQ(EntriesIn(file.parent_path()), 1) << c.name;
  }
}

TEST(FileReplaceTest, AFileChangedMeanwhileOrAFolderIsNotWrittenOver) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  WriteFile(file, "9,,,1,2\r\n");
  std::string changed;
  try {
    // The third argument is a check that answers false, which is expected to make the replace
    // throw FileChangedError naming the file and leave the old line in place.
    ReplaceFileContents(file, "6,,,1.24,5\r\n", [] { return false; });
  } catch (const FileChangedError& error) {
    changed = error.File();
  }
  EXPECT_EQ(changed, file.string());
  EXPECT_EQ(ReadFile(file), "9,,,1,2\r\n");

  const fs::path taken = folder.Path() / "taken";
  fs::create_directory(taken);
  std::string reason;
  try {
    // A path that is a folder cannot be replaced: the error must carry the file and the system's
    // text for EISDIR.
    ReplaceFileContents(taken, "6,,,1.24,5\r\n");
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.File(), taken.string());
    reason = error.Reason();
  }
  EXPECT_EQ(reason, SystemReason(EISDIR));
  EXPECT_TRUE(fs::is_directory(taken));
  // The two entries are VortexS.txt and the folder "taken"; a third would be a temporary file the
  // failed replace left behind.
  EXPECT_EQ(EntriesIn(folder.Path()), 2) << "a temporary file is left";
}

}  // namespace
}  // namespace vortex
