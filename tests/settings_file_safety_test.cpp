// The settings file against hostile or broken paths: what is not a regular file, a
// file of gigabytes, planted links and temporary files, a user's own link, a full
// disk. Nothing may hang, end the process or write where the user did not mean.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "core/failure_reason.h"
#include "settings/settings_file.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultLine = "6,1000,1000,1.24,5\r\n";

SettingsFields Read(const fs::path& file, bool* recovered = nullptr) {
  SettingsFields fields;
  const bool ran = ReadSettings(file, fields[0], fields[1], fields[2], fields[3], fields[4]);
  if (recovered) *recovered = ran;
  return fields;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

mode_t Mode(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

TEST(SettingsFileSafetyTest, WhatIsNotARegularFileTakesTheRecoveryAndStaysAsItWas) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  const struct {
    const char* name;
    void (*plant)(const fs::path&);
    bool (*untouched)(const fs::path&);
    size_t entries;  // in the settings folder afterwards: no temporary file among them
  } cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directory(f); },
       [](const fs::path& f) { return fs::is_directory(fs::symlink_status(f)); }, 1},
      // Read, it never ends; replaced through the link, it would be gone for everyone.
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       [](const fs::path& f) {
         return fs::is_symlink(fs::symlink_status(f)) && fs::is_character_file("/dev/zero");
       },
       1},
      {"a link to a folder",
       [](const fs::path& f) {
         fs::create_directory(f.parent_path() / "elsewhere");
         fs::create_symlink("elsewhere", f);
       },
       [](const fs::path& f) { return fs::is_directory(f) && fs::is_empty(f); }, 2},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder.Path());
    fs::create_directories(folder.Path());
    c.plant(file);
    bool recovered = false;
    EXPECT_EQ(Read(file, &recovered), DefaultSettings()) << c.name;
    EXPECT_TRUE(recovered) << c.name;
    EXPECT_TRUE(c.untouched(file)) << c.name;
    EXPECT_EQ(Names(folder.Path()).size(), c.entries) << c.name << ": a temporary file is left";
  }
}

TEST(SettingsFileSafetyTest, AFifoIsNeverWaitedOnAndStaysAFifo) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  // Stands in for whoever could feed the FIFO: a reader that waits on it gets these
  // values, a reader that refuses it never sees them.
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    while (!stop) {
      const int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK);
      struct stat info {};
      if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))) {
        close(fd);  // the FIFO was replaced: nobody waits on it any more
        return;
      }
      if (fd >= 0) {
        const char line[] = "1,2,3,4,5\r\n";
        [[maybe_unused]] const ssize_t wrote = write(fd, line, sizeof line - 1);
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const SettingsFields fields = Read(file);
  stop = true;
  feeder.join();
  EXPECT_EQ(fields, DefaultSettings());
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
}

// Made in the test's own folder, never in /dev: the nodes stand for /dev/null,
// /dev/full, a disk, a pipe someone reads and a service's socket. Read, they take the
// recovery; written, they refuse in words; either way each stays the node it was.
TEST(SettingsFileSafetyTest, DevicesFifosAndSocketsAreNeverReplaced) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  const struct {
    const char* name;
    mode_t type;
    dev_t device;
  } cases[] = {
      {"a device like /dev/null", S_IFCHR, makedev(1, 3)},
      {"a device like /dev/full", S_IFCHR, makedev(1, 7)},
      {"a disk", S_IFBLK, makedev(7, 0)},
      {"a FIFO", S_IFIFO, 0},
      {"a socket", S_IFSOCK, 0},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    if (mknod(file.c_str(), c.type | 0600, c.device) != 0) {
      // Only root makes device nodes; the FIFO and the socket are tested all the same.
      EXPECT_TRUE(errno == EPERM && geteuid() != 0) << c.name << ": " << SystemReason(errno);
      continue;
    }
    bool recovered = false;
    EXPECT_EQ(Read(file, &recovered), DefaultSettings()) << c.name;
    EXPECT_TRUE(recovered) << c.name;
    try {
      WriteSettings(file, 2.5, 1, 0);
      ADD_FAILURE() << c.name << ": the write should fail";
    } catch (const FileWriteError& error) {
      EXPECT_EQ(error.Reason(), "it is not a regular file") << c.name;
    }
    struct stat info {};
    ASSERT_EQ(lstat(file.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.name;
    EXPECT_EQ(info.st_rdev, c.device) << c.name;
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"VortexS.txt"}) << c.name;
  }
}

TEST(SettingsFileSafetyTest, OnlyTheStartOfALongFileIsRead) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  const std::string padding(100000, 'x');
  const struct {
    const char* name;
    std::string contents;
    SettingsFields expected;
  } cases[] = {
      {"five fields, then a long tail", "9,,,1,2\r\n" + padding, {9, {}, {}, 1, 2}},
      {"a fifth field that runs past the start", "9,,,1," + padding, DefaultSettings()},
      {"an unclosed quote that runs past the start", "9,,,1,\"" + padding, DefaultSettings()},
      {"blank lines past the start", std::string(100000, '\n') + "9,,,1,2\r\n", DefaultSettings()},
  };
  for (const auto& c : cases) {
    WriteFile(file, c.contents);
    EXPECT_EQ(Read(file), c.expected) << c.name;
  }
}

