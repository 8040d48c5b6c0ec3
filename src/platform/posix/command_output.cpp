/*
 * Runs a program with its input and errors on /dev/null and its standard output on a pipe,
 * collects what it prints, and returns that only when the program exits with status 0 before a
 * deadline. CommandOutput makes a close-on-exec pipe, and Spawn starts the child with the pipe's
 * write end as its descriptor 1. A pidfd lets the wait for the exit share the deadline that
 * ReadableBy puts on the reads. Any run that is not ended is killed, and the child is reaped with
 * waitpid.
 */
#include "platform/posix/command_output.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

// posix_spawnp hands the child this process's environment.
extern char** environ;

namespace vortex {
namespace {

using Clock = std::chrono::steady_clock;

// Whether `fd` became readable before `deadline`.
bool ReadableBy(int fd, Clock::time_point deadline) {
  for (;;) {
    // Rounding up keeps a remainder of 0.4 ms as a 1 ms poll; truncation would give 0 and end the
    // wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, static_cast<int>(left));
    if (count > 0) return true;
    // A timeout or any failure other than EINTR ends the wait; after EINTR the time left is worked
    // out again.
    if (count == 0 || errno != EINTR) return false;
  }
}

// The child starts with no signal blocked and SIGPIPE at its default, whatever the
// caller (a watcher that takes its signals through a signalfd) has set.
pid_t Spawn(const std::vector<std::string>& argv, int output) {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  // The copy dup2 makes on descriptor 1 has no close-on-exec flag, so the child keeps it while
  // both pipe descriptors close at exec.
  posix_spawn_file_actions_adddup2(&files, output, 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed =
      posix_spawnp(&pid, arguments[0], &files, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawnp returns an error number instead of setting errno.
  return failed == 0 ? pid : -1;
}

}  // namespace

std::optional<std::string> CommandOutput(const std::vector<std::string>& argv, int timeoutMs,
                                         std::size_t mostBytes) {
  if (argv.empty()) return std::nullopt;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = Spawn(argv, pipeFds[1]);
  // The parent's write end must be closed first, or read would never see end of output while this
  // process still holds a writer.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  // A process descriptor, so that the wait for its end has a deadline too.
  const int process = pidfd_open(pid, 0);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string output;
  bool ended = false;  // the whole output read, and the program gone
  if (process >= 0) {
    bool endOfOutput = false;
    while (ReadableBy(pipeFds[0], deadline)) {
      char buffer[512];
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
        // Going past `mostBytes` leaves `ended` false, so the child is killed and nothing is
        // returned.
        if (output.size() > mostBytes) break;
      } else if (got == 0 || errno != EINTR) {
        endOfOutput = got == 0;
        break;
      }
    }
    // The pidfd becomes readable once the process has exited; end of output alone does not count
    // as ended.
    ended = endOfOutput && ReadableBy(process, deadline);
    close(process);
  }
  close(pipeFds[0]);
  // This also covers a failed pidfd_open, a run past the deadline and too much output, so the
  // waitpid below does not block.
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal or any non-zero status gives nothing.
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace vortex
