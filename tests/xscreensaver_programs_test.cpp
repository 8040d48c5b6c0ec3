#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "settings/atomic_replace.h"
#include "startup/xscreensaver_helper.h"
#include "startup/xscreensaver_programs.h"
#include "temp_folder.h"

namespace vortex {
namespace {

constexpr const char* kVortex = "\t\t\t\tvortex --root\t\t\t\t    \\n";

// A small app-defaults file: the list starts on the key's line and ends without "\".
const std::string kAppDefaults =
    "! comment\n"
    "*timeout:\t0:10:00\n"
    "*programs:\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\n"
    "*fade:\tTrue\n";

const std::string kDefaultList =
    "programs:\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\n";

// A ~/.xscreensaver as xscreensaver-settings writes it: the list ends with a blank
// line after the last "\n\".
const std::string kUserFile =
    "# XScreenSaver Preferences File\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  \"Qix (solid)\" \tqix --root -solid\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";

TEST(XscreensaverProgramsTest, TheAppDefaultsListBecomesAUserResource) {
  EXPECT_EQ(ProgramsResourceOf(kAppDefaults), kDefaultList);
  EXPECT_EQ(ProgramsResourceOf("*timeout: 1\n"), "");
  // A comment that names the key is no list.
  EXPECT_EQ(ProgramsResourceOf("! programs: maze\n"), "");
}

// The small list with vortex's entry at its end: the last line gains its "\".
std::string DefaultListWithVortex() {
  return kDefaultList.substr(0, kDefaultList.size() - 1) + "\\\n" + kVortex + "\n";
}

// `text` with vortex's entry line after the line that holds `marker`.
std::string WithLineAfter(const std::string& text, const std::string& marker) {
  const size_t end = text.find('\n', text.find(marker)) + 1;
  return text.substr(0, end) + kVortex + "\\\n" + text.substr(end);
}

// Each file gets the entry once, at the end of its list, every other line as it was.
TEST(XscreensaverProgramsTest, AddPutsOneEntryAtTheEndOfTheList) {
  const struct {
    const char* what;
    std::string before, after;
    int entries;
  } cases[] = {
      {"written by xscreensaver-settings", kUserFile, WithLineAfter(kUserFile, "superquadrics"), 4},
      {"the last entry without \"\\\"", kDefaultList, DefaultListWithVortex(), 4},
      {"one entry on the key's line, no \"\\n\"", "programs: maze --root\nfade: True",
       "programs: maze --root \\n\\\n" + std::string(kVortex) + "\nfade: True\n", 2},
      {"an empty list", "programs:\nlock: False\n",
       "programs:\t\\\n" + std::string(kVortex) + "\nlock: False\n", 1},
      {"no list: xscreensaver's own, then vortex", "mode: random\n",
       "mode: random\n\n" + DefaultListWithVortex(), 4},
  };
  for (const auto& c : cases) {
    const EditedResources added = AddProgram(c.before, "vortex --root", kDefaultList);
    EXPECT_EQ(added.change, ListChange::kAdded) << c.what;
    EXPECT_EQ(added.text, c.after) << c.what;
    EXPECT_EQ(added.entries, c.entries) << c.what;

    const EditedResources again = AddProgram(added.text, "vortex --root", kDefaultList);
    EXPECT_EQ(again.change, ListChange::kAlreadyListed) << c.what;
    EXPECT_EQ(again.text, added.text) << c.what;
  }
}

TEST(XscreensaverProgramsTest, AnyEntryThatRunsVortexCountsAsListed) {
  for (const char* entry : {"vortex -root", "-  vortex --root --speed 3", "GL: /usr/bin/vortex",
                            "- mono: \"Rain\" vortex -window", "\"My rain\"\t/opt/vortex"}) {
    const std::string file = "programs: maze --root \\n\\\n  " + std::string(entry) + " \\n\n";
    EXPECT_EQ(AddProgram(file, "vortex --root", kDefaultList).change, ListChange::kAlreadyListed)
        << entry;
  }
  // Programs whose names only contain "vortex" are others.
  for (const char* entry : {"vortexes --root", "\"vortex\" maze --root", "vortex-render --root"}) {
    const std::string file = "programs: " + std::string(entry) + " \\n\n";
    EXPECT_EQ(AddProgram(file, "vortex --root", kDefaultList).change, ListChange::kAdded) << entry;
  }
}

TEST(XscreensaverProgramsTest, RemoveGivesBackTheFileBeforeTheAdd) {
  for (const std::string& before :
       {kUserFile, kDefaultList, std::string("programs:\nlock: False\n")}) {
    const std::string added = AddProgram(before, "vortex --root", kDefaultList).text;
    const EditedResources removed = RemoveProgram(added, "vortex");
    EXPECT_EQ(removed.change, ListChange::kRemoved);
    EXPECT_EQ(removed.text, before);
    EXPECT_EQ(RemoveProgram(removed.text, "vortex").change, ListChange::kNotListed);
  }
}

TEST(XscreensaverProgramsTest, RemoveTakesOutEveryVortexEntryAndKeepsTheSelection) {
  const std::string file =
      "selected:\t3\n"
      "programs:\tvortex --root \\n\\\n"
      "\t\tmaze --root \\n\\\n"
      "-\t\t/usr/bin/vortex --root --speed 2 \\n\\\n"
      "\t\tqix --root \\n\\\n"
      "\t\tvortex --root \\n\n"
      "fade: True\n";
  const EditedResources removed = RemoveProgram(file, "vortex");
  EXPECT_EQ(removed.change, ListChange::kRemoved);
  EXPECT_EQ(removed.entries, 2);
  // qix was entry 3 and is entry 1 now; the list's last line ends it.
  EXPECT_EQ(removed.text,
            "selected:\t1\n"
            "programs:\t\\\n"
            "\t\tmaze --root \\n\\\n"
            "\t\tqix --root \\n\n"
            "fade: True\n");
}

TEST(XscreensaverProgramsTest, AnEntryOverSeveralLinesGoesAsAWhole) {
  const std::string file =
      "programs: \\\n"
      "\t\tvortex --root\t\\\n"
      "\t\t  --speed 3 \\n\\\n"
      "\t\tmaze --root \\n\n";
  EXPECT_EQ(RemoveProgram(file, "vortex").text, "programs: \\\n\t\tmaze --root \\n\n");
}

class XscreensaverHelperTest : public ::testing::Test {
 protected:
  XscreensaverHelperTest() { WriteFile(AppDefaults(), kAppDefaults); }
  std::filesystem::path UserFile() const { return folder_.Path() / ".xscreensaver"; }
  std::filesystem::path AppDefaults() const { return folder_.Path() / "XScreenSaver"; }
  TempFolder folder_;
};

TEST_F(XscreensaverHelperTest, AMissingFileStartsFromTheAppDefaults) {
  EXPECT_EQ(AddToXscreensaver(UserFile(), AppDefaults()),
            "Created " + UserFile().string() +
                " with xscreensaver's 3 programs and \"vortex --root\": pick Vortex in "
                "xscreensaver-settings.");
  const std::string written = ReadFile(UserFile());
  EXPECT_NE(written.find(kDefaultList.substr(0, kDefaultList.size() - 1) + "\\\n" + kVortex),
            std::string::npos)
      << written;
  EXPECT_EQ(AddToXscreensaver(UserFile(), AppDefaults()),
            "vortex is already in the programs of " + UserFile().string() + "; nothing changed.");
  EXPECT_EQ(ReadFile(UserFile()), written);
  EXPECT_EQ(
      RemoveFromXscreensaver(UserFile()),
      "Removed vortex from the programs of " + UserFile().string() + " (3 programs are left).");
  EXPECT_EQ(RemoveFromXscreensaver(UserFile()),
            "vortex is not in the programs of " + UserFile().string() + "; nothing changed.");
}

TEST_F(XscreensaverHelperTest, TheFileKeepsItsModeAndNoTemporaryIsLeft) {
  WriteFile(UserFile(), kUserFile);
  ASSERT_EQ(chmod(UserFile().c_str(), 0640), 0);
  AddToXscreensaver(UserFile(), AppDefaults());
  struct stat info {};
  ASSERT_EQ(stat(UserFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    ++files;
  EXPECT_EQ(files, 2u) << "only the file and the app-defaults";
}

TEST_F(XscreensaverHelperTest, FailuresChangeNothingAndSayWhy) {
  // No app-defaults and no file: nothing is written rather than a list of one.
  std::filesystem::remove(AppDefaults());
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), VortexError);
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  EXPECT_EQ(RemoveFromXscreensaver(UserFile()),
            "There is no " + UserFile().string() + "; nothing to remove.");

  // A file that is no regular file is not read, let alone replaced.
  std::filesystem::create_directory(UserFile());
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), VortexError);
  EXPECT_TRUE(std::filesystem::is_directory(UserFile()));

  // A folder that cannot be written: the old file stays, no temporary is left.
  if (geteuid() == 0) GTEST_SKIP() << "root writes any folder";
  std::filesystem::remove(UserFile());
  WriteFile(UserFile(), kUserFile);
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), FileWriteError);
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(ReadFile(UserFile()), kUserFile);
}

}  // namespace
}  // namespace vortex
