#include "platform/idle/gnome_idle.h"

#include "platform/idle/gnome_overview.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/idle/ending_signals.h"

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
// cannot hold the watcher up; every other call fails after as long.
constexpr std::uint64_t kQueryTimeoutUs = 2'000'000;
// How long mutter may be off the bus before the session counts as ended: a
// gnome-shell restart on X11 drops the name and takes it again within seconds, while
// the session's real end closes the bus itself.
constexpr std::uint64_t kReturnWaitUs = 30'000'000;

std::uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

std::string CallFailure(const char* method, int result, const sd_bus_error& error) {
  return std::string(method) + " failed: " +
         (sd_bus_error_is_set(&error) && error.message != nullptr ? error.message
                                                                  : std::strerror(-result));
}

class GnomeIdle : public IdleSource {
 public:
  GnomeIdle(sd_bus* bus, std::string owner) : bus_(bus), owner_(std::move(owner)) {}
  ~GnomeIdle() override {
    RemoveWatches();
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
    sd_bus_slot_unref(fired_);
    const EndingSignalsLetThrough signals;
    sd_bus_flush_close_unref(bus_);
  }
  GnomeIdle(const GnomeIdle&) = delete;
  GnomeIdle& operator=(const GnomeIdle&) = delete;

  // Listens for the monitor's watches and for mutter leaving and coming back, for
  // inhibitors ending, and wakes the watcher when the shield comes or goes (it asks
  // again then). Each signal only from its sender, so that the bus passes on nothing
  // another program sends to everyone: a flood of those would pile up in sd-bus's
  // queue while a call waits for its answer.
  bool Subscribe() {
    return sd_bus_add_match(bus_, &slots_[0],
                            "type='signal',sender='org.freedesktop.DBus',"
                            "member='NameOwnerChanged',arg0='org.gnome.Mutter.IdleMonitor'",
                            OnOwnerChanged, this) >= 0 &&
           MatchOwnersWatches() &&
           sd_bus_match_signal(bus_, &slots_[1], kShieldName, kShieldPath, kShieldInterface,
                               "ActiveChanged", OnWake, nullptr) >= 0 &&
           sd_bus_match_signal(bus_, &slots_[2], kShellShieldName, kShieldPath,
                               kShieldInterface, "ActiveChanged", OnWake, nullptr) >= 0 &&
           sd_bus_match_signal(bus_, &slots_[3], kSessionName, kSessionPath, kSessionInterface,
                               "InhibitorRemoved", OnInhibitorRemoved, this) >= 0;
  }

  const char* Name() const override { return "GNOME's org.gnome.Mutter.IdleMonitor"; }
  int Fd() const override { return sd_bus_get_fd(bus_); }

  // Zero while messages wait in sd-bus's own queue (a signal that came in during a
  // query): the fd would not wake for them. While mutter is away, the end of the wait
  // for its return counts too.
  int TimeoutMs() const override {
    std::uint64_t at = 0;
    if (sd_bus_get_timeout(bus_, &at) <= 0) at = UINT64_MAX;
    if (lostAtUs_ != 0 && lostAtUs_ + kReturnWaitUs < at) at = lostAtUs_ + kReturnWaitUs;
    if (at == UINT64_MAX) return -1;
    const std::uint64_t nowUs = NowUs();
    if (at <= nowUs) return 0;
    return int((at - nowUs + 999) / 1000);
  }

  bool Arm(std::uint64_t ms) override {
    RemoveWatches();
    idle_ = false;
    armedMs_ = ms;
    failure_.clear();
    if (!CallReturningId("AddIdleWatch", &idleWatch_, ms)) return false;
    if (idleWatch_ == 0) {
      failure_ = "AddIdleWatch answered watch 0, which never fires";
      return false;
    }
    const EndingSignalsLetThrough signals;
    return sd_bus_flush(bus_) >= 0;
  }

  std::string Failure() const override { return failure_; }

  bool Dispatch() override {
    int r;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (r < 0) return false;
    if (returned_) {
      returned_ = false;
      // The new mutter knows nothing of the old one's watches.
      idleWatch_ = activeWatch_ = 0;
      idle_ = false;
      if (!MatchOwnersWatches() || (armedMs_ != 0 && !Arm(armedMs_))) return false;
    }
    return lostAtUs_ == 0 || NowUs() < lostAtUs_ + kReturnWaitUs;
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

  // Only the monitor's owner fires its watches, and only with their one id: any
  // other connection on the bus can send a signal of that name.
  static int OnWatchFired(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* source = static_cast<GnomeIdle*>(self);
    const char* sender = sd_bus_message_get_sender(message);
    std::uint32_t id = 0;
    if (sender != nullptr && !source->owner_.empty() && source->owner_ == sender &&
        sd_bus_message_has_signature(message, "u") && sd_bus_message_read(message, "u", &id) >= 0)
      source->Fired(id);
    return 0;
  }

  static int OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* source = static_cast<GnomeIdle*>(self);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (!sd_bus_message_has_signature(message, "sss") ||
        sd_bus_message_read(message, "sss", &name, &before, &after) < 0 ||
        std::strcmp(name, kMonitorName) != 0 || source->owner_ == after)
      return 0;
    source->owner_ = after;
    source->idleWatch_ = source->activeWatch_ = 0;
    source->idle_ = false;
    if (*after == '\0') {
      source->lostAtUs_ = NowUs();
    } else {
      source->lostAtUs_ = 0;
      source->returned_ = true;
    }
    return 0;
  }

