// The idle watcher's pure parts: its command line, its autostart entry, the search
// for a saver daemon that runs and the watchers' locks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/idle/autostart_entry.h"
#include "platform/idle/idle_options.h"
#include "platform/idle/saver_daemons.h"
#include "platform/idle/watcher_lock.h"
#include "platform/posix/instance_lock.h"
#include "scoped_environment.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// The watcher is asked for only by these three options spelled with two dashes; the same option
// after another argument, as with "/S" first, does not count, and neither does an empty command
// line.
TEST(IdleOptionsTest, OnlyTheThreeOptionsAskForTheWatcher) {
  EXPECT_TRUE(WantsIdleCommand({"--on-idle", "5"}));
  EXPECT_TRUE(WantsIdleCommand({"--on-idle-enable"}));
  EXPECT_TRUE(WantsIdleCommand({"--on-idle-disable"}));
  EXPECT_FALSE(WantsIdleCommand({}));
  EXPECT_FALSE(WantsIdleCommand({"/S", "--on-idle"}));
  EXPECT_FALSE(WantsIdleCommand({"-on-idle", "5"}));
}

// Milliseconds are minutes times 60000, so 0.03 gives 1800 and 1440 gives 86400000, one day; the
// minutes text is kept as typed (".5" stays ".5"), --on-idle-enable without a value takes "3", and
// --on-idle-disable has no minutes and 0 ms.
TEST(IdleOptionsTest, MinutesBecomeMilliseconds) {
  struct Case {
    Arguments arguments;
    IdleAction action;
    std::string minutes;
    std::uint64_t ms;
  };
  const Case cases[] = {
      {{"--on-idle", "5"}, IdleAction::Watch, "5", 300000},
      {{"--on-idle", "0.03"}, IdleAction::Watch, "0.03", 1800},
      {{"--on-idle", ".5"}, IdleAction::Watch, ".5", 30000},
      {{"--on-idle", "0.01"}, IdleAction::Watch, "0.01", 600},
      {{"--on-idle", "1440"}, IdleAction::Watch, "1440", 86400000},
      {{"--on-idle-enable"}, IdleAction::Enable, "3", 180000},
      {{"--on-idle-enable", "2.5"}, IdleAction::Enable, "2.5", 150000},
      {{"--on-idle-disable"}, IdleAction::Disable, "", 0},
  };
  // The last argument names the failing case in the trace, which tells the rows apart since no two
  // end alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const IdleCommand command = ParseIdleCommand(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.minutes, c.minutes);
    EXPECT_EQ(command.ms, c.ms);
  }
}

// The range is 0.01 to 1440 minutes with both ends taken, so 0.009 and 1441 fall just outside it;
// units, an empty value and "nan" are refused as no number, and a value too many is refused by
// option.
TEST(IdleOptionsTest, RefusesWhatIsNoTimeOrTooMuch) {
  const std::pair<Arguments, std::string> cases[] = {
      {{"--on-idle"}, "--on-idle needs MINUTES"},
      {{"--on-idle", "0"}, "MINUTES must be a number from 0.01 to 1440, not \"0\""},
      {{"--on-idle", "0.009"}, "not \"0.009\""},
      {{"--on-idle", "-5"}, "not \"-5\""},
      {{"--on-idle", "1441"}, "not \"1441\""},
      {{"--on-idle", "5m"}, "not \"5m\""},
      {{"--on-idle", ""}, "not \"\""},
      {{"--on-idle-enable", "nan"}, "not \"nan\""},
      {{"--on-idle", "5", "6"}, "--on-idle takes one value, not \"6\""},
      {{"--on-idle-disable", "5"}, "--on-idle-disable takes nothing, not \"5\""},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.back());
    // A call that returns is a failure; only std::invalid_argument is caught, and each expected
    // message need only appear somewhere in what() rather than match it whole.
    try {
      ParseIdleCommand(arguments);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& refused) {
      EXPECT_NE(std::string(refused.what()).find(message), std::string::npos) << refused.what();
    }
  }
}

// Gives the value of the Exec key: 6 is the length of "\nExec=", and the value runs to the next
// line break, so "...\nExec=a b\n" gives "a b".
std::string ExecLine(const std::string& entry) {
  const auto at = entry.find("\nExec=");
  return entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
}

// The phrase keeps the minutes text as typed; "1", "1.0" and "01" all read as one minute, while
// "11", "1.5" and "0.01" take the plural.
TEST(IdleOptionsTest, OneMinuteIsSingular) {
  const std::pair<std::string, std::string> cases[] = {
      {"1", "1 minute"},      {"1.0", "1.0 minute"},    {"01", "01 minute"},
      {"1.5", "1.5 minutes"}, {"0.5", "0.5 minutes"},   {"3", "3 minutes"},
      {"10", "10 minutes"},   {"0.01", "0.01 minutes"}, {"11", "11 minutes"},
  };
  for (const auto& [minutes, phrase] : cases) EXPECT_EQ(MinutesPhrase(minutes), phrase);
}