// A file of gigabytes (sparse, so it costs no disk) read under a memory limit far
// below its size: only a bounded read survives. In a child, as the limit is the
// whole process's.
TEST(SettingsFileSafetyTest, AFileOfGigabytesIsReadInBoundedMemory) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  const struct {
    const char* name;
    const char* line;
    SettingsFields expected;
  } cases[] = {{"five fields first", "9,,,1,2\r\n", {9, {}, {}, 1, 2}},
               {"nothing but zeros", "", DefaultSettings()}};
  for (const auto& c : cases) {
    WriteFile(file, c.line);
    fs::resize_file(file, 2ull << 30);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
      // The sanitizer's shadow memory does not fit such a limit.
      const rlimit limit{512ull << 20, 512ull << 20};
      setrlimit(RLIMIT_AS, &limit);
#endif
      _exit(Read(file) == c.expected ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": status " << status;
  }
}

TEST(SettingsFileSafetyTest, TheTemporaryFileNeverFollowsAPlantedLink) {
  TempFolder folder;
  const fs::path settings = folder.Path() / "shared";
  fs::create_directory(settings);
  const fs::path victim = folder.Path() / "victim";
  WriteFile(victim, "precious");
  const fs::path file = settings / "VortexS.txt";
  // Links at every name the writer could once be guessed to use.
  for (const std::string& name : {file.string() + ".tmp" + std::to_string(getpid()),
                                  file.string() + ".tmp", file.string() + ".new"})
    fs::create_symlink(victim, name);

  WriteSettings(file, 6, 1.24, 5);
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadFile(file), "6,,,1.24,5\r\n");
  EXPECT_EQ(Names(settings).size(), 4u) << "a temporary file is left";
}

TEST(SettingsFileSafetyTest, StaleTemporaryFilesGoButALiveWritersStays) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  const auto beside = [&](const char* name) { return folder.Path() / name; };
  WriteFile(beside("VortexS.txt.tmp-dead01"), "6,1000");  // its writer was killed
  WriteFile(beside("VortexS.txt.tmp-dead02"), "");
  WriteFile(beside("VortexS.txt.tmp-live01"), "6,");
  WriteFile(beside("VortexS.txt.tmp-longer-name"), "mine");  // not a temporary file
  WriteFile(beside("Other.txt.tmp-abcdef"), "mine");
  // A writer in another process holds the lock on its temporary file until it renames it.
  const int live = open(beside("VortexS.txt.tmp-live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  WriteSettings(file, 2.5, 1, 0);
  close(live);
  EXPECT_EQ(Names(folder.Path()),
            (std::set<std::string>{"VortexS.txt", "VortexS.txt.tmp-live01",
                                   "VortexS.txt.tmp-longer-name", "Other.txt.tmp-abcdef"}));
  EXPECT_EQ(ReadFile(file), "2.5,,,1,0\r\n");
}

TEST(SettingsFileSafetyTest, WritersKilledMidWriteLeaveNothingAfterTheNextWrite) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  for (int writer = 0; writer < 40; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (;;) WriteSettings(file, writer, 1.24, 5);
      } catch (...) {
        _exit(3);
      }
    }
    // Killed at some point of its writes: often between creating its temporary file
    // and renaming it.
    usleep(static_cast<useconds_t>(300 + writer * 97 % 1500));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer " << writer << " failed: " << status;
  }
  WriteSettings(file, 2.5, 1, 0);
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"VortexS.txt"});
  EXPECT_EQ(ReadFile(file), "2.5,,,1,0\r\n");
}

TEST(SettingsFileSafetyTest, ALinkedFileIsReplacedWhereItLivesAndKeepsItsMode) {
  TempFolder folder;
  const fs::path dotfiles = folder.Path() / "dotfiles";
  const fs::path config = folder.Path() / "config" / "vortex";
  fs::create_directories(dotfiles);
  fs::create_directories(config);
  const fs::path real = dotfiles / "VortexS.txt";
  const fs::path link = config / "VortexS.txt";
  WriteFile(real, "9,,,1,2\r\n");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink("../../dotfiles/VortexS.txt", link);

  WriteSettings(link, 2.5, 1.6, 6);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(ReadFile(real), "2.5,,,1.6,6\r\n");
  EXPECT_EQ(Mode(real), 0640u);
  EXPECT_EQ(Names(dotfiles), std::set<std::string>{"VortexS.txt"});
  EXPECT_EQ(Names(config), std::set<std::string>{"VortexS.txt"});

  // A plain file keeps its mode as well, whatever the umask says.
  const fs::path plain = folder.Path() / "plain.txt";
  WriteFile(plain, "x");
  ASSERT_EQ(chmod(plain.c_str(), 0604), 0);
  WriteDefaultSettings(plain);
  EXPECT_EQ(Mode(plain), 0604u);
  EXPECT_EQ(ReadFile(plain), kDefaultLine);
}

TEST(SettingsFileSafetyTest, AFolderAtThePathIsReportedInPlainWords) {
  TempFolder folder;
  const fs::path file = folder.Path() / "VortexS.txt";
  fs::create_directory(file);
  try {
    WriteSettings(file, 6, 1.24, 5);
    FAIL() << "the write should fail";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.File(), file.string());
    EXPECT_EQ(error.Reason(), "a folder has that name");
  }
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"VortexS.txt"});
}

TEST(SettingsFileSafetyTest, ReasonsAreWordsNotNumbers) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {{EACCES, "access is denied"},     {EPERM, "access is denied"},
               {ENOSPC, "the disk is full"},     {EDQUOT, "the disk is full"},
               {EROFS, "the disk is read-only"}, {EISDIR, "a folder has that name"}};
  for (const auto& c : cases) EXPECT_EQ(SystemReason(c.error), c.reason) << c.error;
  // Errors without words of our own still read as words, starting lower case.
  const std::string other = SystemReason(EXDEV);
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(other.at(0)))) << other;
  EXPECT_EQ(other.find_first_of("0123456789"), std::string::npos) << other;
}

}  // namespace
}  // namespace vortex
