// One way of learning that the session is idle. The watcher polls Fd() for reading
// (with TimeoutMs(), -1 for none), calls Dispatch() when it is readable or timed out,
// and then reads Idle(), Inhibited() and Locked().
#pragma once
#include <cstdint>
#include <string>
namespace vortex {
class IdleSource {
 public:
  virtual ~IdleSource() = default;
  virtual const char* Name() const = 0;           // what it uses, for the one-line messages
  virtual int Fd() const = 0;
  virtual int TimeoutMs() const { return -1; }
  // (Re)arms the watch: Idle() turns true after `ms` milliseconds without input and
  // false at the next input.
  virtual bool Arm(std::uint64_t ms) = 0;
  // Why Arm() failed, when the source can tell more than that it did.
  virtual std::string Failure() const { return {}; }
  // Reads what arrived; false when the session (display or bus) is gone.
  virtual bool Dispatch() = 0;
  virtual bool Idle() const = 0;
  // Something the source can see asks for no saver now (an inhibitor it is told of).
  virtual bool Inhibited() { return false; }
  // The session is locked (as far as this source can tell).
  virtual bool Locked() { return false; }
  // Just before a run starts: whatever the desktop shows above windows and would hide
  // the run or take its keys is put away (GNOME's overview).
  virtual void MakeWayForRun() {}
};
}  // namespace vortex
