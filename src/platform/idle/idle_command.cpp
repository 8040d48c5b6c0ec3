/*
 * Carries out the three idle commands on top of a per-session lock. Watch takes the lock, writes
 * its process id into the lock file and runs the watcher loop in this process. Enable writes the
 * autostart entry, stops this session's watcher and forks a detached new one. Disable removes the
 * entry and stops every watcher that RunningWatchers lists. Every failure says one line on stderr
 * through Refuse and ends with status 1.
 */
#include "platform/idle/idle_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/idle/autostart_entry.h"
#include "platform/idle/idle_options.h"
#include "platform/idle/idle_sources.h"
#include "platform/idle/idle_watcher.h"
#include "platform/idle/saver_daemons.h"
#include "platform/idle/watcher_lock.h"
#include "platform/posix/instance_lock.h"
#include "core/atomic_replace.h"
#include "core/folders_on_the_way.h"

namespace vortex {
namespace {

// How long --on-idle-enable and --on-idle-disable wait for a watcher to start or end.
constexpr auto kWatcherWait = std::chrono::seconds(5);
// Without its lock a watcher could neither be found nor stopped, and a second one of
// the session would go unnoticed.
constexpr char kNoLock[] =
    "no private folder for the watcher's lock (the session's /run/user folder, or "
    "~/.cache/vortex shut to other users): the watcher does not run without it";

// Always returns 1, so callers can return it as the exit status; the bool helpers compare it with
// 0 to get false.
int Refuse(const std::string& line) {
  std::fprintf(stderr, "vortex: %s\n", line.c_str());
  return 1;
}

std::string ThisProgram() {
  std::error_code error;
  // The running binary's own path, so the watcher and its runs exec the same program; the bare
  // name is the fallback when the link cannot be read.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("vortex") : self.string();
}

// Where a saver daemon runs, it is the one to start Vortex.
bool RefusedForDaemon() {
  const char* display = std::getenv("DISPLAY");
  const std::string daemon = RunningSaverDaemon(display != nullptr ? display : "");
  if (daemon.empty()) return false;
  Refuse(daemon + " runs in this session and starts the screen saver itself: pick Vortex in " +
         (daemon == "xscreensaver" ? "xscreensaver-settings (after vortex --xscreensaver-add)"
                                   : "its screensaver settings") +
         " instead, so that two savers never fight");
  return true;
}

// Unknown means the lock could not be tried at all (no private folder), which is not the same as
// no watcher.
enum class WatcherState { None, Running, Unknown };

std::string SessionName(const std::string& session) {
  return session.empty() ? std::string("the session without a display") : session;
}

// Whether a watcher holds this session's lock, and its process id when it does.
WatcherState FindWatcher(pid_t& pid) {
  InstanceLock probe;
  // Taking the lock succeeds only when no watcher holds it; HeldElsewhere falls through to reading
  // the id the holder wrote.
  const LockOutcome outcome = probe.Take(LockFolders(), WatcherLockName());
  if (outcome == LockOutcome::Unavailable) return WatcherState::Unknown;
  if (outcome == LockOutcome::Taken) return WatcherState::None;
  std::ifstream file(probe.File());
  pid = 0;
  // pid stays 0 when the file holds no number yet, as between a watcher taking the lock and
  // writing its id.
  file >> pid;
  return WatcherState::Running;
}

bool StillRuns(const RunningWatcher& watcher) {
  for (const RunningWatcher& running : RunningWatchers(LockFolders()))
    if (running.session == watcher.session && running.pid == watcher.pid) return true;
  return false;
}

// Ends a watcher; false, with a line said, when it still runs after kWatcherWait.
bool StopWatcher(const RunningWatcher& watcher) {
  // With no known id nothing is signalled, and the loop only waits for the watcher to go on its
  // own, polling every 50 ms.
  if (watcher.pid > 0) kill(watcher.pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kWatcherWait;
  while (StillRuns(watcher)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      Refuse("the watcher of " + SessionName(watcher.session) + " (process " +
             std::to_string(watcher.pid) + ") did not end within 5 seconds");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// This session's watcher, when one runs; false when it would not end.
bool StopSessionWatcher() {
  const std::string session =
      WatchedSession(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  for (const RunningWatcher& watcher : RunningWatchers(LockFolders()))
    if (watcher.session == session && !StopWatcher(watcher)) return false;
  return true;
}

int Watch(const IdleCommand& command) {
  if (RefusedForDaemon()) return 1;
  InstanceLock lock;
  const LockOutcome outcome = lock.Take(LockFolders(), WatcherLockName());
  if (outcome == LockOutcome::Unavailable) return Refuse(kNoLock);
  if (outcome == LockOutcome::HeldElsewhere) {
    pid_t pid = 0;
    FindWatcher(pid);
    return Refuse("Vortex already watches this session for idleness (process " +
                  std::to_string(pid) + "); vortex --on-idle-disable stops it");
  }
  // The id goes into the lock file only once the lock is held, for FindWatcher and
  // --on-idle-disable to read.
  std::ofstream(lock.File()) << getpid() << '\n';
  std::string note;
  const std::unique_ptr<IdleSource> source = ConnectIdleSource(command.ms, note);
  if (!source) return Refuse(kNoIdleSource);
  std::fprintf(stderr, "vortex: a run starts after %s without input (%s)\n",
               MinutesPhrase(command.minutes).c_str(), source->Name());
  if (!note.empty()) std::fprintf(stderr, "vortex: %s\n", note.c_str());
  // Each run execs this same program with /S; the watcher loop's status becomes the command's.
  return WatchForIdle(*source, command.ms, {ThisProgram(), "/S"});
}

// A watcher of its own session, outliving this process; false with a line said when
// it did not start.
bool StartWatcher(const IdleCommand& command) {
  const std::string program = ThisProgram();
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session detaches the child from this terminal so it outlives the command; its standard
    // streams go to /dev/null.
    setsid();
    const int nothing = open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2}) dup2(nothing, fd);
    execl(program.c_str(), program.c_str(), "--on-idle", command.minutes.c_str(), nullptr);
    _exit(127);
  }
  if (pid < 0) return Refuse("cannot start the watcher") == 0;
  const auto deadline = std::chrono::steady_clock::now() + kWatcherWait;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t running = 0;
    // Success needs the lock held by this very child, not by some other watcher that started
    // meanwhile.
    if (FindWatcher(running) == WatcherState::Running && running == pid) return true;
    int status = 0;
    // A child that exits early, such as one that found the lock taken, is reaped here and reported
    // with its status.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      Refuse("the watcher ended at once, with status " + std::to_string(WEXITSTATUS(status)));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Refuse returns 1, so this says the line and yields false.
  return Refuse("the watcher did not start within 5 seconds") == 0;
}

int Enable(const IdleCommand& command) {
  if (RefusedForDaemon()) return 1;
  pid_t running = 0;
  // Only checks that the lock folder is usable; a running watcher is dealt with later by
  // StopSessionWatcher.
  if (FindWatcher(running) == WatcherState::Unknown) return Refuse(kNoLock);
  std::string note;
  std::string sourceName;
  {
    // Connected only to prove a source exists and keep its name and note; the block closes it
    // before the new watcher connects its own.
    const std::unique_ptr<IdleSource> source = ConnectIdleSource(command.ms, note);
    if (!source) return Refuse(kNoIdleSource);
    sourceName = source->Name();
  }
  const std::filesystem::path entry = AutostartEntryFile();
  if (entry.empty()) return Refuse("no home folder to keep the autostart entry in");
  try {
    // Written before any watcher is touched, so when stopping or starting fails the entry still
    // starts one at the next login.
    ReplaceFileContents(entry, AutostartEntry(ThisProgram(), command.minutes));
  } catch (const FileWriteError& failure) {
    return Refuse(failure.what());
  } catch (const std::invalid_argument& refused) {
    return Refuse(refused.what());
  }
  if (!StopSessionWatcher() || !StartWatcher(command)) {
    std::fprintf(stderr, "vortex: %s is written: a watcher starts at the next login\n",
                 entry.c_str());
    return 1;
  }
  std::printf(
      "Vortex now starts after %s without input (%s), from now on and at every "
      "login (%s). vortex --on-idle-disable turns that off.\n",
      MinutesPhrase(command.minutes).c_str(), sourceName.c_str(), entry.c_str());
  if (!note.empty()) std::printf("%s\n", note.c_str());
  return 0;
}

int Disable() {
  const std::filesystem::path entry = AutostartEntryFile();
  // Removed only from the user's own folder, as it is written: never through a link
  // another user planted on the way.
  try {
    if (!entry.empty()) {
      // Both checks throw FileWriteError when the path runs through another user's folder; an
      // empty path, meaning no home folder, skips them and removes nothing.
      RefuseRootInOthersFolder(entry);
      RefuseOthersFoldersOnTheWay(entry);
    }
  } catch (const FileWriteError& refused) {
    return Refuse("cannot remove " + entry.string() + ": " + refused.Reason());
  }
  std::error_code error;
  // remove returns false without an error when the file is absent, so a missing entry is not a
  // failure.
  const bool removed = !entry.empty() && std::filesystem::remove(entry, error);
  if (error) return Refuse("cannot remove " + entry.string() + ": " + error.message());
  // Every watcher of the user's, whatever session this command runs in: the entry
  // that started them is gone.
  std::vector<std::string> stopped;
  bool allEnded = true;
  for (const RunningWatcher& watcher : RunningWatchers(LockFolders())) {
    if (StopWatcher(watcher))
      stopped.push_back("the watcher of " + SessionName(watcher.session) + " (process " +
                        std::to_string(watcher.pid) + ")");
    else
      allEnded = false;
  }
  // Nothing removed and nothing stopped: status 0, unless some watcher would not end.
  if (!removed && stopped.empty()) {
    if (allEnded) std::puts("Vortex was not set to start when idle: nothing to turn off.");
    return allEnded ? 0 : 1;
  }
  std::string done = "Vortex no longer starts when idle";
  if (removed) done += ": removed " + entry.string();
  for (std::size_t i = 0; i < stopped.size(); ++i)
    done += (i == 0 ? (removed ? ", stopped " : ": stopped ") : ", ") + stopped[i];
  std::puts((done + ".").c_str());
  // Status 1 when any watcher outlived its 5 seconds, even though the rest was done.
  return allEnded ? 0 : 1;
}

}  // namespace

int RunIdleCommand(const std::vector<std::string>& arguments) {
  IdleCommand command;
  try {
    command = ParseIdleCommand(arguments);
  } catch (const std::invalid_argument& refused) {
    return Refuse(refused.what());
  }
  switch (command.action) {
    case IdleAction::Watch: return Watch(command);
    case IdleAction::Enable: return Enable(command);
    case IdleAction::Disable: return Disable();
  }
  return 1;
}

}  // namespace vortex
