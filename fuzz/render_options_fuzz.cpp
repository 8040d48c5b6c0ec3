// vortex-render's command line from any bytes (arguments split at NUL): either a
// usage error with its message, or options that hold together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/render_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Starts with one empty argument so the bytes before the first NUL form the first argument, and
  // each NUL opens a new one: "a\0b" gives {"a", "b"}, and a trailing NUL gives a final empty
  // argument.
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  vortex::RenderOptions options;
  try {
    options = vortex::ParseRenderOptions(arguments);
  } catch (const vortex::UsageError& error) {
    // A rejection counts as good only if it carries a message to show.
    if (std::string(error.what()).empty()) std::abort();
    return 0;
  }
  // Inequality of the two has_value() results means exactly one of the PNG and GIF files is named.
  const bool oneOutput = options.pngFile.has_value() != options.gifFile.has_value();
  const bool sizeFits =
      !options.size || (options.size->first >= 1 && options.size->second >= 1 &&
                        options.size->first <= 16384 && options.size->second <= 16384 &&
                        vortex::RenderBytes(options, options.size->first, options.size->second) <=
                            vortex::kMostRenderBytes);
  // With a factor the options must name cells and a PNG file; without one they need a step count
  // and exactly one output.
  const bool rainOrCells = options.factor ? !options.cells.empty() && options.pngFile.has_value()
                                          : options.steps.has_value() && oneOutput;
  if (!sizeFits || !rainOrCells || (options.steps && *options.steps < 0)) {
    std::fprintf(stderr, "accepted options that do not hold together\n");
    std::abort();
  }
  return 0;
}
