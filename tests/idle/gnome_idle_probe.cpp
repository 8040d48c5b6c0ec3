// Drives the GNOME idle source alone, for the tests under mutter: arms a watch of the
// milliseconds given and prints one line per change, "idle inhibited=0 locked=0" or
// "active", until the session goes ("gone"). With --state it prints
// "inhibited=0 locked=0 logind=0" once (logind's lock hint last); with --blank-delay
// GNOME's blanking delay in seconds, or "never".
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/idle/gnome_idle.h"
#include "platform/idle/logind_session.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--blank-delay") == 0) {
    const auto seconds = vortex::GnomeBlankDelaySeconds();
    if (seconds)
      std::printf("%g\n", *seconds);
    else
      std::printf("never\n");
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MILLISECONDS | --state | --blank-delay\n", argv[0]);
    return 2;
  }
  auto source = vortex::ConnectGnomeIdle();
  if (!source) {
    std::printf("none\n");
    return 1;
  }
  if (std::strcmp(argv[1], "--state") == 0) {
    std::printf("inhibited=%d locked=%d logind=%d\n", source->Inhibited(), source->Locked(),
                vortex::LogindSessionLocked());
    return 0;
  }
  if (!source->Arm(std::strtoull(argv[1], nullptr, 10))) {
    std::printf("arm failed: %s\n", source->Failure().c_str());
    return 1;
  }
  std::printf("armed\n");
  std::fflush(stdout);
  bool wasIdle = false;
  for (;;) {
    pollfd wait{source->Fd(), POLLIN, 0};
    if (poll(&wait, 1, source->TimeoutMs()) < 0) return 1;
    if (!source->Dispatch()) {
      std::printf("gone\n");
      return 0;
    }
    if (source->Idle() == wasIdle) continue;
    wasIdle = source->Idle();
    if (wasIdle)
      std::printf("idle inhibited=%d locked=%d\n", source->Inhibited(), source->Locked());
    else
      std::printf("active\n");
    std::fflush(stdout);
  }
}
