// The lock that tells a second copy of vortex from the first: only a folder and a
// file of this user's own count, and a lock another user made never says that
// another copy runs.
#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

TEST(InstanceLockTest, TheRuntimeFolderComesFirstThenTheUsersCache) {
  const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  setenv("XDG_CACHE_HOME", "/home/u/.cache", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(LockFolders(), (std::vector<fs::path>{"/run/user/7", "/home/u/.cache/vortex"}));
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(LockFolders(), (std::vector<fs::path>{"/home/u/.cache/vortex"}));
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace vortex
