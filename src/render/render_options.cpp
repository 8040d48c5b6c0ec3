/*
 * Turns the words after the program name into RenderOptions and refuses any command line that
 * cannot be carried out, always by throwing UsageError with a message that names the option and
 * the text given. Number and WholeNumber read single values, while Size and Cell split their
 * composite values and pass each piece through Number. ParseRenderOptions first stores each
 * option's value, then checks which combination was given: cells mode when --factor is present,
 * rain mode otherwise. Last it checks the requested size against kMostRenderBytes through
 * RenderBytes, so an oversized picture is refused before anything is allocated.
 */
#include "render/render_options.h"

#include <algorithm>
#include <cmath>

#include "core/decimal.h"

namespace vortex {

// The three forms here must stay in step with the combination checks at the end of
// ParseRenderOptions.
const char* const kRenderUsage =
    "usage: vortex-render [--settings FILE] [--seed N] [--size WxH] --steps N "
    "(--out FRAME.png | --gif RUN.gif)\n"
    "       vortex-render --factor F [--size WxH] --cell G,X,Y,SHADE [--cell ...] "
    "--out CELLS.png\n"
    "       vortex-render --help | --version";

const char* const kRenderHelp =
    "usage: vortex-render [--settings FILE] [--seed N] [--size WxH] --steps N --out FRAME.png\n"
    "       vortex-render [--settings FILE] [--seed N] [--size WxH] --steps N --gif RUN.gif\n"
    "       vortex-render --factor F [--size WxH] --cell G,X,Y,SHADE [--cell ...] --out CELLS.png\n"
    "       vortex-render --help | --version\n"
    "\n"
    "Draws the Vortex rain, unpaced, into an in-memory window and writes it to files.\n"
    "\n"
    "  --steps N          run N steps of the rain (a whole number, 0 or more)\n"
    "  --out FRAME.png    write the screen after the last step as a PNG\n"
    "  --gif RUN.gif      write an animated GIF, one frame per event yield, each shown\n"
    "                     for as long as the saver takes to draw it\n"
    "  --settings FILE    the settings file to read (default: the saver's own,\n"
    "                     $XDG_CONFIG_HOME/vortex/VortexS.txt); a Speed above 1000000\n"
    "                     is refused\n"
    "  --seed N           seed the random numbers, for the same rain every time\n"
    "  --size WxH         the screen, up to 16384x16384 (default: the display mode of\n"
    "                     the settings' factor: 640x480, 800x600 or 1024x768)\n"
    "  --factor F         draw glyph cells at scale factor F instead of the rain\n"
    "  --cell G,X,Y,SHADE one cell: glyph G (1-22; 0 and 23-27 leave it blank) at\n"
    "                     design-space x and y, SHADE 10 head, 2 trail, 9-5 fading,\n"
    "                     0 erase\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 when the files are written, 1 for a bad command line or a\n"
    "file that cannot be read or written.\n";

namespace {

// Also refuses infinities and NaN, so every later comparison and cast starts from a finite value.
double Number(const std::string& option, const std::string& text) {
  auto number = ParseDecimal(text);
  if (!number || !std::isfinite(*number))
    throw UsageError(option + " needs a number, not \"" + text + "\"");
  return *number;
}

// For example, with minimum 0, "2" gives 2, "2.5" fails the floor test and "-1" fails the minimum.
// The 1e12 ceiling bounds the value before it is cast to long.
long WholeNumber(const std::string& option, const std::string& text, long minimum) {
  double number = Number(option, text);
  if (number != std::floor(number) || number < static_cast<double>(minimum) || number > 1e12)
    throw UsageError(option + " needs a whole number of at least " + std::to_string(minimum) +
                     ", not \"" + text + "\"");
  return static_cast<long>(number);
}

// Splits at the first x or X, so "800x600" and "800X600" both give 800 and 600. Each side must be
// a whole number of at least 1, and neither may exceed 16384.
std::pair<int, int> Size(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw UsageError("--size needs WxH, not \"" + text + "\"");
  const long width = WholeNumber("--size", text.substr(0, x), 1);
  const long height = WholeNumber("--size", text.substr(x + 1), 1);
  if (width > 16384 || height > 16384) throw UsageError("--size is larger than 16384x16384");
  return {static_cast<int>(width), static_cast<int>(height)};
}

// Exactly three commas are needed. For the first three values a comma must follow, and for the
// fourth none may. So "1,2,3" fails at the third value and "1,2,3,4,5" fails at the fourth. The
// last substring runs from start to the end of the text.
std::array<double, 4> Cell(const std::string& text) {
  std::array<double, 4> values{};
  size_t start = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t comma = text.find(',', start);
    const bool last = i + 1 == values.size();
    if (last != (comma == std::string::npos))
      throw UsageError("--cell needs G,X,Y,SHADE, not \"" + text + "\"");
    values[i] = Number("--cell", text.substr(start, comma - start));
    start = comma + 1;
  }
  return values;
}

}  // namespace