TEST(AutostartEntryTest, ExecQuotesTheProgramOnlyWhereItMust) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/vortex", "/usr/bin/vortex --on-idle 5"},
      {"/opt/v-2.1/bin/vortex", "/opt/v-2.1/bin/vortex --on-idle 5"},
      {"/home/a b/vortex", R"("/home/a b/vortex" --on-idle 5)"},
      {"/home/$USER/vortex", R"("/home/\\$USER/vortex" --on-idle 5)"},
      {"/x/\"q\"/vortex", R"("/x/\\"q\\"/vortex" --on-idle 5)"},
      {"/x/back\\slash", R"("/x/back\\\\slash" --on-idle 5)"},
      {"/x/100%/vortex", R"("/x/100%%/vortex" --on-idle 5)"},
  };
  for (const auto& [program, exec] : cases) EXPECT_EQ(ExecLine(AutostartEntry(program, "5")), exec);
}

// No value of a desktop entry holds a control character: a line break in the
// program's path would end the Exec line and start keys of the path's choosing.
// Refused, in one line that shows the character.
TEST(AutostartEntryTest, RefusesAProgramPathWithAControlCharacter) {
  // A line feed is shown as \n and the other characters as \x with two hex digits; tab and DEL
  // (0x7f) count as control characters too.
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/x\nName=Other/vortex", "/opt/x\\nName=Other/vortex"},
      {"/opt/x\r/vortex", "/opt/x\\x0d/vortex"},
      {"/opt/a\tb/vortex", "/opt/a\\x09b/vortex"},
      {"/opt/\x1b[31m/vortex", "/opt/\\x1b[31m/vortex"},
      {"/opt/x\x7f/vortex", "/opt/x\\x7f/vortex"},
  };
  for (const auto& [program, shown] : cases) {
    try {
      AutostartEntry(program, "5");
      ADD_FAILURE() << shown << ": accepted";
    } catch (const std::invalid_argument& refused) {
      const std::string message = refused.what();
      EXPECT_NE(message.find(shown), std::string::npos) << message;
      EXPECT_NE(message.find("control character"), std::string::npos) << message;
      // The message carries none of the refused characters raw, so it stays on one line of output.
      EXPECT_EQ(message.find_first_of("\n\r\t\x1b\x7f"), std::string::npos) << message;
    }
  }
}

// What the desktop reads is what desktop-file-validate checks: every program path
// that is taken gives a valid entry.
TEST(AutostartEntryTest, EveryEntryTakenIsValid) {
  // command -v fails, and system returns nonzero, when the validator is not on the PATH.
  if (std::system("command -v desktop-file-validate >/dev/null") != 0)
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is missing";
  TempFolder folder;
  const fs::path file = folder.Path() / "vortex-on-idle.desktop";
  // The list adds a backtick and a UTF-8 path to the quoting cases; the path with a line break is
  // refused and skipped.
  for (const char* program : {"/usr/bin/vortex", "/home/a b/vortex", "/home/$USER/`x`/vortex",
                              "/x/\"q\"/vortex", "/x/back\\slash", "/x/100%/vortex",
                              "/x/\xc3\xa9t\xc3\xa9/vortex", "/opt/x\nName=Other/vortex"}) {
    std::string entry;
    try {
      entry = AutostartEntry(program, "0.5");
    } catch (const std::invalid_argument&) {
      continue;  // refused, above
    }
    // Each entry overwrites the one file, written in binary so its bytes reach the validator
    // unchanged; the validator's report goes to stderr and so shows in the test log.
    std::ofstream(file, std::ios::binary) << entry;
    const std::string check = "desktop-file-validate '" + file.string() + "' >&2";
    EXPECT_EQ(std::system(check.c_str()), 0) << program << ":\n" << entry;
  }
}

