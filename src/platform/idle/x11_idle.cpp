/*
 * Watches the X server's IDLETIME counter through a single SYNC alarm that Dispatch re-aims after
 * each firing. Arm sets the alarm to fire once the counter reaches the idle time. Each firing
 * flips idle_ and points the alarm at the opposite edge. Connect must succeed before any other
 * call, since it finds the event base used to recognise alarm events and the counter the alarm
 * watches. Dispatch also notices a server that has closed the connection, and from then on no Xlib
 * call is made, the destructor's included.
 */
#include "platform/idle/x11_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vortex {
namespace {

class X11Idle final : public IdleSource {
 public:
  ~X11Idle() override {
    // Xlib ends the process at any call on a connection the server closed.
    if (display_ == nullptr || gone_) return;
    if (alarm_ != None) XSyncDestroyAlarm(display_, alarm_);
    XCloseDisplay(display_);
  }

  bool Connect() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    int errorBase = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(display_, &eventBase_, &errorBase) ||
        !XSyncInitialize(display_, &major, &minor))
      return false;
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
    for (int i = 0; i < count; ++i)
      if (std::strcmp(counters[i].name, "IDLETIME") == 0) idleTime_ = counters[i].counter;
    if (counters != nullptr) XSyncFreeSystemCounterList(counters);
    // False when the server lists no IDLETIME counter; the destructor then closes the display.
    return idleTime_ != None;
  }

  const char* Name() const override { return "the X server's IDLETIME counter"; }
  int Fd() const override { return ConnectionNumber(display_); }

  bool Arm(std::uint64_t ms) override {
    idle_ = false;
    idleAfterMs_ = ms;
    // Idle once the counter reaches the idle time.
    SetAlarm(XSyncPositiveComparison, ms);
    XFlush(display_);
    return true;
  }

  bool Dispatch() override {
    // Xlib ends the process when the server goes: a closed connection is seen first.
    char byte = 0;
    // Peeking leaves the byte for Xlib to read; 0 is the server's orderly close, and EAGAIN only
    // means nothing is waiting yet.
    const ssize_t peeked = recv(Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    gone_ =
        peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    if (gone_) return false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != eventBase_ + XSyncAlarmNotify) continue;
      const auto& alarm = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
      if (alarm.alarm != alarm_ || alarm.state != XSyncAlarmInactive) continue;
      // The alarm fired (and is spent): turn to watching for the other edge. The
      // counter starts again from 0 at any input, so "below the idle time" is input.
      idle_ = !idle_;
      // Example: Arm(300000) fires at 300000 ms of idleness; the next alarm waits for the counter
      // to drop to 299999 or less, which only input resetting it to 0 brings.
      if (idle_)
        SetAlarm(XSyncNegativeComparison, idleAfterMs_ - 1);
      else
        SetAlarm(XSyncPositiveComparison, idleAfterMs_);
    }
    XFlush(display_);
    return true;
  }
  bool Idle() const override { return idle_; }

 private:
  void SetAlarm(XSyncTestType test, std::uint64_t value) {
    XSyncAlarmAttributes attributes{};
    attributes.trigger.counter = idleTime_;
    attributes.trigger.value_type = XSyncAbsolute;
    attributes.trigger.test_type = test;
    // The 64-bit value is split into high and low 32 bits: 5000000000 ms gives high 1, low
    // 705032704.
    XSyncIntsToValue(&attributes.trigger.wait_value, static_cast<unsigned>(value & 0xffffffffu),
                     static_cast<int>(value >> 32));
    XSyncIntToValue(&attributes.delta, 0);
    attributes.events = True;
    const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCATestType | XSyncCAValue |
                               XSyncCADelta | XSyncCAEvents;
    // One alarm is created and then changed in place, so alarm_ stays the id that Dispatch
    // compares against.
    if (alarm_ == None)
      alarm_ = XSyncCreateAlarm(display_, mask, &attributes);
    else
      XSyncChangeAlarm(display_, alarm_, mask, &attributes);
  }

  Display* display_ = nullptr;
  int eventBase_ = 0;
  XSyncCounter idleTime_ = None;
  XSyncAlarm alarm_ = None;
  std::uint64_t idleAfterMs_ = 0;
  bool idle_ = false;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> ConnectX11Idle() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  auto source = std::make_unique<X11Idle>();
  if (!source->Connect()) return nullptr;
  return source;
}

}  // namespace vortex
