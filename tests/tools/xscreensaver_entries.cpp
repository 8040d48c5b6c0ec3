// Prints the display programs of a ~/.xscreensaver as vortex reads the file, one
// command a line, so that a test can hold them against what the daemon runs.
//   xscreensaver_entries FILE
#include <cstdio>
#include <fstream>
#include <sstream>

#include "startup/xscreensaver_resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: xscreensaver_entries FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto resources = vortex::ReadResources(text.str());
  const vortex::Resource* programs = vortex::LastResource(resources, "programs");
  if (!programs) return 0;
  for (const vortex::ProgramEntry& entry : vortex::ProgramEntries(*programs))
    std::printf("%s\n", entry.command.c_str());
  return 0;
}