// With no GIF, 1024x768 takes 8 × 786432 = 6291456 bytes, which is 6 MB.
unsigned long long RenderBytes(const RenderOptions& options, int width, int height) {
  const unsigned long long perPixel = options.gifFile ? 13 : 8;
  return perPixel * static_cast<unsigned long long>(width) *
         static_cast<unsigned long long>(height);
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& arguments) {
  RenderOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    static const std::vector<std::string> kOptions = {"--settings", "--seed", "--size",   "--steps",
                                                      "--out",      "--gif",  "--factor", "--cell"};
    if (std::find(kOptions.begin(), kOptions.end(), option) == kOptions.end())
      throw UsageError(option.starts_with("-") ? "unknown option " + option
                                               : "unexpected argument \"" + option + "\"");
    // Every known option takes a value, so an option at the end of the line is refused before
    // reading past it.
    if (i + 1 >= arguments.size()) throw UsageError(option + " needs a value");
    // The next word is taken as the value whatever it looks like: "--out --gif" sets the PNG file
    // to "--gif".
    const std::string& value = arguments[++i];
    // A repeated option keeps its last value; only --cell collects every occurrence.
    if (option == "--settings") {
      options.settingsFile = value;
    } else if (option == "--seed") {
      options.seed = Number(option, value);
    } else if (option == "--size") {
      options.size = Size(value);
    } else if (option == "--steps") {
      options.steps = WholeNumber(option, value, 0);
    } else if (option == "--out") {
      options.pngFile = value;
    } else if (option == "--gif") {
      options.gifFile = value;
    } else if (option == "--factor") {
      options.factor = Number(option, value);
    } else if (option == "--cell") {
      options.cells.push_back(Cell(value));
    }
  }

  // These tests check presence, not value: "--factor 0" still selects cells mode, and "--seed 0"
  // still counts as given there.
  if (options.factor) {
    if (options.steps || options.settingsFile || options.seed || options.gifFile)
      throw UsageError("--factor draws cells: --steps, --settings, --seed and --gif do not apply");
    if (options.cells.empty()) throw UsageError("--factor needs at least one --cell");
    if (!options.pngFile) throw UsageError("--factor needs --out CELLS.png");
  } else {
    if (!options.cells.empty()) throw UsageError("--cell needs --factor");
    // A given "--steps 0" passes, because only a missing value is refused.
    if (!options.steps) throw UsageError("--steps is missing");
    if (options.pngFile.has_value() == options.gifFile.has_value())
      throw UsageError("give one of --out FRAME.png and --gif RUN.gif");
  }
  if (options.size) {
    const auto [width, height] = *options.size;
    // Megabytes are compared rounded down. A 16384x16384 PNG needs 8 × 268435456 bytes, which is
    // 2048 MB, over the 1024 MB limit. An 8192x8192 GIF needs 13 × 67108864 bytes, about 832 MB,
    // and is allowed.
    const unsigned long long megabytes = RenderBytes(options, width, height) >> 20;
    if (megabytes > kMostRenderBytes >> 20)
      throw UsageError("--size " + std::to_string(width) + "x" + std::to_string(height) +
                       " would take about " + std::to_string(megabytes) + " MB for " +
                       (options.gifFile ? "a GIF" : "a PNG") + ", more than the " +
                       std::to_string(kMostRenderBytes >> 20) + " MB vortex-render allows");
  }
  return options;
}

}  // namespace vortex
