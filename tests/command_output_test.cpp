// Another program's output is taken only when it ends well in time; whatever it does,
// it is ended and reaped before the caller goes on.
#include "platform/posix/command_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace vortex {
namespace {

// No child of this process is left, running or unreaped.
void ExpectNoChildLeft() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(CommandOutputTest, TheOutputOnlyOfAProgramThatEndsWellInTime) {
  const struct {
    const char* what;
    std::vector<std::string> argv;
    std::optional<std::string> output;
  } cases[] = {
      {"a value", {"sh", "-c", "printf 'uint32 300\\n'"}, "uint32 300\n"},
      {"no output", {"true"}, ""},
      {"errors not mixed in", {"sh", "-c", "echo out; echo err >&2"}, "out\n"},
      {"more than a pipe holds",
       {"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x"},
       std::string(200000, 'x')},
      {"a failure", {"sh", "-c", "echo partial; exit 1"}, std::nullopt},
      {"a program not found", {"vortex-no-such-program"}, std::nullopt},
      {"killed by a signal", {"sh", "-c", "echo partial; kill -TERM $$"}, std::nullopt},
      {"still writing at the deadline", {"sh", "-c", "echo partial; exec sleep 30"}, std::nullopt},
      {"output closed, still running", {"sh", "-c", "exec >&-; exec sleep 30"}, std::nullopt},
      {"waiting for input", {"sh", "-c", "read line; echo \"$line\""}, "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandOutput(c.argv, 500), c.output) << c.what;
    ExpectNoChildLeft();
  }
}

// Output beyond the limit makes the program a failure, however soon it would end; one
// that prints without end is stopped at the limit, not at the deadline.
TEST(CommandOutputTest, TooMuchOutputIsAFailure) {
  constexpr std::size_t kMost = 100000;
  const struct {
    const char* what;
    std::vector<std::string> argv;
    std::optional<std::string> output;
  } cases[] = {
      {"the limit", {"sh", "-c", "head -c 100000 /dev/zero | tr '\\0' x"}, std::string(kMost, 'x')},
      {"a byte more", {"sh", "-c", "head -c 100001 /dev/zero | tr '\\0' x"}, std::nullopt},
      {"no end", {"yes"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandOutput(c.argv, 60000, kMost), c.output) << c.what;
    ExpectNoChildLeft();
  }
}

// A caller that takes its signals through a signalfd blocks them: the program must
// not inherit that.
TEST(CommandOutputTest, TheProgramStartsWithNoSignalBlocked) {
  sigset_t term, before;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &before);
  EXPECT_EQ(CommandOutput({"sh", "-c", "kill -TERM $$; echo survived"}, 2000), std::nullopt);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ExpectNoChildLeft();
}

}  // namespace
}  // namespace vortex