TEST(AutostartEntryTest, IsAnApplicationTheDesktopStartsAtLogin) {
  const std::string entry = AutostartEntry("/usr/bin/vortex", "0.5");
  // rfind from position 0 finding the text at 0 means the entry begins with the group header and
  // its Type line.
  EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  EXPECT_NE(entry.find("\nName="), std::string::npos);
  EXPECT_NE(entry.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
  EXPECT_EQ(ExecLine(entry), "/usr/bin/vortex --on-idle 0.5");
  EXPECT_NE(
      entry.find("\nComment=Starts the Vortex screen saver after 0.5 minutes without input\n"),
      std::string::npos);
  // The Comment line uses the same phrase as MinutesPhrase, singular for "1".
  EXPECT_NE(AutostartEntry("/usr/bin/vortex", "1").find(" after 1 minute without input\n"),
            std::string::npos);
}

TEST(AutostartEntryTest, LivesInTheUsersAutostartFolder) {
  ScopedEnvironment environment;
  environment.Set("HOME", "/home/someone");
  environment.Set("XDG_CONFIG_HOME", "/tmp/config");
  // An absolute XDG_CONFIG_HOME holds the autostart folder; otherwise, relative or unset, it is
  // .config under HOME.
  EXPECT_EQ(AutostartEntryFile(), "/tmp/config/autostart/vortex-on-idle.desktop");
  environment.Set("XDG_CONFIG_HOME", "relative/config");  // ignored, as XDG says
  EXPECT_EQ(AutostartEntryFile(), "/home/someone/.config/autostart/vortex-on-idle.desktop");
  environment.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(AutostartEntryFile(), "/home/someone/.config/autostart/vortex-on-idle.desktop");
}

// A stand-in for /proc: a folder per process holding its command name, its command
// line and its environment (both NUL-separated, as the kernel gives them).
void AddProcess(const std::filesystem::path& proc, const std::string& pid, const std::string& comm,
                const std::string& display = ":0", const std::vector<std::string>& arguments = {}) {
  std::filesystem::create_directories(proc / pid);
  // The command name ends in a line break, as the kernel writes it.
  std::ofstream(proc / pid / "comm") << comm << '\n';
  std::ofstream cmdline(proc / pid / "cmdline", std::ios::binary);
  // Each argument ends in a NUL; no arguments leave an empty cmdline file.
  for (const std::string& argument : arguments) cmdline << argument << '\0';
  std::ofstream(proc / pid / "environ", std::ios::binary)
      << "HOME=/home/someone" << '\0' << "DISPLAY=" << display << '\0' << "LANG=C" << '\0';
}

// The kernel keeps 15 characters of a command name, so the daemons are matched by those and
// reported by their full names; process 1 stands beside them as a process that is no daemon.
TEST(SaverDaemonsTest, FindsTheDaemonsByTheirNamesAsTheKernelKeepsThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"xscreensaver", "xscreensaver"},
      {"mate-screensave", "mate-screensaver"},  // 15 characters kept
      {"xfce4-screensav", "xfce4-screensaver"},
      {"xscreensaver-sy", ""},  // xscreensaver-systemd alone is no daemon
      {"xscreensaver-se", ""},  // nor its settings
      {"xscreensave", ""},
  };
  for (const auto& [comm, daemon] : cases) {
    TempFolder proc;
    AddProcess(proc.Path(), "1", "systemd");
    AddProcess(proc.Path(), "4711", comm);
    EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), daemon) << comm;
  }
}

TEST(SaverDaemonsTest, OnlyThisUsersProcessesCount) {
  TempFolder proc;
  // "self" is no number, so its folder is no process.
  AddProcess(proc.Path(), "self", "xscreensaver");  // no process id
  EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), "");
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  AddProcess(proc.Path(), "812", "xscreensaver");
  // The folder's owner is what makes the process another user's; 65534 is taken as a user other
  // than root.
  ASSERT_EQ(chown((proc.Path() / "812").c_str(), 65534, 65534), 0);
  EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), "");
  AddProcess(proc.Path(), "813", "mate-screensave");
  // After the skipped process, a daemon of this user is still found.
  EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), "mate-screensaver");
}

TEST(SaverDaemonsTest, OnlyADaemonOnThisSessionsDisplayCounts) {
  struct Case {
    std::string ours;                    // this session's DISPLAY
    std::string theirs;                  // the daemon's DISPLAY
    std::vector<std::string> arguments;  // the daemon's command line
    bool counts;
  };
  // The screen number and a "unix" host are ignored, ":1" is not ":10", another host never
  // matches, and a -display or --display argument wins over the daemon's environment; an empty
  // DISPLAY on either side never matches.
  const Case cases[] = {
      {":0", ":0", {"xscreensaver", "-no-splash"}, true},
      {":0", ":0.0", {"xscreensaver"}, true},
      {":0.0", ":0", {"xscreensaver"}, true},
      {"unix:0", ":0", {"xscreensaver"}, true},
      {":0", ":1", {"xscreensaver"}, false},
      {":1", ":10", {"xscreensaver"}, false},
      {":10", ":1.0", {"xscreensaver"}, false},
      {"otherhost:0", ":0", {"xscreensaver"}, false},
      {":1", ":0", {"xscreensaver", "-display", ":1"}, true},
      {":0", ":0", {"xscreensaver", "-display", ":1"}, false},
      {":1", ":0", {"mate-screensaver", "--display", ":1.0"}, true},
      {":0", "", {"xscreensaver"}, false},  // no display: no daemon of any session
      {"", ":0", {"xscreensaver"}, false},  // no X display here: a Wayland session
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ours + " against " + c.theirs + " " + c.arguments.back());
    TempFolder proc;
    AddProcess(proc.Path(), "1", "systemd");
    // The command name is the first argument cut to 15 characters, and the full first argument is
    // what the search must report.
    AddProcess(proc.Path(), "4711", c.arguments.front().substr(0, 15), c.theirs, c.arguments);
    EXPECT_EQ(RunningSaverDaemon(c.ours, proc.Path()), c.counts ? c.arguments.front() : "");
  }
}

