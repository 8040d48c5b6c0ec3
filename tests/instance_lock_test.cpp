// The lock that tells a second copy of vortex from the first: only a folder and a
// file of this user's own count, and a lock another user made never says that
// another copy runs.
#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "scoped_environment.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

fs::path Folder(const TempFolder& temp, const char* name, mode_t mode) {
  const fs::path folder = temp.Path() / name;
  fs::create_directory(folder);
  chmod(folder.c_str(), mode);
  return folder;
}

TEST(InstanceLockTest, TheFirstCopyTakesItAndASecondFindsItHeld) {
  TempFolder temp;
  const fs::path runtime = Folder(temp, "run", 0700);
  InstanceLock first, second;
  EXPECT_EQ(first.Take({runtime}), LockOutcome::Taken);
  EXPECT_EQ(first.File(), runtime / "vortex.lock");
  EXPECT_EQ(second.Take({runtime}), LockOutcome::HeldElsewhere);

  struct stat info {};
  ASSERT_EQ(stat((runtime / "vortex.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(InstanceLockTest, FoldersOthersCanWriteToAreSkippedForAPrivateOne) {
  TempFolder temp;
  const struct {
    const char* name;
    mode_t mode;
  } unfit[] = {{"shared", 0777}, {"sticky", 01777}, {"group", 0770}};
  std::vector<fs::path> folders = {"relative/folder", temp.Path() / "a-file"};
  WriteFile(temp.Path() / "a-file", "");
  for (const auto& c : unfit) folders.push_back(Folder(temp, c.name, c.mode));
  const fs::path cache = temp.Path() / "cache" / "vortex";  // made private on first use
  folders.push_back(cache);

  InstanceLock lock;
  EXPECT_EQ(lock.Take(folders), LockOutcome::Taken);
  EXPECT_EQ(lock.File(), cache / "vortex.lock");
  struct stat info {};
  ASSERT_EQ(stat(cache.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& c : unfit)
    EXPECT_FALSE(fs::exists(temp.Path() / c.name / "vortex.lock")) << c.name;
}

TEST(InstanceLockTest, ALockFileThatIsNotPrivatelyOursNeverDecides) {
  TempFolder temp;
  const fs::path runtime = Folder(temp, "run", 0700);
  const fs::path file = runtime / "vortex.lock";
  const struct {
    const char* name;
    bool needsRoot;
    void (*plant)(const fs::path&);
  } cases[] = {
      {"readable by all", false,
       [](const fs::path& f) {
         WriteFile(f, "");
         chmod(f.c_str(), 0644);
       }},
      {"a link", false, [](const fs::path& f) { fs::create_symlink("/etc/hostname", f); }},
      {"a folder", false, [](const fs::path& f) { fs::create_directory(f); }},
      {"another user's", true,
       [](const fs::path& f) {
         WriteFile(f, "");
         chmod(f.c_str(), 0600);
         [[maybe_unused]] const int changed = chown(f.c_str(), kNobody, kNobody);
       }},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    fs::remove_all(file);
    c.plant(file);
    // Whoever planted it holds a lock on it, as a copy of vortex would.
    const int planted = open(file.c_str(), O_RDONLY | O_NOFOLLOW);
    if (planted >= 0) flock(planted, LOCK_EX | LOCK_NB);
    InstanceLock lock;
    EXPECT_EQ(lock.Take({runtime}), LockOutcome::Unavailable) << c.name;
    // With a private folder after it, that one decides.
    InstanceLock fallback;
    EXPECT_EQ(fallback.Take({runtime, Folder(temp, "cache", 0700)}), LockOutcome::Taken) << c.name;
    if (planted >= 0) close(planted);
  }
}

// The session's folder counts only when it is the user's and private; it is never
// made. The cache folder of the home comes after it.
TEST(InstanceLockTest, TheLockLivesInThePrivateRuntimeFolderThenTheCache) {
  TempFolder temp;
  const fs::path runtime = temp.Path() / "run-user";
  const fs::path home = temp.Path() / "home";
  const fs::path cache = home / ".cache" / "vortex";
  const struct {
    const char* name;
    int mode;     // of the runtime folder; -1: missing
    uid_t owner;  // 0: the running user
    std::vector<fs::path> folders;
  } cases[] = {
      {"private and ours", 0700, 0, {runtime, cache}},
      {"missing", -1, 0, {cache}},
      {"readable by others", 0755, 0, {cache}},
      {"another user's", 0700, kNobody, {cache}},
  };
  for (const auto& c : cases) {
    if (c.owner != 0 && geteuid() != 0) continue;
    fs::remove_all(runtime);
    if (c.mode >= 0) Folder(temp, "run-user", static_cast<mode_t>(c.mode));
    if (c.owner != 0) {
      ASSERT_EQ(chown(runtime.c_str(), c.owner, -1), 0);
    }
    EXPECT_EQ(LockFolders(runtime, home), c.folders) << c.name;
  }
  fs::remove_all(runtime);
  EXPECT_EQ(LockFolders(runtime, ""), std::vector<fs::path>{}) << "no place at all";
}

// Every copy of one user looks in the same place, whatever its environment says: a
// copy started without XDG_RUNTIME_DIR used to miss the lock of one started with it.
TEST(InstanceLockTest, TheEnvironmentDoesNotMoveTheLock) {
  const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  const auto expected =
      LockFolders("/run/user/" + std::to_string(geteuid()), getpwuid(geteuid())->pw_dir);
  const char* environments[][3] = {{"/tmp/run", "/tmp/cache", "/tmp/home"},
                                   {nullptr, nullptr, nullptr},
                                   {"relative", "", "/elsewhere"}};
  for (const auto& values : environments) {
    ScopedEnvironment environment;
    for (size_t i = 0; i < 3; ++i) environment.Set(names[i], values[i]);
    EXPECT_EQ(LockFolders(), expected) << (values[0] ? values[0] : "(unset)");
  }
}

// One lock per display, as the window search looks at one display; the screen
// number does not make another display.
TEST(InstanceLockTest, EachDisplayHasItsOwnLock) {
  const struct {
    const char* display;
    const char* wayland;
    const char* name;
  } cases[] = {
      {":1", nullptr, "vortex-:1.lock"},
      {":1.0", "wayland-0", "vortex-:1.lock"},
      {"localhost:10.0", nullptr, "vortex-localhost:10.lock"},
      {"/tmp/launch/org.x:0", nullptr, "vortex-_tmp_launch_org.x:0.lock"},
      {nullptr, "wayland-1", "vortex-wayland-1.lock"},
      {"", nullptr, "vortex.lock"},
      {nullptr, nullptr, "vortex.lock"},
  };
  for (const auto& c : cases) {
    ScopedEnvironment environment;
    environment.Set("DISPLAY", c.display);
    environment.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(LockName(), c.name) << (c.display ? c.display : "(unset)");
    // Another program's locks are named the same way, apart from the saver's.
    EXPECT_EQ(LockName("vortex-on-idle"), "vortex-on-idle" + std::string(c.name).substr(6));
  }
}

}  // namespace
}  // namespace vortex
