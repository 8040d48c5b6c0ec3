#include "platform/idle/idle_watcher.h"

#include "platform/idle/ending_signals.h"
#include "platform/idle/idle_sources.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace vortex {
namespace {

// How long a run is given to end on SIGTERM (it needs half a second at most to show
// the cursor again) before it is killed.
constexpr int kRunEndMs = 3000;
// How often logind is asked, while a run goes, whether the session was locked.
constexpr int kLockCheckMs = 5000;

class Watcher {
 public:
  Watcher(IdleSource& source, const std::vector<std::string>& saver)
      : source_(source), saver_(saver) {
    signals_ = EndingSignals();
    sigaddset(&signals_, SIGCHLD);
    sigprocmask(SIG_BLOCK, &signals_, nullptr);
    signalFd_ = signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~Watcher() {
    if (signalFd_ >= 0) close(signalFd_);
  }

  int Run(std::uint64_t ms) {
    if (signalFd_ < 0) return Failed("cannot wait for signals");
    if (!source_.Arm(ms)) {
      const std::string failure = source_.Failure();
      std::fprintf(stderr, "vortex: cannot watch %s%s%s\n", source_.Name(),
                   failure.empty() ? "" : ": ", failure.c_str());
      return 1;
    }
    bool startedThisPeriod = false;
    for (;;) {
      // While a run goes, logind is asked now and then whether a lock came over it:
      // sources other than GNOME's cannot tell, and the run's own drawing costs far more.
      const int sourceTimeout = source_.TimeoutMs();
      int timeout = sourceTimeout;
      if (run_ != 0 && (timeout < 0 || timeout > kLockCheckMs)) timeout = kLockCheckMs;
      pollfd ready[2] = {{source_.Fd(), POLLIN, 0}, {signalFd_, POLLIN, 0}};
      const int count = poll(ready, 2, timeout);
      if (count < 0 && errno != EINTR) return Failed("poll failed");
      if ((ready[1].revents & POLLIN) != 0) {
        if (const int ending = ReadSignals(); ending != 0) {
          EndRun();
          DieOf(ending);
        }
      }
      const bool sourceDue = (count == 0 && timeout == sourceTimeout) ||
                             (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (sourceDue && !source_.Dispatch()) {
        EndRun();
        std::fprintf(stderr, "vortex: the session is gone (%s): the watcher ends\n",
                     source_.Name());
        return 0;
      }
      if (count == 0 && run_ != 0 && SessionLockedHint()) EndRun();
      const bool idle = source_.Idle();
      if (!idle) startedThisPeriod = false;
      if (run_ != 0 && source_.Locked()) EndRun();
      // logind is asked last, and only then: its answer costs a round trip on the
      // system bus.
      if (idle && !startedThisPeriod && run_ == 0 && !source_.Inhibited() && !source_.Locked() &&
          !SessionLockedHint()) {
        source_.MakeWayForRun();
        StartRun();
        startedThisPeriod = true;
      }
    }
  }

 private:
  int Failed(const std::string& what) {
    std::fprintf(stderr, "vortex: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
  }

  // The signal that ends the watcher, else 0; reaps the run when it ended.
  int ReadSignals() {
    int ending = 0;
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo != SIGCHLD)
        ending = static_cast<int>(info.ssi_signo);
      else if (run_ != 0 && waitpid(run_, nullptr, WNOHANG) == run_)
        run_ = 0;
    }
    return ending;
  }

  void StartRun() {
    std::vector<char*> argv;
    for (const std::string& argument : saver_) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t watcher = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // The run ends with the watcher, however the watcher ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != watcher) _exit(0);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execv(argv[0], argv.data());
      std::fprintf(stderr, "vortex: cannot start %s: %s\n", argv[0], std::strerror(errno));
      _exit(127);
    }
    if (pid < 0)
      std::fprintf(stderr, "vortex: cannot start a run: %s\n", std::strerror(errno));
    else
      run_ = pid;
  }

  // SIGTERM, and SIGKILL if the run has not ended within kRunEndMs.
  void EndRun() {
    if (run_ == 0) return;
    kill(run_, SIGTERM);
    for (int waited = 0; waited < kRunEndMs; waited += 50) {
      if (waitpid(run_, nullptr, WNOHANG) == run_) {
        run_ = 0;
        return;
      }
      pollfd child{signalFd_, POLLIN, 0};
      poll(&child, 1, 50);
    }
    kill(run_, SIGKILL);
    waitpid(run_, nullptr, 0);
    run_ = 0;
  }

  [[noreturn]] void DieOf(int signal) {
    std::signal(signal, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &signals_, nullptr);
    raise(signal);
    _exit(128 + signal);
  }

  IdleSource& source_;
  const std::vector<std::string>& saver_;
  sigset_t signals_{};
  int signalFd_ = -1;
  pid_t run_ = 0;
};

}  // namespace

int WatchForIdle(IdleSource& source, std::uint64_t ms, const std::vector<std::string>& saver) {
  Watcher watcher(source, saver);
  return watcher.Run(ms);
}

}  // namespace vortex