TEST(SaverDaemonsTest, ADaemonWhoseDisplayCannotBeReadCounts) {
  TempFolder proc;
  AddProcess(proc.Path(), "4711", "xscreensaver", ":5");
  // A readable environment naming another display does not count; once environ is gone the daemon
  // is taken to be on this session's display.
  EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), "");
  std::filesystem::remove(proc.Path() / "4711" / "environ");
  EXPECT_EQ(RunningSaverDaemon(":0", proc.Path()), "xscreensaver");
}

TEST(SaverDaemonsTest, NoProcFolderMeansNone) {
  // A proc folder that cannot be read gives an empty name rather than an error.
  EXPECT_EQ(RunningSaverDaemon(":0", "/nonexistent/proc"), "");
}

// A watcher is one per session it watches: on Wayland the compositor's display, not
// the Xwayland server beside it; on X11 the display as the saver's lock counts them.
TEST(WatcherLockTest, IsNamedAfterTheWatchedSession) {
  const struct {
    const char* x;
    const char* wayland;
    const char* name;
  } cases[] = {
      {":191", "wayland-0", "vortex-on-idle-wayland-0.lock"},
      {":1.0", nullptr, "vortex-on-idle-:1.lock"},
      {"unix:1", "", "vortex-on-idle-:1.lock"},
      {nullptr, "/run/user/1000/wayland-1", "vortex-on-idle-_run_user_1000_wayland-1.lock"},
      {"", "", "vortex-on-idle.lock"},
      {nullptr, nullptr, "vortex-on-idle.lock"},
  };
  // The Wayland display wins whenever it is set and not empty; an X display loses its screen
  // number and "unix" host, slashes become underscores, and with neither the name has no session
  // part.
  for (const auto& c : cases)
    EXPECT_EQ(WatcherLockName(WatchedSession(c.x, c.wayland)), c.name)
        << (c.x ? c.x : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
}

// --on-idle-disable stops the user's watchers of every session, from any session: each
// held watcher lock is found with its process id; a lock no one holds, the saver's own
// lock and files of other names are not watchers.
TEST(WatcherLockTest, EveryHeldWatcherLockIsFound) {
  TempFolder temp;
  const std::filesystem::path runtime = temp.Path() / "run";
  std::filesystem::create_directory(runtime);
  // InstanceLock takes only a folder that is the user's and private, so the folder is made 0700
  // before any Take.
  chmod(runtime.c_str(), 0700);
  const struct {
    const char* file;
    pid_t pid;
    bool held;
  } locks[] = {
      {"vortex-on-idle-:191.lock", 111, true}, {"vortex-on-idle-wayland-0.lock", 222, true},
      {"vortex-on-idle.lock", 333, true},      {"vortex-on-idle-:5.lock", 444, false},
      {"vortex-:191.lock", 555, true},         {"vortex-on-idle-:7.lock.tmp", 666, true},
      {"vortex-on-idle-.lock", 777, true},
  };
  std::vector<std::unique_ptr<InstanceLock>> held;
  for (const auto& lock : locks) {
    held.push_back(std::make_unique<InstanceLock>());
    // Every lock is taken first, so each file exists and is this user's.
    ASSERT_EQ(held.back()->Take({runtime}, lock.file), LockOutcome::Taken) << lock.file;
    // The process id written into the file is what RunningWatchers reports for it.
    std::ofstream(runtime / lock.file) << lock.pid << '\n';
    // The ":5" lock is dropped right after its id is written, so its file remains but no one holds
    // it.
    if (!lock.held) held.back().reset();
  }
  std::vector<std::pair<std::string, pid_t>> found;
  // A folder that does not exist in the list is passed over.
  for (const RunningWatcher& watcher : RunningWatchers({temp.Path() / "missing", runtime}))
    found.emplace_back(watcher.session, watcher.pid);
  // Sorted, since the order files are listed in a folder is not fixed.
  std::sort(found.begin(), found.end());
  const std::vector<std::pair<std::string, pid_t>> expected = {
      {"", 333}, {":191", 111}, {"wayland-0", 222}};
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vortex
