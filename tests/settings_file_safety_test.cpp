// The settings file against hostile or broken paths: what is not a regular file, a
// file of gigabytes, planted links and temporary files, a user's own link, a full
// disk. Nothing may hang, end the process or write where the user did not mean.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "core/failure_reason.h"
#include "core/home_folder.h"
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

// Opening a device is already an act on it (a watchdog starts its timer), and
// opening a FIFO lets its waiting writer go on: the reader looks before it opens.
// The kernel reports every open of the node to a watch on it.
TEST(SettingsFileSafetyTest, WhatIsNotAFileIsNeverOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  TempFolder folder;
  const fs::path device = folder.Path() / "watchdog";
  const fs::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << SystemReason(errno);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(device, folder.Path() / "to-watchdog");
  fs::create_symlink(fifo, folder.Path() / "to-fifo");
  for (const char* name : {"watchdog", "fifo", "to-watchdog", "to-fifo"}) {
    const fs::path file = folder.Path() / name;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    EXPECT_THROW(ReadSettingsFields(file), VortexError) << name;
    EXPECT_EQ(Read(file), DefaultSettings()) << name;
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << name << " was opened";
    close(watch);
  }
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
  // Private, as a writer makes its temporary files, unless said otherwise.
  const auto plant = [&](const char* name, const char* contents, mode_t mode = 0600) {
    WriteFile(beside(name), contents);
    ASSERT_EQ(chmod(beside(name).c_str(), mode), 0);
  };
  plant("VortexS.txt.tmp-dead01", "6,1000");  // its writer was killed
  plant("VortexS.txt.tmp-dead02", "");
  plant("VortexS.txt.tmp-live01", "6,");
  plant("VortexS.txt.tmp-longer-name", "mine");  // not a temporary file
  plant("Other.txt.tmp-abcdef", "mine");
  plant("VortexS.txt.tmp-backup", "mine", 0644);  // the user's own copy, by its mode
  // A writer in another process holds the lock on its temporary file until it renames it.
  const int live = open(beside("VortexS.txt.tmp-live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  WriteSettings(file, 2.5, 1, 0);
  close(live);
  EXPECT_EQ(
      Names(folder.Path()),
      (std::set<std::string>{"VortexS.txt", "VortexS.txt.tmp-live01", "VortexS.txt.tmp-longer-name",
                             "Other.txt.tmp-abcdef", "VortexS.txt.tmp-backup"}));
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

// Runs `write` in a child process as user `uid` (with `gid` and the extra group
// `extra`); the child's exit status: 0 when the write succeeded, 1 when it threw.
int WriteAs(uid_t uid, gid_t gid, gid_t extra, const std::function<void()>& write) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {extra};
    if (setgroups(1, groups) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
      _exit(2);
    try {
      write();
    } catch (const FileWriteError&) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uid_t kOther = 65534;  // nobody: stands for another user
constexpr gid_t kShared = 100;   // users: a group files are shared with

std::string FailureOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const FileWriteError& error) {
    return error.Reason();
  }
  return "";
}

// A link is followed only when it and the file it leads to are the running user's:
// root, told to write a user's settings, must not overwrite /etc/passwd through a
// link that user planted.
TEST(SettingsFileSafetyTest, ALinkIsFollowedOnlyWhenItAndItsFileAreTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "planting other users' links takes root";
  TempFolder folder;
  const fs::path link = folder.Path() / "VortexS.txt";
  const fs::path target = folder.Path() / "passwd";
  const struct {
    uid_t linkOwner;
    uid_t targetOwner;
    const char* reason;  // empty when followed
  } cases[] = {
      {kOther, 0, "it is a link of another user's, which is not followed"},
      {0, kOther, "it is a link to a file of another user's, which is not followed"},
      {kOther, kOther, "it is a link of another user's, which is not followed"},
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    fs::remove(link);
    WriteFile(target, "root:x:0:0:root:/root:/bin/bash\n");
    ASSERT_EQ(chown(target.c_str(), c.targetOwner, c.targetOwner), 0);
    fs::create_symlink("passwd", link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    EXPECT_EQ(FailureOf([&] { WriteSettings(link, 1, 1.24, 0); }), c.reason)
        << c.linkOwner << " " << c.targetOwner;
    EXPECT_EQ(ReadFile(target), *c.reason ? "root:x:0:0:root:/root:/bin/bash\n" : "1,,,1.24,0\r\n")
        << c.linkOwner << " " << c.targetOwner;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"VortexS.txt", "passwd"}));
  }
  // A user follows their own link to their own file, and no other.
  ASSERT_EQ(chown(folder.Path().c_str(), kOther, kOther), 0);
  for (const uid_t linkOwner : {kOther, kOther - 1}) {
    fs::remove(link);
    WriteFile(target, "9,,,1,2\r\n");
    ASSERT_EQ(chown(target.c_str(), kOther, kOther), 0);
    fs::create_symlink("passwd", link);
    ASSERT_EQ(lchown(link.c_str(), linkOwner, linkOwner), 0);
    EXPECT_EQ(WriteAs(kOther, kOther, kOther, [&] { WriteSettings(link, 1, 1.24, 0); }),
              linkOwner == kOther ? 0 : 1);
    EXPECT_EQ(ReadFile(target), linkOwner == kOther ? "1,,,1.24,0\r\n" : "9,,,1,2\r\n");
  }
}

