/*
 * Finds an older running copy of this program by walking /proc. Each numeric entry is tested in
 * turn: it must be owned by this user, and its exe must have the same device and inode as
 * /proc/self/exe. It must also run the saver according to RunsTheSaver, and its DISPLAY and
 * WAYLAND_DISPLAY must give the wanted lock name. Start times from /proc/PID/stat order the
 * candidates, and the process id breaks ties, so that of two copies only the later one finds the
 * other.
 */
#include "platform/posix/other_copy.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/posix/instance_lock.h"

namespace vortex {
namespace {

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  // The whole file is read, NULs included; a process that is gone gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Its start, in clock ticks since boot, and whether it is still alive (no zombie);
// nothing when it is gone.
std::optional<unsigned long long> StartOfLiving(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  // The name in parentheses may hold spaces and parentheses: the fields follow the last.
  const size_t close = stat.rfind(')');
  // An empty read, because the process has ended, has no ')' and gives nothing.
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string state, field;
  fields >> state;
  // A zombie (Z) or dead (X) process counts as gone.
  if (state == "Z" || state == "X") return std::nullopt;
  // Field 22 is the start time; the state was field 3.
  for (int number = 4; number < 22; ++number) fields >> field;
  unsigned long long start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

// A variable of the environment the process started with.
const char* EnvironmentValue(const std::string& environment, const std::string& name,
                             std::string& value) {
  const std::string key = name + "=";
  for (size_t at = 0; at < environment.size();) {
    const size_t end = environment.find('\0', at);
    // An entry with no NUL after it runs to the end of the text. The value is kept in the caller's
    // string, so the pointer returned stays valid while that string lives.
    const std::string entry = environment.substr(at, end == std::string::npos ? end : end - at);
    // The key includes '=', so "DISPLAY=" does not match an entry such as "DISPLAY_X=1".
    if (entry.compare(0, key.size(), key) == 0) {
      value = entry.substr(key.size());
      return value.c_str();
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return nullptr;
}

}  // namespace

bool RunsTheSaver(const std::string& arguments) {
  if (arguments.empty()) return true;
  const std::string first = arguments.substr(0, arguments.find('\0'));
  // For example, "/s", "/S" and "/Sfoo" run the saver, while "/c" and "/p" do not.
  return first.size() >= 2 && first[0] == '/' &&
         std::toupper(static_cast<unsigned char>(first[1])) == 'S';
}

std::optional<pid_t> OlderCopyOnDisplay(const std::string& lockName) {
  struct stat program {};
  if (stat("/proc/self/exe", &program) != 0) return std::nullopt;
  const pid_t self = getpid();
  const std::optional<unsigned long long> myStart = StartOfLiving(self);
  // Without this process's own start time, no order can be decided.
  if (!myStart) return std::nullopt;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return std::nullopt;
  std::optional<pid_t> found;
  while (const dirent* entry = readdir(processes)) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" leave `end` on a letter and are skipped, as is this process.
    if (*end != '\0' || number <= 0 || number == self) continue;
    const pid_t pid = static_cast<pid_t>(number);
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat owner {};
    struct stat its {};
    // Another user's /proc/PID/exe cannot be read: same program means same user.
    if (stat(folder.c_str(), &owner) != 0 || owner.st_uid != geteuid()) continue;
    if (stat((folder + "/exe").c_str(), &its) != 0 || its.st_dev != program.st_dev ||
        its.st_ino != program.st_ino)
      continue;
    const std::string commandLine = ProcFile(pid, "cmdline");
    const size_t name = commandLine.find('\0');
    // With no NUL in cmdline, an empty string is passed, and RunsTheSaver counts that as running
    // the saver.
    if (!RunsTheSaver(name == std::string::npos ? "" : commandLine.substr(name + 1))) continue;
    const std::string environment = ProcFile(pid, "environ");
    std::string x, wayland;
    // Lock names are compared, so one server written as ":1" and another as "unix:1.0" still
    // match.
    if (LockNameFor(EnvironmentValue(environment, "DISPLAY", x),
                    EnvironmentValue(environment, "WAYLAND_DISPLAY", wayland)) != lockName)
      continue;
    const std::optional<unsigned long long> start = StartOfLiving(pid);
    // A process gone by now has no start time and is passed over.
    if (start && (*start < *myStart || (*start == *myStart && pid < self))) {
      found = pid;
      break;
    }
  }
  closedir(processes);
  return found;
}

}  // namespace vortex
