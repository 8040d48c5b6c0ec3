// vortex-render: the rain, an animated GIF of it, or single glyph cells, to files.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/variant.h"
#include "platform/headless/headless_platform.h"
#include "render/render_run.h"

// Only the first argument is tested for --help, -h or --version; those words later in the list
// reach ParseRenderOptions.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // An empty argument list gives an empty first word, which matches neither flag and goes on to
  // ParseRenderOptions with no arguments.
  const std::string first = arguments.empty() ? "" : arguments.front();
  if (first == "--help" || first == "-h") {
    std::fputs(vortex::kRenderHelp, stdout);
    return 0;
  }
  if (first == "--version") {
    std::puts("vortex-render " VORTEX_VERSION);
    return 0;
  }
  // Every failure below returns 1 after one line on stderr; only a usage error adds the usage
  // text.
  try {
    vortex::RunRender(vortex::ParseRenderOptions(arguments));
    return 0;
  } catch (const vortex::UsageError& error) {
    std::fprintf(stderr, "vortex-render: %s\n%s\n", error.what(), vortex::kRenderUsage);
    return 1;
  } catch (const vortex::ProcessEnded&) {
    std::fprintf(stderr, "vortex-render: the run ended early\n");
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vortex-render: %s\n", error.what());
    return 1;
  }
}