// A ~/.config its group may write to lets a member of that group plant a folder, or
// a link to one of theirs, where the user's settings go: the user's save would then
// replace their file (a 0666 one becoming -rw----rw-, theirs no more). Every link on
// the way, and every folder the path ends in, must be the user's (or root's).
TEST(SettingsFileSafetyTest, EveryFolderOnTheWayIsTheUsersOrRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "folders of two users take root";
  constexpr uid_t kGroupMate = kOther - 1;
  TempFolder folder;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const fs::path home = folder.Path() / "home";
  const fs::path config = home / ".config";
  const fs::path mates = folder.Path() / "mate";
  fs::create_directories(config);
  fs::create_directories(home / "dotfiles" / "vortex");
  fs::create_directories(mates / "vortex");
  for (const fs::path& path : {home, config, home / "dotfiles", home / "dotfiles" / "vortex"})
    ASSERT_EQ(chown(path.c_str(), kOther, kShared), 0);
  ASSERT_EQ(chmod(config.c_str(), 02775), 0);
  for (const fs::path& path : {mates, mates / "vortex"})
    ASSERT_EQ(chown(path.c_str(), kGroupMate, kShared), 0);
  ASSERT_EQ(chmod((mates / "vortex").c_str(), 02775), 0);  // shared with the group too
  const fs::path mine = config / "vortex";
  const fs::path matesFile = mates / "vortex" / "VortexS.txt";
  const std::string mate = UserName(kGroupMate);
  const struct {
    const char* what;
    std::function<void()> plant;  // makes ~/.config/vortex, or leaves it missing
    std::string reason;           // empty when written
    fs::path written;             // where the new line lands
  } cases[] = {
      {"a group mate's link to their folder",
       [&] {
         fs::create_symlink(mates / "vortex", mine);
         ASSERT_EQ(lchown(mine.c_str(), kGroupMate, kShared), 0);
       },
       mine.string() + " is a link of " + mate + "'s, which is not followed",
       {}},
      {"the user's link to a group mate's folder",
       [&] {
         fs::create_symlink(mates / "vortex", mine);
         ASSERT_EQ(lchown(mine.c_str(), kOther, kShared), 0);
       },
       "the folder " + (mates / "vortex").string() + " is " + mate + "'s, not yours",
       {}},
      {"the user's link to a group mate's link",
       [&] {
         fs::create_symlink("vortex", mates / "link");
         ASSERT_EQ(lchown((mates / "link").c_str(), kGroupMate, kShared), 0);
         fs::create_symlink(mates / "link", mine);
         ASSERT_EQ(lchown(mine.c_str(), kOther, kShared), 0);
       },
       (mates / "link").string() + " is a link of " + mate + "'s, which is not followed",
       {}},
      {"the user's link at the file into a group mate's folder",
       [&] {
         fs::create_directory(mine);
         ASSERT_EQ(chown(mine.c_str(), kOther, kShared), 0);
         fs::create_symlink(mates / "vortex" / "new.txt", mine / "VortexS.txt");
         ASSERT_EQ(lchown((mine / "VortexS.txt").c_str(), kOther, kShared), 0);
       },
       "the folder " + (mates / "vortex").string() + " is " + mate + "'s, not yours",
       {}},
      {"a folder a group mate made",
       [&] {
         fs::create_directory(mine);
         ASSERT_EQ(chown(mine.c_str(), kGroupMate, kShared), 0);
         ASSERT_EQ(chmod(mine.c_str(), 0777), 0);
       },
       "the folder " + mine.string() + " is " + mate + "'s, not yours",
       {}},
      {"the user's link to their own folder",
       [&] {
         fs::create_symlink(home / "dotfiles" / "vortex", mine);
         ASSERT_EQ(lchown(mine.c_str(), kOther, kShared), 0);
       },
       "", home / "dotfiles" / "vortex" / "VortexS.txt"},
      {"the user's link up and down again",
       [&] {
         fs::create_symlink("../dotfiles/vortex", mine);
         ASSERT_EQ(lchown(mine.c_str(), kOther, kShared), 0);
       },
       "", home / "dotfiles" / "vortex" / "VortexS.txt"},
      {"nothing there yet", [] {}, "", mine / "VortexS.txt"},
  };
  for (const auto& c : cases) {
    fs::remove_all(mine);
    fs::remove(mates / "link");
    fs::remove(home / "dotfiles" / "vortex" / "VortexS.txt");
    WriteFile(matesFile, "9,,,1,2\r\n");
    ASSERT_EQ(chown(matesFile.c_str(), kGroupMate, kShared), 0);
    ASSERT_EQ(chmod(matesFile.c_str(), 0666), 0);
    c.plant();
    struct stat planted {};
    const bool matesFolder = lstat(mine.c_str(), &planted) == 0 && S_ISDIR(planted.st_mode) &&
                             planted.st_uid == kGroupMate;
    if (matesFolder) {
      WriteFile(mine / "VortexS.txt", "9,,,1,2\r\n");
      ASSERT_EQ(chown((mine / "VortexS.txt").c_str(), kGroupMate, kShared), 0);
      ASSERT_EQ(chmod((mine / "VortexS.txt").c_str(), 0666), 0);
    }
    // The child ends with 0 when the write failed for the reason expected, or did not.
    EXPECT_EQ(WriteAs(kOther, kOther, kShared,
                      [&] {
                        const std::string failure =
                            FailureOf([&] { WriteSettings(mine / "VortexS.txt", 1, 1.24, 0); });
                        if (failure == c.reason) _exit(0);
                        std::fprintf(stderr, "failure: \"%s\"\n", failure.c_str());
                        _exit(3);
                      }),
              0)
        << c.what;
    // The group mate's files are as they were, wherever they are.
    for (const fs::path& theirs : {matesFile, matesFolder ? mine / "VortexS.txt" : matesFile}) {
      EXPECT_EQ(ReadFile(theirs), "9,,,1,2\r\n") << c.what;
      struct stat info {};
      ASSERT_EQ(stat(theirs.c_str(), &info), 0) << c.what;
      EXPECT_EQ(info.st_uid, kGroupMate) << c.what;
      EXPECT_EQ(info.st_mode & 07777, 0666u) << c.what;
    }
    EXPECT_EQ(Names(mates / "vortex"), std::set<std::string>{"VortexS.txt"}) << c.what;
    if (!c.written.empty()) {
      EXPECT_EQ(ReadFile(c.written), "1,,,1.24,0\r\n") << c.what;
    }
  }
}

