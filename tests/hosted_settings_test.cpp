#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "startup/hosted_options.h"
#include "startup/hosted_settings.h"
#include "temp_folder.h"

namespace vortex {
namespace {

class HostedSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder_.Path() / "VortexS.txt"; }
  TempFolder folder_;
};

// What the dialog's Apply writes is what hosted mode starts from.
TEST_F(HostedSettingsTest, TheDialogsFileGivesTheStartingValues) {
  WriteFile(File(), "2.5,,,1.6,3\r\n");
  const SettingsFields fields = HostedStartingSettings(File());
  EXPECT_EQ(fields[0].Number(), 2.5);
  EXPECT_TRUE(fields[1].IsEmpty());
  EXPECT_TRUE(fields[2].IsEmpty());
  EXPECT_EQ(fields[3].Number(), 1.6);
  EXPECT_EQ(fields[4].Number(), 3);
}

// Missing, unreadable or no settings at all: the defaults, and the file as it was.
TEST_F(HostedSettingsTest, AnUnusableFileGivesTheDefaultsAndIsNeverWritten) {
  EXPECT_EQ(HostedStartingSettings(File()), DefaultSettings());
  EXPECT_FALSE(std::filesystem::exists(File())) << "no recovery write";

  for (const char* contents : {"", "junk", "6,1000,1000"}) {
    WriteFile(File(), contents);
    EXPECT_EQ(HostedStartingSettings(File()), DefaultSettings()) << contents;
    EXPECT_EQ(ReadFile(File()), contents);
  }

  std::filesystem::remove(File());
  std::filesystem::create_directory(File());
  EXPECT_EQ(HostedStartingSettings(File()), DefaultSettings());
  std::filesystem::remove(File());

  // A FIFO would block an ordinary open for ever.
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  EXPECT_EQ(HostedStartingSettings(File()), DefaultSettings());
}

// A field the rain cannot use in another program's window falls back to its own
// default; the others keep the file's values.
TEST_F(HostedSettingsTest, UnusableFieldsFallBackOneByOne) {
  const struct {
    const char* line;
    double speed, factor, faders;
  } cases[] = {
      {"0,,,1,2", 6, 1, 2},           // Speed 0 or less
      {"-3,,,1.6,2", 6, 1.6, 2},      //
      {"fast,,,1.6,2", 6, 1.6, 2},    // Speed that is no number
      {"4,,,2,2", 4, 1.24, 2},        // a factor without a display mode
      {"4,,,\"1.6\",2", 4, 1.24, 2},  // a factor as text
      {"4,,,1,many", 4, 1, 5},        // Faders that are no number
      {"4,,,1,9", 4, 1, 9},           // the rain holds Faders to 0-6 itself
      {"4,,,1,", 4, 1, 0},            // an empty Faders is 0, as in a run
  };
  for (const auto& c : cases) {
    WriteFile(File(), c.line);
    const SettingsFields fields = HostedStartingSettings(File());
    EXPECT_EQ(fields[0].Number(), c.speed) << c.line;
    EXPECT_EQ(fields[3].Number(), c.factor) << c.line;
    EXPECT_EQ(fields[4].Number(), c.faders) << c.line;
  }
}

// The command line wins, field by field, over the file.
TEST_F(HostedSettingsTest, OptionsOverrideTheFileFieldByField) {
  WriteFile(File(), "2.5,,,1.6,3\r\n");
  const SettingsFields file = HostedStartingSettings(File());
  const struct {
    std::vector<std::string> arguments;
    double speed, factor, faders;
  } cases[] = {
      {{"-root"}, 2.5, 1.6, 3},
      {{"-root", "--speed", "9"}, 9, 1.6, 3},
      {{"-root", "--resolution", "1"}, 2.5, 1, 3},
      {{"-root", "--faders", "0", "--speed", "1"}, 1, 1.6, 0},
  };
  for (const auto& c : cases) {
    const HostedOptions options = ParseHostedOptions(c.arguments, file);
    EXPECT_EQ(options.settings[0].Number(), c.speed) << c.arguments.size();
    EXPECT_EQ(options.settings[3].Number(), c.factor) << c.arguments.size();
    EXPECT_EQ(options.settings[4].Number(), c.faders) << c.arguments.size();
  }
}

}  // namespace
}  // namespace vortex
