// The signals that end the idle watcher: SIGTERM, SIGHUP and SIGINT. The watcher
// blocks them and reads them from a signalfd while it sleeps in poll(); a call on
// the bus waits in poll() of its own, where they would go unseen until the call's
// deadline. For the length of such a wait they are let through, and end the process
// there at once, as they do by default (a run dies with the watcher).
#pragma once

#include <csignal>

namespace vortex {

const sigset_t& EndingSignals();

class EndingSignalsLetThrough {
 public:
  EndingSignalsLetThrough();
  ~EndingSignalsLetThrough();
  EndingSignalsLetThrough(const EndingSignalsLetThrough&) = delete;
  EndingSignalsLetThrough& operator=(const EndingSignalsLetThrough&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace vortex