// Once checked, the folder is held: one put at its place later (here just before the
// rename, by another user's link to their folder) is not written in; the write lands
// in the folder that was checked, wherever it has been moved.
TEST(SettingsFileSafetyTest, TheFolderCheckedIsTheFolderWrittenIn) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folder takes root";
  TempFolder folder;
  const fs::path config = folder.Path() / "config";
  const fs::path theirs = folder.Path() / "theirs";
  fs::create_directories(config / "vortex");
  fs::create_directories(theirs);
  WriteFile(theirs / "VortexS.txt", "9,,,1,2\r\n");
  for (const fs::path& path : {theirs, theirs / "VortexS.txt"})
    ASSERT_EQ(chown(path.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chmod((theirs / "VortexS.txt").c_str(), 0666), 0);
  ReplaceFileContents(config / "vortex" / "VortexS.txt", "1,,,1.24,0\r\n", [&] {
    fs::rename(config / "vortex", config / "moved");
    fs::create_symlink(theirs, config / "vortex");
    EXPECT_EQ(lchown((config / "vortex").c_str(), kOther, kOther), 0);
    return true;
  });
  EXPECT_EQ(ReadFile(config / "moved" / "VortexS.txt"), "1,,,1.24,0\r\n");
  EXPECT_EQ(ReadFile(theirs / "VortexS.txt"), "9,,,1,2\r\n");
  EXPECT_EQ(Names(theirs), std::set<std::string>{"VortexS.txt"});
  EXPECT_EQ(Names(config / "moved"), std::set<std::string>{"VortexS.txt"});
}