  // The watches' signal from the owner's unique name: the bus then passes on no one
  // else's, and sd-bus compares a unique name exactly, also for a signal sent to this
  // connection alone (a well-known name it cannot check, and lets every sender by).
  bool MatchOwnersWatches() {
    fired_ = sd_bus_slot_unref(fired_);
    return owner_.empty() ||
           sd_bus_match_signal(bus_, &fired_, owner_.c_str(), kMonitorPath, kMonitorInterface,
                               "WatchFired", OnWatchFired, this) >= 0;
  }

  void Fired(std::uint32_t id) {
    if (id == 0) return;
    if (id == idleWatch_ && !idle_) {
      idle_ = true;
      // One-shot on mutter's side: fires at the next input and is gone. Without it the
      // next input would go unseen, and with it the next idle period: this one is let go.
      if (!CallReturningId("AddUserActiveWatch", &activeWatch_, std::nullopt) ||
          activeWatch_ == 0) {
        idle_ = false;
        return;
      }
      // Input between the idle watch and this one would otherwise go unseen until the
      // input after it: then the idle time is well short of the watch's.
      std::uint64_t idleMs = 0;
      sd_bus_message* reply = nullptr;
      int called = 0;
      {
        const EndingSignalsLetThrough signals;
        called = sd_bus_call_method(bus_, owner_.c_str(), kMonitorPath, kMonitorInterface,
                                    "GetIdletime", nullptr, &reply, "");
      }
      if (called >= 0 && sd_bus_message_read(reply, "t", &idleMs) >= 0 && idleMs < armedMs_ / 2) {
        RemoveWatch(activeWatch_);
        idle_ = false;
      }
      sd_bus_message_unref(reply);
    } else if (id == activeWatch_) {
      activeWatch_ = 0;
      idle_ = false;
    }
  }

  // The monitor's answer, from its owner: a well-known name could change hands between
  // calls.
  bool CallReturningId(const char* method, std::uint32_t* id, std::optional<std::uint64_t> ms) {
    *id = 0;
    if (owner_.empty()) {
      failure_ = std::string(method) + " failed: " + kMonitorName + " is not on the bus";
      return false;
    }
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r;
    {
      const EndingSignalsLetThrough signals;
      r = ms ? sd_bus_call_method(bus_, owner_.c_str(), kMonitorPath, kMonitorInterface, method,
                                  &error, &reply, "t", *ms)
             : sd_bus_call_method(bus_, owner_.c_str(), kMonitorPath, kMonitorInterface, method,
                                  &error, &reply, "");
    }
    if (r >= 0 && (r = sd_bus_message_read(reply, "u", id)) < 0) *id = 0;
    if (r < 0) failure_ = CallFailure(method, r, error);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
  }

  void RemoveWatch(std::uint32_t& id) {
    if (id != 0 && !owner_.empty()) {
      const EndingSignalsLetThrough signals;
      sd_bus_call_method(bus_, owner_.c_str(), kMonitorPath, kMonitorInterface, "RemoveWatch",
                         nullptr, nullptr, "u", id);
    }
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
        (!flags || sd_bus_message_append(call, "u", *flags) >= 0) && Call(call, &reply) >= 0 &&
        sd_bus_message_read(reply, "b", &answer) < 0)
      answer = 0;
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return answer != 0;
  }

  int Call(sd_bus_message* call, sd_bus_message** reply) {
    const EndingSignalsLetThrough signals;
    return sd_bus_call(bus_, call, kQueryTimeoutUs, nullptr, reply);
  }

  sd_bus* bus_;
  std::string owner_;  // the monitor's unique name; empty while mutter is away
  sd_bus_slot* slots_[4] = {};
  sd_bus_slot* fired_ = nullptr;
  std::uint64_t armedMs_ = 0;
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
  bool idle_ = false;
  std::uint64_t lostAtUs_ = 0;  // when mutter left the bus; 0 while it is there
  bool returned_ = false;       // mutter came back: its watches are to be made anew
  bool sawInhibitor_ = false;   // an idle inhibitor was seen since the last reset
  std::string failure_;         // why the last call to the monitor failed
};

// The unique name of the name's owner; empty when it has none.
std::string OwnerOf(sd_bus* bus, const char* name) {
  sd_bus_message* reply = nullptr;
  const char* owner = nullptr;
  std::string found;
  const EndingSignalsLetThrough signals;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply, "s", name) >= 0 &&
      sd_bus_message_read(reply, "s", &owner) >= 0 && owner != nullptr)
    found = owner;
  sd_bus_message_unref(reply);
  return found;
}

}  // namespace

std::unique_ptr<IdleSource> ConnectGnomeIdle() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  sd_bus_set_method_call_timeout(bus, kQueryTimeoutUs);
  std::string owner = OwnerOf(bus, kMonitorName);
  if (owner.empty()) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  auto source = std::make_unique<GnomeIdle>(bus, std::move(owner));
  if (!source->Subscribe()) return nullptr;
  return source;
}

}  // namespace vortex
