// What the settings dialog says when Apply cannot save: the file, the reason in
// words, and that nothing was saved; the same text for the FLTK and Win32 alerts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless/headless_platform.h"
#include "settings/settings_file.h"
#include "forms/setup_form.h"
#include "temp_folder.h"

namespace vortex {
namespace {

TEST(SetupFormAlertTest, AFailedApplyNamesTheFileTheReasonAndThatNothingWasSaved) {
  TempFolder folder;
  const struct {
    const char* name;
    void (*plant)(const std::filesystem::path&);
    const char* reason;
  } cases[] = {
      {"a folder at the path",
       [](const std::filesystem::path& f) { std::filesystem::create_directories(f); },
       "a folder has that name"},
      {"a file where its folder should be",
       [](const std::filesystem::path& f) { WriteFile(f.parent_path(), "x"); },
       "part of its folder path is a file, not a folder"},
      {"a FIFO at the path",
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f.parent_path());
         mkfifo(f.c_str(), 0600);
       },
       "it is not a regular file"},
      // The saver could never read it: saying so beats rewriting it unreadable.
      {"a file of mode 000",
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f.parent_path());
         WriteFile(f, "6,1000,1000,1.24,5\r\n");
         chmod(f.c_str(), 0);
       },
       "it is neither readable nor writable (mode 0000)"},
      {"a read-only file",
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f.parent_path());
         WriteFile(f, "6,1000,1000,1.24,5\r\n");
         chmod(f.c_str(), 0444);
       },
       "it is read-only (mode 0444)"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder.Path() / "settings" / "VortexS.txt";
    std::filesystem::remove_all(folder.Path() / "settings");
    c.plant(file);
    HeadlessPlatform platform;
    platform.SetSettingsFile(file);
    Process process(platform);
    SetupForm form(process);
    form.Command1_Click();
    EXPECT_EQ(form.WriteFailure(), "Nothing was saved. The settings file " + file.string() +
                                       " cannot be written: " + c.reason + ".")
        << c.name;
  }
  // Root with another user's HOME (sudo -E vortex /C) would leave them a settings
  // folder of root's: it is told whom to run it as.
  if (geteuid() == 0) {
    const std::filesystem::path home = folder.Path() / "home";
    std::filesystem::create_directories(home);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    HeadlessPlatform platform;
    platform.SetSettingsFile(home / ".config" / "vortex" / "VortexS.txt");
    Process process(platform);
    SetupForm form(process);
    form.Command1_Click();
    EXPECT_NE(form.WriteFailure().find("run this as nobody, whose screen it is, not as root"),
              std::string::npos)
        << form.WriteFailure();
    EXPECT_TRUE(std::filesystem::is_empty(home));
  }
  // No home folder at all: nowhere to save, said in words.
  HeadlessPlatform platform;
  platform.SetSettingsFile({});
  Process process(platform);
  SetupForm form(process);
  form.Command1_Click();
  EXPECT_EQ(form.WriteFailure(), std::string("Nothing was saved. The settings file cannot be "
                                             "written: ") +
                                     kNoSettingsPlace + ".");
}

}  // namespace
}  // namespace vortex
