#include "platform/idle/kde_inhibitions.h"

#include <poll.h>
#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

namespace vortex {
namespace {

constexpr char kAgentName[] = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr char kAgentPath[] = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr char kAgentInterface[] = "org.kde.Solid.PowerManagement.PolicyAgent";
// The policy that inhibitions of the screen saver hold; an inhibition that only keeps
// the machine awake (a download) holds InterruptSession alone.
constexpr std::uint32_t kChangeScreenSettings = 4;
// A query that gets no answer in this time is taken as "no": a stuck powerdevil must
// not hold the watcher up.
constexpr std::uint64_t kQueryTimeoutUs = 2'000'000;

// A call to powerdevil that never starts it: an error or no answer gives false.
bool CallAgent(sd_bus* bus, const char* method, sd_bus_message** reply,
               std::optional<std::uint32_t> policy = std::nullopt) {
  sd_bus_message* call = nullptr;
  const bool answered = sd_bus_message_new_method_call(bus, &call, kAgentName, kAgentPath,
                                                       kAgentInterface, method) >= 0 &&
                        sd_bus_message_set_auto_start(call, 0) >= 0 &&
                        (!policy || sd_bus_message_append(call, "u", *policy) >= 0) &&
                        sd_bus_call(bus, call, kQueryTimeoutUs, nullptr, reply) >= 0;
  sd_bus_message_unref(call);
  return answered;
}

class KdeInhibitions final : public IdleSource {
 public:
  KdeInhibitions(std::unique_ptr<IdleSource> inner, sd_bus* bus)
      : inner_(std::move(inner)),
        bus_(bus),
        name_(std::string(inner_->Name()) + ", with powerdevil's inhibitions") {}
  ~KdeInhibitions() override {
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
    if (epoll_ >= 0) close(epoll_);
  }
  KdeInhibitions(const KdeInhibitions&) = delete;
  KdeInhibitions& operator=(const KdeInhibitions&) = delete;

  // One descriptor for the watcher to wait on: the inner source's and the bus's.
  bool Subscribe() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) return false;
    for (const int fd : {inner_->Fd(), sd_bus_get_fd(bus_)}) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = fd;
      if (fd < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) < 0) return false;
    }
    return sd_bus_match_signal(bus_, &slot_, nullptr, kAgentPath, kAgentInterface,
                               "InhibitionsChanged", OnChanged, this) >= 0;
  }

  std::unique_ptr<IdleSource> TakeInner() { return std::move(inner_); }

  const char* Name() const override { return name_.c_str(); }
  int Fd() const override { return epoll_; }

  int TimeoutMs() const override {
    const int inner = inner_->TimeoutMs();
    const int bus = BusTimeoutMs();
    if (inner < 0 || bus < 0) return std::max(inner, bus);
    return std::min(inner, bus);
  }

  bool Arm(std::uint64_t ms) override {
    armedMs_ = ms;
    heldThisPeriod_ = false;
    return inner_->Arm(ms);
  }

  bool Dispatch() override {
    int r;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    // The session bus gone is the session gone.
    if (r < 0) return false;
    pollfd inner{inner_->Fd(), POLLIN, 0};
    if ((poll(&inner, 1, 0) > 0 || inner_->TimeoutMs() == 0) && !inner_->Dispatch()) return false;
    if (!inner_->Idle()) heldThisPeriod_ = false;
    if (changed_) {
      changed_ = false;
      // Released during an idle period it held back: that period is spent, and a new
      // one starts now (as GNOME's does when its last inhibitor goes).
      if (heldThisPeriod_ && inner_->Idle() && !Held()) {
        heldThisPeriod_ = false;
        return inner_->Arm(armedMs_);
      }
    }
    return true;
  }

  bool Idle() const override { return inner_->Idle(); }
  bool Locked() override { return inner_->Locked(); }

  // Asked by the watcher only while the session is idle.
  bool Inhibited() override {
    if (inner_->Inhibited()) return true;
    if (!Held()) return false;
    heldThisPeriod_ = true;
    return true;
  }

 private:
  static int OnChanged(sd_bus_message*, void* self, sd_bus_error*) {
    static_cast<KdeInhibitions*>(self)->changed_ = true;
    return 0;
  }

  // Zero while messages wait in sd-bus's own queue (a signal that came in during a
  // query): the descriptor would not wake for them.
  int BusTimeoutMs() const {
    std::uint64_t at = 0;
    if (sd_bus_get_timeout(bus_, &at) <= 0 || at == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = std::uint64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    if (at <= nowUs) return 0;
    return int((at - nowUs + 999) / 1000);
  }

  // An inhibition of the screen saver is held. ListInhibitions is the surer question:
  // HasInhibition says yes to every policy while powerdevil takes the session for an
  // inactive one. HasInhibition then tells the screen's inhibitions from sleep's.
  bool Held() {
    sd_bus_message* reply = nullptr;
    bool listed = false;
    char type = 0;
    const char* contents = nullptr;
    // Pairs of application and reason: structs on the wire, though the introspection
    // data says a dictionary.
    if (CallAgent(bus_, "ListInhibitions", &reply) &&
        sd_bus_message_peek_type(reply, &type, &contents) > 0 && type == 'a' &&
        sd_bus_message_enter_container(reply, 'a', contents) >= 0)
      listed = sd_bus_message_at_end(reply, 0) == 0;
    reply = sd_bus_message_unref(reply);
    if (!listed) return false;
    int screen = 0;
    if (CallAgent(bus_, "HasInhibition", &reply, kChangeScreenSettings) &&
        sd_bus_message_read(reply, "b", &screen) < 0)
      screen = 0;
    sd_bus_message_unref(reply);
    return screen != 0;
  }

  std::unique_ptr<IdleSource> inner_;
  sd_bus* bus_;
  std::string name_;
  sd_bus_slot* slot_ = nullptr;
  int epoll_ = -1;
  std::uint64_t armedMs_ = 0;
  bool changed_ = false;         // InhibitionsChanged came since the last look
  bool heldThisPeriod_ = false;  // an inhibition held this idle period back
};

}  // namespace

std::unique_ptr<IdleSource> WithKdeInhibitions(std::unique_ptr<IdleSource> source) {
  if (!source) return source;
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return source;
  // Powerdevil answers, or KDE is not here.
  sd_bus_message* reply = nullptr;
  const bool present = CallAgent(bus, "ListInhibitions", &reply);
  sd_bus_message_unref(reply);
  if (!present) {
    sd_bus_flush_close_unref(bus);
    return source;
  }
  auto wrapped = std::make_unique<KdeInhibitions>(std::move(source), bus);
  if (!wrapped->Subscribe()) return wrapped->TakeInner();
  return wrapped;
}

}  // namespace vortex
