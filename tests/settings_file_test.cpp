/*
 * Checks the settings file reader and writer against real files in a per-test temporary folder.
 * ReadSettings fills five Variant outputs and is expected to return false for a file it could
 * parse and true when it had to recover, after which the file holds the default line.
 * WriteSettings leaves the two spare fields empty, and on failure throws FileWriteError with the
 * path and a reason while the old file stays. DefaultSettingsFile builds the path from
 * XDG_CONFIG_HOME, HOME or the password database, and the last test expects an empty path when
 * none of them gives a home folder.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/failure_reason.h"
#include "settings/settings_file.h"
#include "scoped_environment.h"
#include "temp_folder.h"

namespace vortex {
namespace {

// The line a recovery writes. It is 20 bytes with its CRLF ending and equals DefaultSettings()
// field for field.
constexpr const char* kDefaultLine = "6,1000,1000,1.24,5\r\n";

// One parse case: the raw file bytes and the five fields they must read as. Empty braces stand for
// an empty Variant.
struct ReadCase {
  const char* name;
  const char* contents;
  SettingsFields expected;
};

TEST(SettingsFileTest, ReadsFiveFieldsAsWrittenAndLeavesTheFileAlone) {
  // Reading takes five fields split on commas, carrying on across line ends, and ignores anything
  // after the fifth. Spaces around text are trimmed, and quotes keep commas and keep digits as
  // text. Values outside the dialog's ranges come back unchanged.
  const ReadCase cases[] = {
      {"default line", kDefaultLine, {6, 1000, 1000, 1.24, 5}},
      {"saved by the dialog", "6,,,1.24,5\r\n", {6, {}, {}, 1.24, 5}},
      {"factor 1 and no line end", "2.5,,,1,0", {2.5, {}, {}, 1, 0}},
      {"out of range kept", "9,1000,1000,2,8\r\n", {9, 1000, 1000, 2, 8}},
      {"sixth field ignored", "6,1000,1000,1.24,5,7\r\n", {6, 1000, 1000, 1.24, 5}},
      {"second line ignored", "6,1000,1000,1.24,5\r\nrubbish\r\n", {6, 1000, 1000, 1.24, 5}},
      {"fields over two lines", "6,1000\r\n1000,1.24,5\r\n", {6, 1000, 1000, 1.24, 5}},
      {"comma before line end", "6,1000,1000,1.24,\r\n", {6, 1000, 1000, 1.24, {}}},
      {"text and quoted text", "fast, \"a,b\" ,x y ,.5,-1\n", {"fast", "a,b", "x y", 0.5, -1}},
      {"quoted digits stay text", "\"6\",1,2,3,4\r\n", {"6", 1, 2, 3, 4}},
      // Notepad's UTF-8 byte-order mark (EF BB BF): skipped at the start of the file only.
      {"byte-order mark", "\357\273\2773,,,1.6,2\r\n", {3, {}, {}, 1.6, 2}},
      {"byte-order mark, quoted", "\357\273\277\"a\",1,2,3,4", {"a", 1, 2, 3, 4}},
      {"mark inside a field stays", "6,\357\273\2777,1,2,3", {6, "\357\273\2777", 1, 2, 3}},
      {"half a mark stays", "\357\2736,1,2,3,4", {"\357\2736", 1, 2, 3, 4}},
  };
  TempFolder folder;
  const auto file = folder.Path() / "VortexS.txt";
  // The same path is rewritten for each case, so each case starts from exactly its own bytes.
  for (const auto& c : cases) {
    WriteFile(file, c.contents);
    SettingsFields fields;
    // False means no recovery happened, and the last check proves the reader left the bytes as
    // they were.
    EXPECT_FALSE(ReadSettings(file, fields[0], fields[1], fields[2], fields[3], fields[4]))
        << c.name;
    EXPECT_EQ(fields, c.expected) << c.name;
    EXPECT_EQ(ReadFile(file), c.contents) << c.name;
  }
}

TEST(SettingsFileTest, UnreadableFilesAreReplacedByTheDefaultLine) {
  TempFolder folder;
  const auto file = folder.Path() / "VortexS.txt";
  // None of these yields five fields, even with the mark skipped, so each one forces a recovery.
  for (const char* contents : {"", "6,1000,1000\r\n", "6,1000,1000,1.24\r\n", "\r\n\r\n",
                               "\357\273\277", "\357\273\2776,1000,1000\r\n"}) {
    WriteFile(file, contents);
    SettingsFields fields;
    EXPECT_TRUE(ReadSettings(file, fields[0], fields[1], fields[2], fields[3], fields[4]));
    EXPECT_EQ(fields, DefaultSettings()) << '"' << contents << '"';
    // The file is replaced by the default line, so the next read parses it without recovering.
    EXPECT_EQ(ReadFile(file), kDefaultLine);
  }
}

TEST(SettingsFileTest, AMissingFileAndFolderAreCreated) {
  TempFolder folder;
  // Two folder levels that do not exist yet; recovery must create them before it writes the file.
  const auto file = folder.Path() / "config" / "vortex" / "VortexS.txt";
  SettingsFields fields;
  EXPECT_TRUE(ReadSettings(file, fields[0], fields[1], fields[2], fields[3], fields[4]));
  EXPECT_EQ(fields, (SettingsFields{6, 1000, 1000, 1.24, 5}));
  EXPECT_EQ(ReadFile(file), kDefaultLine);
  // 18 characters of fields plus CR and LF: the line ends in CRLF even here on POSIX.
  EXPECT_EQ(ReadFile(file).size(), 20u);
}

TEST(SettingsFileTest, RecoveryThatCannotWriteGoesOnWithTheDefaults) {
  TempFolder folder;
  // The parent of the file is a regular file, so nothing can be created there.
  WriteFile(folder.Path() / "blocker", "x");
  const auto file = folder.Path() / "blocker" / "VortexS.txt";
  SettingsFields fields;
  // The write fails, but ReadSettings neither throws nor withholds the values; the caller still
  // gets the defaults.
  EXPECT_TRUE(ReadSettings(file, fields[0], fields[1], fields[2], fields[3], fields[4]));
  EXPECT_EQ(fields, DefaultSettings());
}

TEST(SettingsFileTest, WriteSettingsLeavesTheSpareFieldsEmpty) {
  TempFolder folder;
  const auto file = folder.Path() / "VortexS.txt";
  // Only speed, factor and faders are passed in. The written line gets empty second and third
  // fields between them.
  const struct {
    Variant speed, factor, faders;
    const char* line;
  } cases[] = {{6, 1.24, 5, "6,,,1.24,5\r\n"},
               {2.5, 1, 0, "2.5,,,1,0\r\n"},
               {2.5, 1.6, 6, "2.5,,,1.6,6\r\n"},
               {0.5, 1.24, 3, "0.5,,,1.24,3\r\n"}};
  for (const auto& c : cases) {
    // Each write replaces the previous line, so the file holds just the current case.
    WriteSettings(file, c.speed, c.factor, c.faders);
    EXPECT_EQ(ReadFile(file), c.line);
    // What was written reads back to the same values.
    EXPECT_EQ(ReadSettingsFields(file), (SettingsFields{c.speed, {}, {}, c.factor, c.faders}));
  }
}

TEST(SettingsFileTest, AFailedWriteNamesTheFileAndTheRealReasonAndKeepsTheOldOne) {
  TempFolder folder;
  const auto file = folder.Path() / "VortexS.txt";
  // Old contents that the failed write must leave in place.
  WriteFile(file, "9,,,1,2\r\n");
  // No file may grow past 0 bytes: the write fails as on a full disk, even for root,
  // whom permissions would not stop. The signal would end the test instead.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would otherwise end the process when the write passes the limit. While it is ignored,
  // the write call fails with EFBIG instead.
  const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  // Only the soft limit drops to zero and the hard limit stays as it was, so the process may raise
  // the soft limit back afterwards.
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  std::string reason, message;
  // If no FileWriteError is thrown, reason and message stay empty and the checks below report it.
  try {
    WriteSettings(file, 6, 1.24, 5);
  } catch (const FileWriteError& error) {
    reason = error.Reason();
    message = error.what();
  }
  // Limits and handler are restored before the checks, so gtest's output and later tests run with
  // normal limits.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);

  EXPECT_EQ(reason, SystemReason(EFBIG)) << message;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  // The folder must still hold only the settings file, so nothing else the failed write made may
  // remain.
  EXPECT_EQ(ReadFile(file), "9,,,1,2\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file is left";
}

// Relative values are ignored, as the XDG rules say; without a usable HOME the
// password database gives the home folder. Never a path in the current folder.
TEST(SettingsFileTest, TheFileLivesUnderTheUsersConfigFolderNeverARelativeOne) {
  // The home folder that the last cases must fall back to, taken from the running user's database
  // entry.
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  const std::string fromDatabase = std::string(user->pw_dir) + "/.config/vortex/VortexS.txt";
  const struct {
    const char* xdgConfigHome;
    const char* home;
    std::string file;
  } cases[] = {
      {"/tmp/xdg", "/h", "/tmp/xdg/vortex/VortexS.txt"},
      {nullptr, "/h", "/h/.config/vortex/VortexS.txt"},
      {"", "/h", "/h/.config/vortex/VortexS.txt"},
      {"xdg", "/h", "/h/.config/vortex/VortexS.txt"},
      {nullptr, nullptr, fromDatabase},
      {nullptr, "", fromDatabase},
      {"./xdg", "home", fromDatabase},
  };
  for (const auto& c : cases) {
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", c.xdgConfigHome);
    environment.Set("HOME", c.home);
    EXPECT_EQ(DefaultSettingsFile(), std::filesystem::path(c.file))
        << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

// A user the password database does not know, without HOME, in a folder anyone may
// write to: the defaults, and nothing written anywhere. In a child, as it changes
// its user.
TEST(SettingsFileTest, WithoutAHomeFolderTheDefaultsAreUsedAndNothingIsWritten) {
  // An arbitrary user id; the test is skipped if the database happens to know it.
  constexpr uid_t kUnknownUser = 54321;
  if (geteuid() != 0 || getpwuid(kUnknownUser) != nullptr)
    GTEST_SKIP() << "needs root and a user id the password database lacks";
  TempFolder folder;
  // Open to everyone, so that the child could write here after changing user; the empty-folder
  // check at the end then shows it wrote nothing.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  // The fork keeps the user change and the environment changes out of the test process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    // Working inside the shared folder means that a relative settings path would land here and be
    // caught by the final check.
    if (chdir(folder.Path().c_str()) != 0 ||
        setresuid(kUnknownUser, kUnknownUser, kUnknownUser) != 0)
      _exit(10);
    const std::filesystem::path file = DefaultSettingsFile();
    // Without HOME and without a database entry, DefaultSettingsFile must give an empty path
    // rather than a relative one.
    if (!file.empty()) _exit(11);
    Variant speed, spare2, spare3, factor, faders;
    // The return value is not checked. With nowhere to write, the outputs must still be the
    // defaults.
    ReadSettings(file, speed, spare2, spare3, factor, faders);
    if (!(SettingsFields{speed, spare2, spare3, factor, faders} == DefaultSettings())) _exit(12);
    try {
      WriteSettings(file, 2.5, 1, 0);
      _exit(13);
    } catch (const FileWriteError& error) {
      // Only the kNoSettingsPlace reason counts as success; any other write error exits with 14.
      _exit(error.Reason() == kNoSettingsPlace ? 0 : 14);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no user change, 11: a path, 12: not the "
                                       "defaults, 13: written, 14: another reason";
  // Any file or folder here would mean a relative path was used.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "something was written";
}

}  // namespace
}  // namespace vortex