// Root with another user's HOME (sudo -E, an admin's loop over homes) would leave
// that user a root-owned file, or folder, they can no longer change: refused, naming
// the user to run it as, and nothing is made.
TEST(SettingsFileSafetyTest, RootNeverWritesIntoAnotherUsersFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  TempFolder folder;
  const fs::path home = folder.Path() / "home";
  fs::create_directories(home);
  ASSERT_EQ(chown(home.c_str(), kOther, kOther), 0);
  const std::string reason =
      "it is in a folder of nobody's; run this as nobody, whose screen it is, not as root";
  EXPECT_EQ(
      FailureOf([&] { WriteSettings(home / ".config" / "vortex" / "VortexS.txt", 1, 1.24, 0); }),
      reason);
  WriteFile(home / ".xscreensaver", "programs: x\n");
  EXPECT_EQ(FailureOf([&] { ReplaceFileContents(home / ".xscreensaver", "programs: vortex\n"); }),
            reason);
  EXPECT_EQ(ReadFile(home / ".xscreensaver"), "programs: x\n");
  EXPECT_EQ(Names(home), std::set<std::string>{".xscreensaver"});  // no .config made
  // Root's own folders, however deep in another's: the nearest folder there decides,
  // or the link there, when the user linked their folder to one of root's.
  const fs::path rootsOwn = home / "roots";
  fs::create_directories(rootsOwn);
  EXPECT_EQ(FailureOf([&] { WriteSettings(rootsOwn / "VortexS.txt", 1, 1.24, 0); }), "");
  fs::create_symlink(rootsOwn, home / ".config");
  ASSERT_EQ(lchown((home / ".config").c_str(), kOther, kOther), 0);
  EXPECT_EQ(FailureOf([&] { WriteSettings(home / ".config" / "VortexS.txt", 1, 1.24, 0); }),
            reason);
}

// The group the file was shared with, and the owner where the process may give it,
// stay; so does the mode, with the owner's read added back (a file of theirs the
// saver cannot read is of no use). A file its owner made read-only is refused.
TEST(SettingsFileSafetyTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users and groups take root";
  TempFolder folder;
  // Root writes in a folder of its own (as /tmp), the user in theirs.
  const fs::path usersFolder = folder.Path() / "user";
  fs::create_directories(usersFolder);
  ASSERT_EQ(chown(usersFolder.c_str(), kOther, kOther), 0);
  const struct {
    bool asRoot;
    uid_t owner;  // of the file before; the user's group is kOther, the shared one kShared
    mode_t mode;
    uid_t ownerAfter;
    gid_t groupAfter;
    mode_t after;
    const char* reason;  // empty when written
  } cases[] = {
      {true, kOther, 0640, kOther, kShared, 0640, ""},
      {false, kOther, 0640, kOther, kShared, 0640, ""},
      {false, kOther, 0660, kOther, kShared, 0660, ""},
      {false, kOther, 0200, kOther, kShared, 0600, ""},
      {false, kOther, 0444, kOther, kShared, 0444, "it is read-only (mode 0444)"},
      {true, kOther, 0444, kOther, kShared, 0444, "it is read-only (mode 0444)"},
      {false, kOther, 0000, kOther, kShared, 0000,
       "it is neither readable nor writable (mode 0000)"},
      // A file root left in the user's folder, of a group the user is not in: theirs
      // again, and that group's permissions go with it rather than to theirs.
      {false, 0, 0664, kOther, kOther, 0604, ""},
  };
  for (const auto& c : cases) {
    const std::string what =
        (c.asRoot ? "root, " : "user, ") + std::to_string(c.owner) + ", " + std::to_string(c.mode);
    const fs::path file = (c.asRoot ? folder.Path() : usersFolder) / "VortexS.txt";
    WriteFile(file, "9,,,1,2\r\n");
    ASSERT_EQ(chown(file.c_str(), c.owner, c.owner == 0 ? 0 : kShared), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const auto write = [&] { WriteSettings(file, 1, 1.24, 0); };
    if (c.asRoot)
      EXPECT_EQ(FailureOf(write), c.reason) << what;
    else  // the child ends with 0 when the write failed for the reason expected, or did not
      EXPECT_EQ(WriteAs(kOther, kOther, kShared,
                        [&] {
                          if (FailureOf(write) != c.reason) _exit(3);
                        }),
                0)
          << what;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.ownerAfter) << what;
    EXPECT_EQ(info.st_gid, c.groupAfter) << what;
    EXPECT_EQ(info.st_mode & 07777, c.after) << what;
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadFile(file), *c.reason ? "9,,,1,2\r\n" : "1,,,1.24,0\r\n") << what;
  }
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
