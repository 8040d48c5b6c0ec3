#include "platform/idle/gnome_idle.h"

#include "platform/idle/gnome_overview.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <ctime>

namespace vortex {
namespace {

constexpr char kMonitorName[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char kMonitorInterface[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kSessionName[] = "org.gnome.SessionManager";
constexpr char kSessionPath[] = "/org/gnome/SessionManager";
constexpr char kSessionInterface[] = "org.gnome.SessionManager";
constexpr char kShieldName[] = "org.gnome.ScreenSaver";
constexpr char kShieldPath[] = "/org/gnome/ScreenSaver";
constexpr char kShieldInterface[] = "org.gnome.ScreenSaver";
// The shell serves the shield itself under this name; org.gnome.ScreenSaver belongs to a
// helper that the bus starts on demand, and that may be missing.
constexpr char kShellShieldName[] = "org.gnome.Shell.ScreenShield";
// gnome-session's inhibitor flag for "do not consider the session idle". Inhibitions
// asked of org.freedesktop.ScreenSaver (browsers, video players) reach gnome-session
// under this flag too, through gnome-settings-daemon's screensaver proxy.
constexpr std::uint32_t kInhibitIdle = 8;
// A query that gets no answer in this time is taken as "no", so that a stuck service
// cannot hold the watcher up.
constexpr std::uint64_t kQueryTimeoutUs = 2'000'000;

class GnomeIdle : public IdleSource {
 public:
  explicit GnomeIdle(sd_bus* bus) : bus_(bus) {}
  ~GnomeIdle() override {
    RemoveWatches();
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus_);
  }
  GnomeIdle(const GnomeIdle&) = delete;
  GnomeIdle& operator=(const GnomeIdle&) = delete;

  // Listens for the monitor's watches and for mutter leaving the bus, for inhibitors
  // ending, and wakes the watcher when the shield comes or goes (it asks again then).
  // The watches' signal by path and member: sd-bus compares a match's sender with the
  // unique name locally, which a well-known name would never equal.
  bool Subscribe() {
    return sd_bus_match_signal(bus_, &slots_[0], nullptr, kMonitorPath, kMonitorInterface,
                               "WatchFired", OnWatchFired, this) >= 0 &&
           sd_bus_add_match(bus_, &slots_[1],
                            "type='signal',sender='org.freedesktop.DBus',"
                            "member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
                            OnOwnerChanged, this) >= 0 &&
           sd_bus_match_signal(bus_, &slots_[2], nullptr, kShieldPath, kShieldInterface,
                               "ActiveChanged", OnWake, nullptr) >= 0 &&
           sd_bus_match_signal(bus_, &slots_[3], nullptr, kSessionPath, kSessionInterface,
                               "InhibitorRemoved", OnInhibitorRemoved, this) >= 0;
  }

  const char* Name() const override { return "GNOME's org.gnome.Mutter.IdleMonitor"; }
  int Fd() const override { return sd_bus_get_fd(bus_); }

  // Zero while messages wait in sd-bus's own queue (a signal that came in during a
  // query): the fd would not wake for them.
  int TimeoutMs() const override {
    std::uint64_t at = 0;
    if (sd_bus_get_timeout(bus_, &at) <= 0 || at == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = std::uint64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    if (at <= nowUs) return 0;
    return int((at - nowUs + 999) / 1000);
  }

  bool Arm(std::uint64_t ms) override {
    RemoveWatches();
    idle_ = false;
    armedMs_ = ms;
    if (!CallReturningId("AddIdleWatch", &idleWatch_, ms)) return false;
    return sd_bus_flush(bus_) >= 0;
  }

  bool Dispatch() override {
    int r;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    return r >= 0 && !gone_;
  }

  bool Idle() const override { return idle_; }

  bool Inhibited() override {
    const bool inhibited =
        AskFlag(kSessionName, kSessionPath, kSessionInterface, "IsInhibited", kInhibitIdle);
    if (inhibited) sawInhibitor_ = true;
    return inhibited;
  }

  // gnome-shell's screen shield: up while the session is locked, and over GNOME's own
  // blanking. (logind's lock hint the watcher asks itself, whatever the source.)
  bool Locked() override {
    return AskFlag(kShellShieldName, kShieldPath, kShieldInterface, "GetActive", std::nullopt) ||
           AskFlag(kShieldName, kShieldPath, kShieldInterface, "GetActive", std::nullopt);
  }

  void MakeWayForRun() override { LeaveGnomeOverview(bus_); }

 private:
  static int OnWake(sd_bus_message*, void*, sd_bus_error*) { return 0; }

  // Mutter starts counting idleness anew when the last idle inhibitor goes, and fires
  // the idle watch again after its time: a new idle period, so the idleness that the
  // inhibitor held back is over.
  static int OnInhibitorRemoved(sd_bus_message*, void* self, sd_bus_error*) {
    auto* source = static_cast<GnomeIdle*>(self);
    if (source->sawInhibitor_ && !source->Inhibited()) {
      source->sawInhibitor_ = false;
      source->RemoveWatch(source->activeWatch_);
      source->idle_ = false;
    }
    return 0;
  }

  static int OnWatchFired(sd_bus_message* message, void* self, sd_bus_error*) {
    std::uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) >= 0) static_cast<GnomeIdle*>(self)->Fired(id);
    return 0;
  }

  static int OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) >= 0 &&
        std::strcmp(name, kMonitorName) == 0 && *after == '\0')
      static_cast<GnomeIdle*>(self)->gone_ = true;
    return 0;
  }

  void Fired(std::uint32_t id) {
    if (id == 0) return;
    if (id == idleWatch_ && !idle_) {
      idle_ = true;
      // One-shot on mutter's side: fires at the next input and is gone.
      if (!CallReturningId("AddUserActiveWatch", &activeWatch_, std::nullopt)) return;
      // Input between the idle watch and this one would otherwise go unseen until the
      // input after it: then the idle time is well short of the watch's.
      std::uint64_t idleMs = 0;
      sd_bus_message* reply = nullptr;
      if (sd_bus_call_method(bus_, kMonitorName, kMonitorPath, kMonitorInterface, "GetIdletime",
                             nullptr, &reply, "") >= 0 &&
          sd_bus_message_read(reply, "t", &idleMs) >= 0 && idleMs < armedMs_ / 2) {
        RemoveWatch(activeWatch_);
        idle_ = false;
      }
      sd_bus_message_unref(reply);
    } else if (id == activeWatch_) {
      activeWatch_ = 0;
      idle_ = false;
    }
  }

  bool CallReturningId(const char* method, std::uint32_t* id, std::optional<std::uint64_t> ms) {
    sd_bus_message* reply = nullptr;
    const int r = ms ? sd_bus_call_method(bus_, kMonitorName, kMonitorPath, kMonitorInterface,
                                          method, nullptr, &reply, "t", *ms)
                     : sd_bus_call_method(bus_, kMonitorName, kMonitorPath, kMonitorInterface,
                                          method, nullptr, &reply, "");
    const bool read = r >= 0 && sd_bus_message_read(reply, "u", id) >= 0;
    sd_bus_message_unref(reply);
    if (!read) *id = 0;
    return read;
  }

  void RemoveWatch(std::uint32_t& id) {
    if (id != 0)
      sd_bus_call_method(bus_, kMonitorName, kMonitorPath, kMonitorInterface, "RemoveWatch",
                         nullptr, nullptr, "u", id);
    id = 0;
  }
  void RemoveWatches() {
    RemoveWatch(idleWatch_);
    RemoveWatch(activeWatch_);
  }

  // A yes-or-no query of a service that may well be absent (bare mutter has neither
  // gnome-session nor gnome-shell): absent or silent means no, and the bus is not to
  // start something else that answers to the name.
  bool AskFlag(const char* service, const char* path, const char* interface, const char* method,
               std::optional<std::uint32_t> flags) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    int answer = 0;
    if (sd_bus_message_new_method_call(bus_, &call, service, path, interface, method) >= 0 &&
        sd_bus_message_set_auto_start(call, 0) >= 0 &&
        (!flags || sd_bus_message_append(call, "u", *flags) >= 0) &&
        sd_bus_call(bus_, call, kQueryTimeoutUs, nullptr, &reply) >= 0 &&
        sd_bus_message_read(reply, "b", &answer) < 0)
      answer = 0;
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return answer != 0;
  }

  sd_bus* bus_;
  sd_bus_slot* slots_[4] = {};
  std::uint64_t armedMs_ = 0;
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
  bool idle_ = false;
  bool gone_ = false;
  bool sawInhibitor_ = false;  // an idle inhibitor was seen since the last reset
};

bool HasOwner(sd_bus* bus, const char* name) {
  sd_bus_message* reply = nullptr;
  int owned = 0;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", name) >= 0 &&
      sd_bus_message_read(reply, "b", &owned) < 0)
    owned = 0;
  sd_bus_message_unref(reply);
  return owned != 0;
}

}  // namespace

std::unique_ptr<IdleSource> ConnectGnomeIdle() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  if (!HasOwner(bus, kMonitorName)) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  auto source = std::make_unique<GnomeIdle>(bus);
  if (!source->Subscribe()) return nullptr;
  return source;
}

}  // namespace vortex
