/*
 * Tests for reading an xscreensaver resource file the way the daemon does, and for editing its
 * programs list so that vortex's entry is added or removed without disturbing the other bytes.
 * Commands() reads a text through ReadResources, LastResource and ProgramEntries, and every edit
 * is judged by what that reading yields. AddProgram and RemoveProgram return an EditedResources
 * whose change, text, entries, kept, refusal and selectedRemoved are checked case by case. The
 * helper fixture puts an app-defaults file in a temporary folder and drives AddToXscreensaver and
 * RemoveFromXscreensaver, checking their one-line messages, the file's mode, leftover files and
 * ReplaceFileContents's check before the rename.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "scoped_environment.h"
#include "core/atomic_replace.h"
#include "startup/xscreensaver_helper.h"
#include "startup/xscreensaver_programs.h"
#include "startup/xscreensaver_resources.h"
#include "temp_folder.h"

namespace vortex {
namespace {

// A small app-defaults file: the list starts on the key's line and ends without "\".
const std::string kAppDefaults =
    "! comment\n"
    "*timeout:\t0:10:00\n"
    "*programs:\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\n"
    "*fade:\tTrue\n";

// The app-defaults list as a user resource: "*programs" loses its "*" and the neighbouring keys
// are dropped, as TheAppDefaultsListBecomesAUserResource checks. It stands in for the list
// whenever a file has none of its own.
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

// The command every add inserts and every remove looks for.
constexpr const char* kVortex = "vortex --root";

// The commands of the list as the daemon reads it; "-" before one it leaves out.
std::vector<std::string> Commands(std::string_view text) {
  const std::vector<Resource> resources = ReadResources(text);
  // Only the last "programs" key counts, and the "the last key wins" case shows "Programs"
  // matching too.
  const Resource* programs = LastResource(resources, "programs");
  std::vector<std::string> commands;
  // With no list at all, the daemon reads no commands, so the result is empty rather than the
  // defaults.
  if (!programs) return commands;
  for (const ProgramEntry& entry : ProgramEntries(*programs))
    commands.push_back((entry.enabled ? "" : "-") + entry.command);
  return commands;
}

using Commands_ = std::vector<std::string>;

// The expectations show "-root" read back as "--root", names in quotes and visuals such as "GL:"
// dropped, and "-" marking a disabled entry.
TEST(XscreensaverResourcesTest, TheListIsReadAsXscreensaverReadsIt) {
  const struct {
    const char* what;
    std::string text;
    Commands_ commands;
  } cases[] = {
      {"written by xscreensaver-settings",
       kUserFile,
       {"maze --root", "qix --root -solid", "-superquadrics --root"}},
      {"several entries on one line",
       "programs: xmatrix -root \\n vortex --root \\n attraction -root \\n\\\n\nfade: True\n",
       {"xmatrix --root", "vortex --root", "attraction --root"}},
      {"the last key wins", "programs: maze\nfade: True\nPrograms: qix --root\n", {"qix --root"}},
      {"a key with a blank before its colon is another key",
       "programs: maze\nprograms : qix\n",
       {"maze"}},
      {"a backslash and a space go on no further",
       "programs: maze --root \\n\\ \n  qix --root \\n\n",
       {"maze --root"}},
      {"a comment that ends with a backslash takes the next line",
       "programs: maze\n# old list \\\nprograms: qix\n",
       {"maze"}},
      {"CR LF lines do not go on", "programs: maze \\n\\\r\n  qix \\n\r\n", {"maze"}},
      {"no line feed at the end", "programs:\tmaze --root \\n  qix", {"maze --root", "qix"}},
      {"a list that ends on a continued line", "programs: maze --root \\n\\", {"maze --root"}},
      {"names and visuals",
       "programs: - GL: \"My rain\"  vortex   -root  \\n\n",
       {"-vortex --root"}},
  };
  // Each case reports its own description, so the loop keeps going after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(Commands(c.text), c.commands) << c.what;
}

TEST(XscreensaverResourcesTest, ALineLongerThanTheBufferGoesOnAsTheReaderReadsIt) {
  // The reader's first buffer takes 1022 bytes; one that ends with "\" and a
  // character drops both, as a backslash before a line feed is dropped.
  const std::string head = "programs: " + std::string(1010, 'a');
  // "\\xyz" lands where the first buffer ends: the backslash and 'x' are its last two bytes.
  const std::string text = head + "\\xyz \\n qix\n";
  // "programs: " is 10 bytes and there are 1010 'a's, so with "\\x" the head fills exactly 1022
  // bytes.
  ASSERT_EQ(head.size() + 2, 1022u);
  // Both dropped bytes vanish from the first command: 1010 'a's followed by "yz", and then "qix"
  // as a second entry.
  EXPECT_EQ(Commands(text), (Commands_{head.substr(10) + "yz", "qix"}));
}

// The app-defaults list becomes a user resource.
TEST(XscreensaverProgramsTest, TheAppDefaultsListBecomesAUserResource) {
  EXPECT_EQ(ProgramsResourceOf(kAppDefaults), kDefaultList);
  // A file with no programs key gives an empty resource, not the defaults.
  EXPECT_EQ(ProgramsResourceOf("*timeout: 1\n"), "");
  // A line starting with "!" is a comment, so the "programs" in it is never read as a key.
  EXPECT_EQ(ProgramsResourceOf("! programs: maze\n"), "");
}

// Every kind of file: add puts one entry at the end of the list as the daemon reads
// it, a second add changes nothing, remove gives back the same bytes.
const struct Fixture {
  // The description is also compared in the loop below, to pick out the one fixture that already
  // lists vortex.
  const char* what;
  std::string text;
} kFixtures[] = {
    {"written by xscreensaver-settings", kUserFile},
    {"several entries on one line",
     "programs: xmatrix -root \\n maze --root \\n attraction -root \\n\\\n\nfade: True\n"},
    {"two lists", "programs: maze\nfade: True\nprograms: \\\n  qix --root \\n\\\n\nlock: False\n"},
    {"a backslash and a space", "programs: maze --root \\n\\ \n  qix --root \\n\nfade: True\n"},
    {"a list that ends on a continued line", "programs: maze --root \\n\\"},
    {"a continued line, then the end", "programs: \\\n  maze --root \\n\\\n"},
    {"a last entry without \"\\n\" before a blank line",
     "programs: \\\n  maze --root \\n\\\n  qix --root\n\nfade: True\n"},
    {"CR LF", "mode:\trandom\r\nprograms:\tmaze --root \\n qix --root\r\nfade:\tTrue\r\n"},
    {"CR LF, written over lines", "programs:\t\\\r\n  maze --root \\n\\\r\nfade: True\r\n"},
    {"tabs and no line feed at the end", "fade:\tTrue\nprograms:\t\tmaze --root\t\\n\tqix"},
    {"an empty list", "programs:\nlock: False\n"},
    {"a user's own vortex stays", "programs: \"Vortex fast\" vortex -root --speed 1 \\n\n"},
    {"a selected index past the list", "selected: 5\nprograms: maze \\n qix\n"},
    {"no list", "mode: random\n"},
    {"no list, no line feed at the end", "mode: random"},
    {"no list, CR LF", "mode: random\r\nfade: True\r\n"},
    {"no list, a CR and no line feed", "mode: random\r"},
    {"no list, a backslash at the end", "mode: random\n\t\\"},
    {"a last entry that is not ended, then a blank line",
     "programs: \\\n  maze --root \\~\\\n\nlock: False\n"},
    {"nothing", ""},
};

TEST(XscreensaverProgramsTest, AddThenRemoveGivesBackTheSameBytes) {
  for (const Fixture& fixture : kFixtures) {
    const std::string& before = fixture.text;
    const EditedResources added = AddProgram(before, kVortex, kDefaultList);
    Commands_ expected = Commands(before);
    // Without a list of its own, a file gets the default list along with vortex, so that is what
    // the daemon must read after the add.
    if (!LastResource(ReadResources(before), "programs")) expected = Commands(kDefaultList);
    // A user's "vortex -root --speed 1" already counts as vortex, so the add changes nothing and
    // reports that entry as kept.
    if (fixture.what == std::string("a user's own vortex stays")) {
      EXPECT_EQ(added.change, ListChange::kAlreadyListed);
      EXPECT_EQ(added.text, before);
      EXPECT_EQ(added.kept, (Commands_{"\"Vortex fast\" vortex -root --speed 1"}));
      continue;
    }
    // ASSERT because every later check on this fixture reads added.text, and the refusal says why
    // when the add fails.
    ASSERT_EQ(added.change, ListChange::kAdded) << fixture.what << ": " << added.refusal;
    expected.push_back(kVortex);
    EXPECT_EQ(Commands(added.text), expected) << fixture.what << "\n" << added.text;
    // entries counts what the list holds after the edit, vortex included.
    EXPECT_EQ(added.entries, static_cast<int>(expected.size())) << fixture.what;

    // Only the entry's bytes (and those of a list added with it) are new.
    size_t prefix = 0;
    while (prefix < before.size() && before[prefix] == added.text[prefix]) ++prefix;
    // The add only inserts bytes, so the size difference is the length of the single run it
    // inserted.
    const size_t inserted = added.text.size() - before.size();
    // When a selected index is present, the add may rewrite its digits, which is a second change
    // outside the inserted run.
    const bool selects = before.find("selected") != std::string::npos;
    if (!selects) {
      // Taking the inserted run out at the first differing byte must give back the old text, so
      // the add inserted one contiguous run and nothing else.
      EXPECT_EQ(added.text.substr(0, prefix) + added.text.substr(prefix + inserted), before)
          << fixture.what;
    }

    // A second add finds the entry it just wrote and leaves every byte alone.
    const EditedResources again = AddProgram(added.text, kVortex, kDefaultList);
    EXPECT_EQ(again.change, ListChange::kAlreadyListed) << fixture.what;
    EXPECT_EQ(again.text, added.text) << fixture.what;

    const EditedResources removed = RemoveProgram(added.text, kVortex, kDefaultList);
    EXPECT_EQ(removed.change, ListChange::kRemoved) << fixture.what;
    // The remove must undo the add exactly, any default list it brought in included.
    EXPECT_EQ(removed.text, before) << fixture.what;
    // After the entry is gone, a further remove has nothing to take.
    EXPECT_EQ(RemoveProgram(removed.text, kVortex, kDefaultList).change, ListChange::kNotListed);
  }
}

// The entry as xscreensaver-settings would write it, in the file's own line ends.
TEST(XscreensaverProgramsTest, TheEntryIsWrittenAsTheFileIs) {
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"a line of its own before the blank line that ends the list",
       "programs: \\\n\t\tmaze --root \\n\\\n\nfade: True\n",
       "programs: \\\n\t\tmaze --root \\n\\\n\t\t\t\tvortex --root\t\t\t\t    \\n\\\n\n"
       "fade: True\n"},
      {"a line of its own after the last entry", "programs: maze --root\nfade: True\n",
       "programs: maze --root \\n\\\n\t\t\t\tvortex --root\nfade: True\n"},
      {"CR LF: on the list's line, its CR kept", "programs: maze --root\r\nfade: True\r\n",
       "programs: maze --root \\n vortex --root\r\nfade: True\r\n"},
  };
  // The expected texts keep the file's own indenting, tabs and line ends around the new entry.
  for (const auto& c : cases)
    EXPECT_EQ(AddProgram(c.before, kVortex, kDefaultList).text, c.after) << c.what;
}

TEST(XscreensaverProgramsTest, OnlyVortexsOwnEntriesAreVortexs) {
  // Accepted forms are plain "vortex" with "-root" or "--root" and options that each carry a
  // value.
  for (const char* command : {"vortex --root", "vortex -root", "vortex --root --speed 20",
                              "vortex --root --resolution 1.6 --faders 2 -speed 3"})
    EXPECT_TRUE(IsVortexEntry(command, false, "")) << command;
  // Refused in turn: a path, a named entry, a visual, an option without a value, "--window", a
  // stray argument, another program and a quoted argument.
  const struct {
    const char* command;
    bool named;
    const char* visual;
  } others[] = {{"/opt/bin/vortex --root", false, ""}, {"vortex --root", true, ""},
                {"vortex --root", false, "GL"},        {"vortex --root --speed", false, ""},
                {"vortex --window", false, ""},        {"vortex --root --speed 1 x", false, ""},
                {"vortexes --root", false, ""},        {"vortex --root 'x'", false, ""}};
  for (const auto& other : others)
    EXPECT_FALSE(IsVortexEntry(other.command, other.named, other.visual)) << other.command;
}

TEST(XscreensaverProgramsTest, RemoveTakesOnlyVortexsOwnEntriesAndKeepsTheSelection) {
  // Entries are numbered from 0: vortex, maze, disabled vortex, /opt/bin/vortex, qix, vortex;
  // "selected" 4 is qix.
  const std::string file =
      "selected:\t4\n"
      "programs:\tvortex --root \\n\\\n"
      "\t\tmaze --root \\n\\\n"
      "-\t\tvortex --root --speed 2 \\n\\\n"
      "\t\t/opt/bin/vortex -root \\n\\\n"
      "\t\tqix --root \\n\\\n"
      "\t\tvortex --root \\n\n"
      "fade: True\n";
  const EditedResources removed = RemoveProgram(file, kVortex, kDefaultList);
  EXPECT_EQ(removed.change, ListChange::kRemoved);
  // Entries 0, 2 and 5 are vortex's own, so maze, /opt/bin/vortex and qix, 3 entries, remain.
  EXPECT_EQ(removed.entries, 3);
  // A path to vortex is not vortex's entry under IsVortexEntry, so it stays and is reported as
  // kept.
  EXPECT_EQ(removed.kept, (Commands_{"/opt/bin/vortex -root"}));
  // The selection was qix, not vortex, so it moves with qix instead of being reported as removed.
  EXPECT_FALSE(removed.selectedRemoved);
  // qix was entry 4 and is entry 2 now.
  EXPECT_EQ(removed.text,
            "selected:\t2\n"
            "programs: \\n\\\n"
            "\t\tmaze --root \\n\\\n"
            "\t\t/opt/bin/vortex -root \\n\\\n"
            "\t\tqix --root \\n\n"
            "fade: True\n");
  // Read back, the kept entry's "-root" becomes "--root", as the daemon reads it.
  EXPECT_EQ(Commands(removed.text),
            (Commands_{"maze --root", "/opt/bin/vortex --root", "qix --root"}));
}

TEST(XscreensaverProgramsTest, TheSelectedIndexFollowsItsProgram) {
  const struct {
    const char* what;
    const char* before;
    // Only the first line, the selected key, is compared.
    const char* added;    // after the add
    const char* removed;  // after a remove of the added file
    bool selectedRemoved;
  } cases[] = {
      {"in the list", "selected: 1\nprograms: maze \\n qix\n", "selected: 1", "selected: 1", false},
      {"past the list: xscreensaver's own programs follow vortex",
       "selected: 2\nprograms: maze \\n qix\n", "selected: 3", "selected: 2", false},
      {"vortex itself, the last: the entry before",
       "selected: 1\nprograms: maze \\n vortex --root\n", "selected: 1", "selected: 0", true},
      {"vortex itself: the entry now in its place",
       "selected: 0\nprograms: vortex --root \\n maze \\n qix\n", "selected: 0", "selected: 0",
       true},
      {"vortex itself, alone: none", "selected: 0\nprograms: vortex --root\n", "selected: 0",
       "selected: -1", true},
  };
  for (const auto& c : cases) {
    const EditedResources added = AddProgram(c.before, kVortex, kDefaultList);
    // Example: "selected: 2" with a two-entry list points past the list; vortex goes in at index
    // 2, so the selection becomes 3 and returns to 2 on removal.
    EXPECT_EQ(added.text.substr(0, added.text.find('\n')), c.added) << c.what;
    const EditedResources removed = RemoveProgram(added.text, kVortex, kDefaultList);
    EXPECT_EQ(removed.text.substr(0, removed.text.find('\n')), c.removed) << c.what;
    // Removing a selected vortex moves the selection to the entry now in its place, to the one
    // before when vortex was last, or to -1 when nothing is left.
    EXPECT_EQ(removed.selectedRemoved, c.selectedRemoved) << c.what;
  }
}

TEST(XscreensaverProgramsTest, AddEnablesVortexsDisabledEntry) {
  const EditedResources added =
      AddProgram("programs: maze \\n\\\n-\tvortex --root \\n\n", kVortex, kDefaultList);
  // A disabled vortex entry is enabled rather than listed a second time.
  EXPECT_EQ(added.change, ListChange::kEnabled);
  // Only the "-" goes: the tab and the rest of the line stay as they were.
  EXPECT_EQ(added.text, "programs: maze \\n\\\n\tvortex --root \\n\n");
}

TEST(XscreensaverProgramsTest, AFileThatCannotBeReadAlikeIsLeftAlone) {
  // The explicit length 27 keeps the NUL and the 11 bytes after it, which a C string would cut
  // off.
  const std::string nul = std::string("programs: maze\n\0fade: True\n", 27);
  for (const EditedResources& edited :
       {AddProgram(nul, kVortex, kDefaultList), RemoveProgram(nul, kVortex, kDefaultList)}) {
    // Both edits refuse the file outright rather than write what the daemon would read
    // differently.
    EXPECT_EQ(edited.change, ListChange::kRefused);
    EXPECT_EQ(edited.text, nul);
    // The refusal names the NUL byte that made the file unreadable alike.
    EXPECT_NE(edited.refusal.find("NUL"), std::string::npos);
  }
}

class XscreensaverHelperTest : public ::testing::Test {
 protected:
  // Each test starts with the same three-program app-defaults file beside the user file.
  XscreensaverHelperTest() { WriteFile(AppDefaults(), kAppDefaults); }
  std::filesystem::path UserFile() const { return folder_.Path() / ".xscreensaver"; }
  std::filesystem::path AppDefaults() const { return folder_.Path() / "XScreenSaver"; }
  TempFolder folder_;
};

TEST_F(XscreensaverHelperTest, AMissingFileStartsFromTheAppDefaults) {
  const std::string said = AddToXscreensaver(UserFile(), AppDefaults());
  // rfind from position 0 only matches at the start, so this checks that the message begins with
  // this text.
  EXPECT_EQ(said.rfind("Created " + UserFile().string() +
                           " with xscreensaver's 3 programs and \"vortex --root\": pick Vortex in "
                           "xscreensaver-settings (close xscreensaver-settings first",
                       0),
            0u)
      << said;
  const std::string written = ReadFile(UserFile());
  // Entries marked "-" in the app-defaults stay disabled in the created file, and vortex comes
  // after them.
  EXPECT_EQ(Commands(written), (Commands_{"maze --root", "-superquadrics --root", "-noseguy --root",
                                          "vortex --root"}));
  // The second add leaves the file byte for byte as the first one wrote it.
  EXPECT_EQ(AddToXscreensaver(UserFile(), AppDefaults()),
            "vortex is already in the programs of " + UserFile().string() + "; nothing changed.");
  EXPECT_EQ(ReadFile(UserFile()), written);
  // The count of programs left excludes vortex: the three from the app-defaults.
  EXPECT_EQ(
      RemoveFromXscreensaver(UserFile(), AppDefaults()),
      "Removed vortex from the programs of " + UserFile().string() + " (3 programs are left).");
  // The list goes with vortex: xscreensaver's own list is followed again.
  EXPECT_FALSE(LastResource(ReadResources(ReadFile(UserFile())), "programs"));
  // With no list left, a second remove reports vortex as not listed and changes nothing.
  EXPECT_EQ(
      RemoveFromXscreensaver(UserFile(), AppDefaults()),
      "vortex's entry is not in the programs of " + UserFile().string() + "; nothing changed.");
}

TEST_F(XscreensaverHelperTest, TheOneLineSaysWhatStayed) {
  // Vortex is entry 0 and selected, and the path to vortex is entry 1, which stays.
  WriteFile(UserFile(), "selected: 0\nprograms: vortex --root \\n /opt/bin/vortex -root\n");
  EXPECT_EQ(RemoveFromXscreensaver(UserFile(), AppDefaults()),
            "Removed vortex from the programs of " + UserFile().string() +
                " (1 programs are left). Your own entry \"/opt/bin/vortex -root\" stays. "
                "Vortex was the selected program: \"/opt/bin/vortex -root\" is selected now.");
  // An add finds the user's own vortex entry and names it instead of adding another.
  EXPECT_EQ(AddToXscreensaver(UserFile(), AppDefaults()),
            "vortex is already in the programs of " + UserFile().string() +
                " as your own entry \"/opt/bin/vortex -root\"; nothing changed.");
}

TEST_F(XscreensaverHelperTest, TheFileIsTheOneInHome) {
  ScopedEnvironment environment;
  environment.Set("HOME", folder_.Path().c_str());
  // The user file is ".xscreensaver" directly in HOME.
  EXPECT_EQ(XscreensaverUserFile(), UserFile());
  // xscreensaver reads no file without HOME, whatever the password database says.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    // Set with nullptr leaves HOME unset; the empty and the relative value are unusable too.
    environment.Set("HOME", unusable);
    EXPECT_THROW(XscreensaverUserFile(), VortexError) << (unusable ? unusable : "unset");
  }
}

TEST_F(XscreensaverHelperTest, TheFileKeepsItsModeAndNoTemporaryIsLeft) {
  WriteFile(UserFile(), kUserFile);
  // 0640 differs from the mode a newly created file would usually get, so a replacement that kept
  // it shows.
  ASSERT_EQ(chmod(UserFile().c_str(), 0640), 0);
  AddToXscreensaver(UserFile(), AppDefaults());
  struct stat info {};
  ASSERT_EQ(stat(UserFile().c_str(), &info), 0);
  // The 07777 mask keeps the permission bits together with the setuid, setgid and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    ++files;
  // The temporary written before the rename must be gone, leaving just the two known files.
  EXPECT_EQ(files, 2u) << "only the file and the app-defaults";
}

TEST_F(XscreensaverHelperTest, AWriterThatCameBetweenIsNotOverwritten) {
  // The check before the rename sees another writer's save: nothing is replaced.
  WriteFile(UserFile(), "theirs\n");
  // The check returns false, as if another writer had saved in between, so the write is given up
  // with FileChangedError.
  EXPECT_THROW(ReplaceFileContents(UserFile(), "mine\n", [] { return false; }), FileChangedError);
  EXPECT_EQ(ReadFile(UserFile()), "theirs\n");
  // With the check passing, the new contents replace the old.
  ReplaceFileContents(UserFile(), "mine\n", [] { return true; });
  EXPECT_EQ(ReadFile(UserFile()), "mine\n");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    ++files;
  EXPECT_EQ(files, 2u) << "no temporary is left";
}

TEST_F(XscreensaverHelperTest, FailuresChangeNothingAndSayWhy) {
  // No app-defaults and no file: nothing is written rather than a list of one.
  std::filesystem::remove(AppDefaults());
  // Without app-defaults there is no list to start from, so the add throws rather than write a
  // list holding only vortex.
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), VortexError);
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  // A remove with no user file is no error: its message says there was nothing to remove.
  EXPECT_EQ(RemoveFromXscreensaver(UserFile(), AppDefaults()),
            "There is no " + UserFile().string() + "; nothing to remove.");

  // A file the daemon would read otherwise than vortex: refused in one line.
  const std::string nul = std::string("programs: vortex --root\n\0\n", 26);
  WriteFile(UserFile(), nul);
  try {
    RemoveFromXscreensaver(UserFile(), AppDefaults());
    ADD_FAILURE() << "a file with a NUL byte was edited";
  } catch (const VortexError& refused) {
    // The refusal is one line, with no line feed anywhere in what().
    EXPECT_EQ(std::string(refused.what()).find('\n'), std::string::npos);
  }
  // The refused file keeps every byte, the NUL included.
  EXPECT_EQ(ReadFile(UserFile()), nul);
  std::filesystem::remove(UserFile());

  // A file that is no regular file is not read, let alone replaced.
  std::filesystem::create_directory(UserFile());
  // A directory where the file should be is refused before anything is read or replaced.
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), VortexError);
  EXPECT_TRUE(std::filesystem::is_directory(UserFile()));

  // A folder that cannot be written: the old file stays, no temporary is left.
  if (geteuid() == 0) GTEST_SKIP() << "root writes any folder";
  std::filesystem::remove(UserFile());
  WriteFile(UserFile(), kUserFile);
  // Without write permission on the folder, no temporary can be created beside the file.
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_THROW(AddToXscreensaver(UserFile(), AppDefaults()), FileWriteError);
  // Write permission is given back before the checks that follow.
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // The failed add leaves the old file as it was.
  EXPECT_EQ(ReadFile(UserFile()), kUserFile);
}

}  // namespace
}  // namespace vortex
