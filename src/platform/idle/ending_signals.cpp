/*
 * Builds the set of ending signals once, on first use. The guard unblocks them for its lifetime
 * and then restores the caller's earlier mask.
 */
#include "platform/idle/ending_signals.h"

#include <initializer_list>

namespace vortex {

const sigset_t& EndingSignals() {
  static const sigset_t signals = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, signal);
    return set;
  }();
  return signals;
}

EndingSignalsLetThrough::EndingSignalsLetThrough() {
  sigprocmask(SIG_UNBLOCK, &EndingSignals(), &before_);
}

EndingSignalsLetThrough::~EndingSignalsLetThrough() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace vortex
