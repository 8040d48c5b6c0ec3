/*
 * Turns the compositor's idle notifications into IdleSource calls. Connect binds the seat and the
 * idle globals during one roundtrip. Arm asks for one notification object with the given timeout.
 * Dispatch reads the compositor's events, whose listeners flip idle_. Where both protocols are
 * offered, ext-idle-notify-v1 is the one used and the KDE global is only destroyed. Each Arm
 * replaces the previous notification object, so at most one is live and idle_ starts false again.
 */
#include "platform/idle/wayland_idle.h"

#include <wayland-client.h>

#include <cstdlib>
#include <string_view>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/wayland/wayland_connection.h"

namespace vortex {
namespace {

class WaylandIdle final : public IdleSource {
 public:
  // Proxies go before the registry, and the disconnect comes last, since disconnecting frees the
  // connection they use.
  ~WaylandIdle() override {
    Disarm();
    if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
    if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
  }

  // False when nothing here can tell of idleness.
  bool Connect() {
    std::string error;
    display_ = ConnectWaylandDisplay(error);
    if (display_ == nullptr) return false;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The roundtrip makes the compositor announce its globals, so OnGlobal has bound them before
    // the check below; a failed Connect leaves the cleanup to the destructor.
    if (wl_display_roundtrip(display_) < 0) return false;
    return seat_ != nullptr && (notifier_ != nullptr || kdeIdle_ != nullptr);
  }

  const char* Name() const override {
    return notifier_ != nullptr ? "ext-idle-notify-v1" : "org_kde_kwin_idle";
  }
  int Fd() const override { return wl_display_get_fd(display_); }

  bool Arm(std::uint64_t ms) override {
    // Releasing the old object first means a stale notification can no longer report into idle_.
    Disarm();
    idle_ = false;
    const auto timeout = static_cast<std::uint32_t>(ms);
    if (notifier_ != nullptr) {
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
      ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
    } else {
      kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeout);
      org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeTimeoutListener, this);
    }
    // Requests only go out on a flush; false means the connection has failed.
    return wl_display_flush(display_) >= 0;
  }

  bool Dispatch() override {
    // Blocks until at least one event is read and handed to the listeners, which may change idle_.
    if (wl_display_dispatch(display_) < 0) return false;
    return wl_display_flush(display_) >= 0;
  }
  bool Idle() const override { return idle_; }

 private:
  void Disarm() {
    if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
    if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
    // Nulling both lets the destructor and the next Arm call Disarm again without freeing anything
    // twice.
    notification_ = nullptr;
    kdeTimeout_ = nullptr;
  }

  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
    auto* self = static_cast<WaylandIdle*>(data);
    const std::string_view kind = interface;
    // Only the first seat is kept; the notifications then watch input on that seat.
    if (kind == wl_seat_interface.name && self->seat_ == nullptr)
      self->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 1);
    else if (kind == ext_idle_notifier_v1_interface.name)
      self->notifier_ =
          Bind<ext_idle_notifier_v1>(registry, name, &ext_idle_notifier_v1_interface, version, 1);
    else if (kind == org_kde_kwin_idle_interface.name)
      self->kdeIdle_ =
          Bind<org_kde_kwin_idle>(registry, name, &org_kde_kwin_idle_interface, version, 1);
  }
  // Removed globals are ignored.
  static constexpr wl_registry_listener kRegistryListener = {
      OnGlobal, [](void*, wl_registry*, std::uint32_t) {}};

  static void SetIdle(void* data, bool idle) { static_cast<WaylandIdle*>(data)->idle_ = idle; }
  static constexpr ext_idle_notification_v1_listener kNotificationListener = {
      .idled = [](void* data, ext_idle_notification_v1*) { SetIdle(data, true); },
      .resumed = [](void* data, ext_idle_notification_v1*) { SetIdle(data, false); },
  };
  static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {
      .idle = [](void* data, org_kde_kwin_idle_timeout*) { SetIdle(data, true); },
      .resumed = [](void* data, org_kde_kwin_idle_timeout*) { SetIdle(data, false); },
  };

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  bool idle_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> ConnectWaylandIdle() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Without WAYLAND_DISPLAY no connection is tried; a source whose Connect fails is freed here,
  // releasing whatever it bound.
  if (name == nullptr || *name == '\0') return nullptr;
  auto source = std::make_unique<WaylandIdle>();
  if (!source->Connect()) return nullptr;
  return source;
}

}  // namespace vortex
