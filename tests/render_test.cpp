/*
 * Tests the render tool's command line and its pictures. The command-line tests check that bad
 * arguments raise a UsageError whose message names the fault, and that good ones fill the options
 * as given. The render tests drive RunRender with parsed options and read the results back: PNGs
 * through Png and ReadPng, GIFs through giflib. They cover the frame size taken from the saver's
 * factor, repeatable seeds, a GIF's length matching a headless run of the saver, cell drawing, and
 * refusals that leave no file behind. SmallFileLimit lowers the file-size limit for as long as it
 * lives, so that every write fails part way.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <set>

#include "core/failure_reason.h"
#include "render/image_files.h"

#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "render/render_options.h"
#include "render/render_run.h"
#include "scoped_environment.h"
#include "temp_folder.h"
#include "forms/blank_form.h"

namespace vortex {
namespace {

RenderOptions Parse(std::vector<std::string> arguments) { return ParseRenderOptions(arguments); }

// Each case must be refused with a UsageError, and its message only has to contain the given text,
// so a case names just the part that tells it apart.
TEST(RenderOptionsTest, BadCommandLinesSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "--steps is missing"},
      {{"--steps", "10"}, "give one of"},
      {{"--steps", "10", "--out", "a.png", "--gif", "a.gif"}, "give one of"},
      {{"--steps", "-1", "--out", "a.png"}, "whole number"},
      {{"--steps", "2.5", "--out", "a.png"}, "whole number"},
      {{"--steps", "ten", "--out", "a.png"}, "needs a number"},
      {{"--steps", "10", "--out"}, "--out needs a value"},
      {{"--steps", "10", "--out", "a.png", "--size", "800"}, "--size needs WxH"},
      {{"--steps", "10", "--out", "a.png", "--size", "0x600"}, "whole number"},
      {{"--steps", "10", "--out", "a.png", "--frobnicate", "1"}, "unknown option --frobnicate"},
      // Named as what they are, even as the last word.
      {{"--steps", "10", "--out", "a.png", "--bogus"}, "unknown option --bogus"},
      {{"--steps", "10", "--out", "a.png", "extra"}, "unexpected argument \"extra\""},
      {{"--factor", "1.24", "--out", "a.png"}, "at least one --cell"},
      {{"--factor", "1.24", "--cell", "1,2,3", "--out", "a.png"}, "G,X,Y,SHADE"},
      {{"--factor", "1.24", "--cell", "1,2,3,4,5", "--out", "a.png"}, "G,X,Y,SHADE"},
      {{"--factor", "1.24", "--cell", "1,2,3,4"}, "--out CELLS.png"},
      {{"--factor", "1.24", "--cell", "1,2,3,4", "--out", "a.png", "--steps", "3"}, "do not apply"},
      {{"--cell", "1,2,3,4", "--steps", "3", "--out", "a.png"}, "--cell needs --factor"},
      // Refused before a byte is allocated, naming the limit.
      {{"--steps", "1", "--gif", "a.gif", "--size", "16384x16384"},
       "--size 16384x16384 would take about 3328 MB for a GIF, more than the 1024 MB "
       "vortex-render allows"},
      {{"--steps", "1", "--out", "a.png", "--size", "16384x16384"}, "2048 MB for a PNG"},
      {{"--factor", "1", "--cell", "1,2,3,4", "--out", "a.png", "--size", "12000x12000"},
       "more than the 1024 MB"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.arguments);
      // Reaching this line means the case was accepted. An exception other than UsageError is not
      // caught here and ends the test as an error.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(RenderOptionsTest, GoodCommandLinesAreTakenAsGiven) {
  auto rain = Parse({"--settings", "s.txt", "--seed", "4", "--size", "320x200", "--steps", "5",
                     "--gif", "r.gif"});
  EXPECT_EQ(rain.settingsFile, "s.txt");
  // The seed is held as a double, so the argument "4" compares equal to 4.0.
  EXPECT_EQ(rain.seed, 4.0);
  EXPECT_EQ(rain.size, (std::pair{320, 200}));
  EXPECT_EQ(rain.steps, 5);
  EXPECT_EQ(rain.gifFile, "r.gif");
  auto cells = Parse({"--factor", "1.6", "--cell", "7,13,14,2", "--cell", "-1,0,0,2.5",
                      "--out", "c.png"});
  EXPECT_EQ(cells.factor, 1.6);
  ASSERT_EQ(cells.cells.size(), 2u);
  // Each --cell is split into four doubles, and negatives and fractions are kept as written.
  EXPECT_EQ(cells.cells[1], (std::array<double, 4>{-1, 0, 0, 2.5}));
  // Within the memory limit.
  EXPECT_EQ(Parse({"--steps", "1", "--size", "11000x11000", "--out", "a.png"}).size,
            (std::pair{11000, 11000}));
  // This size is accepted for a GIF, while 16384x16384 was refused at about 3328 MB. Likewise
  // 11000x11000 passed for a PNG, where 16384x16384 came to 2048 MB, both against the 1024 MB
  // limit.
  EXPECT_EQ(Parse({"--steps", "1", "--size", "8000x8000", "--gif", "a.gif"}).size,
            (std::pair{8000, 8000}));
}

// Pixels are packed as RGB triples, row after row. Width and height stay 0 when the file could not
// be read.
struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int Count(unsigned char r, unsigned char g, unsigned char b) const {
    int n = 0;
    // The bound i + 2 < size keeps a trailing partial triple from being read; each pixel adds 1
    // only on an exact match of all three channels.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    return n;
  }
};

Png ReadPng(const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return png;
  // The format must be set to RGB before PNG_IMAGE_SIZE so that the buffer holds three bytes a
  // pixel. The row stride of 0 below lets libpng work out each row's length itself.
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // If decoding fails part way, rgb keeps its size but width and height stay 0.
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return png;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

TEST(RenderTest, AFrameOfTheRainUsesTheSaversSettingsAndSize) {
  TempFolder folder;
  ScopedEnvironment environment;
  // The settings path used without --settings lies under XDG_CONFIG_HOME, so pointing it at the
  // temporary folder keeps the user's own settings out of the test.
  environment.Set("XDG_CONFIG_HOME", folder.Path().c_str());
  const auto settings = folder.Path() / "vortex" / "VortexS.txt";
  const auto frame = folder.Path() / "frame.png";
  RunRender(Parse({"--seed", "1", "--steps", "60", "--out", frame.string()}));
  // The saver's own missing file was recovered as a run recovers it, and its factor
  // set the size.
  EXPECT_EQ(ReadFile(settings), "6,1000,1000,1.24,5\r\n");
  Png png = ReadPng(frame);
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 600);
  // This colour must appear in more than 100 pixels of the 800x600 frame made after 60 steps.
  EXPECT_GT(png.Count(10, 255, 30), 100) << "trail highlights";

  // Factor 1.6 must give a frame 1024 pixels wide, whereas 1.24 gave 800.
  WriteFile(settings, "6,,,1.6,5\r\n");
  RunRender(Parse({"--settings", settings.string(), "--steps", "1", "--out", frame.string()}));
  EXPECT_EQ(ReadPng(frame).width, 1024);
  WriteFile(settings, "6,,,3,5\r\n");
  RunRender(Parse({"--settings", settings.string(), "--steps", "1", "--out", frame.string()}));
  EXPECT_EQ(ReadPng(frame).width, 1024) << "other factors fall back to 1024x768";
}

TEST(RenderTest, TheSameSeedGivesTheSameFrame) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  WriteFile(settings, "6,1000,1000,1.24,5\r\n");
  auto render = [&](const char* seed, const char* name) {
    RunRender(Parse({"--settings", settings.string(), "--seed", seed, "--size", "320x240",
                     "--steps", "40", "--out", (folder.Path() / name).string()}));
    return ReadPng(folder.Path() / name).rgb;
  };
  EXPECT_EQ(render("5", "a.png"), render("5", "b.png"));
  // a.png is rendered again here and overwritten; the new image still has to match the seed-5
  // picture while differing from seed 6.
  EXPECT_NE(render("5", "a.png"), render("6", "c.png"));
}

TEST(RenderTest, TheGifPlaysAtTheSaversPace) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  const auto gif = folder.Path() / "run.gif";
  WriteFile(settings, "6,1000,1000,1.24,5\r\n");
  RunRender(Parse({"--settings", settings.string(), "--seed", "2", "--size", "400x300",
                   "--steps", "90", "--gif", gif.string()}));
  int error = 0;
  GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(DGifSlurp(file), GIF_OK);
  EXPECT_EQ(file->SWidth, 400);
  EXPECT_EQ(file->SHeight, 300);
  double seconds = 0;
  for (int i = 0; i < file->ImageCount; ++i) {
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(file, i, &control), GIF_OK);
    // GIF delays are counted in hundredths of a second, so a delay of 2 is the 1/50 s floor for
    // each frame.
    EXPECT_GE(control.DelayTime, 2);
    seconds += control.DelayTime / 100.0;
  }
  const int frames = file->ImageCount;
  DGifCloseFile(file, &error);

  // The same run, counted: from its first event yield on, the GIF lasts as long as
  // the drawing takes the saver, plus the last frame's 1/60 s.
  HeadlessPlatform platform(400, 300);
  platform.SetSettingsFile(settings);
  platform.FixSeed(2);
  Process process(platform);
  BlankForm saver(process);
  std::uint64_t beforeFirstYield = 0;
  // The draw-operation count is recorded at the first event yield, so only the drawing done from
  // then on is converted to seconds and compared with the GIF's total.
  platform.OnYield([&] {
    if (platform.Yields() == 1) beforeFirstYield = platform.DrawOperations();
  });
  saver.Form_Load(90);
  const double drawing =
      static_cast<double>(platform.DrawOperations() - beforeFirstYield) * kSecondsPerDrawOperation;
  // The 0.02 s tolerance absorbs the rounding of each frame's delay to whole hundredths.
  EXPECT_NEAR(seconds, drawing + kFrameSeconds, 0.02);
  // A frame per event yield, two a step, where a yield's frame lasts at least 1/50 s.
  EXPECT_GT(frames, 90 / 2);
  // With 90 steps, the frame count must be more than 45 and at most 180.
  EXPECT_LE(frames, 2 * 90);
}

TEST(RenderTest, CellsAreDrawnWithTheGivenFactorAndTouchNoSettingsFile) {
  TempFolder folder;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  const auto cells = folder.Path() / "cells.png";
  RunRender(Parse({"--factor", "2", "--size", "60x40", "--cell", "5,2,2,2", "--cell",
                   "8,15,2,10", "--out", cells.string()}));
  // The variable is restored straight after the render, before any check below can fail.
  if (saved) setenv("XDG_CONFIG_HOME", restore.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  // Drawing cells must not create the vortex folder under the config home, so no settings file was
  // written there.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "vortex"));
  Png png = ReadPng(cells);
  EXPECT_EQ(png.width, 60);
  EXPECT_GT(png.Count(10, 156, 30), 0);     // glyph 5 in trail green
  EXPECT_GT(png.Count(255, 255, 255), 0);   // glyph 8 in head white
  EXPECT_EQ(png.Count(10, 176, 30), 0);     // no fader colours
}

TEST(RenderTest, ASpeedBeyondTheBoundIsRefusedWithAMessage) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  const auto frame = folder.Path() / "frame.png";
  for (const char* line : {"1000001,,,1.24,5\r\n", "1e308,,,1.24,5\r\n"}) {
    WriteFile(settings, line);
    try {
      RunRender(Parse({"--settings", settings.string(), "--steps", "1", "--out", frame.string()}));
      ADD_FAILURE() << "rendered " << line;
    } catch (const std::runtime_error& error) {
      // Both lines, 1000001 and 1e308, must be refused with a message naming the bound
      // kMostHeadPasses.
      EXPECT_NE(std::string(error.what()).find("above " + std::to_string(kMostHeadPasses)),
                std::string::npos)
          << error.what();
    }
    // A refused speed must leave no frame on disk.
    EXPECT_FALSE(std::filesystem::exists(frame)) << line;
  }
}

// A settings file the command names is read as it is or not at all: a render of the
// defaults instead would be a silent success. Nothing is written, not even the file.
TEST(RenderTest, ANamedSettingsFileThatCannotBeReadFailsTheRender) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  const auto frame = folder.Path() / "frame.png";
  const struct {
    const char* kind;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"missing", [] {}, "cannot read " + settings.string() + ": "},
      {"folder", [&] { std::filesystem::create_directory(settings); },
       "cannot read " + settings.string() + ": a folder has that name"},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0); },
       "cannot read " + settings.string() + ": it is not a file"},
      {"garbage", [&] { WriteFile(settings, "\x01\x02 no settings here"); },
       settings.string() + " does not start with five fields"},
  };
  for (const auto& c : cases) {
    // Whatever the previous case left at the path, such as a folder or a FIFO, is cleared first,
    // so each case starts from its own state.
    std::filesystem::remove_all(settings);
    c.make();
    // The kind of entry is taken before the render so that the check afterwards proves the render
    // neither removed nor replaced it.
    const auto kind = std::filesystem::symlink_status(settings).type();
    std::string message;
    try {
      RunRender(Parse({"--settings", settings.string(), "--steps", "1", "--out", frame.string()}));
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    // starts_with is used because the missing-file case ends with a system reason that the test
    // does not spell out.
    EXPECT_TRUE(message.starts_with(c.message)) << c.kind << ": " << message;
    EXPECT_FALSE(std::filesystem::exists(frame)) << c.kind;
    EXPECT_EQ(std::filesystem::symlink_status(settings).type(), kind) << c.kind << ": replaced";
  }
}

// No file may grow past 100 bytes: every picture fails part way, as on a
// full disk, even for root. The signal would end the test instead.
class SmallFileLimit {
 public:
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // SIGXFSZ is ignored before the limit is lowered, so a write past 100 bytes fails with EFBIG
    // rather than stopping the process.
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 100;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallFileLimit() {
    // The limit is restored before the signal handler, the reverse order of the constructor.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int) = nullptr;
};

TEST(RenderTest, APictureThatCannotBeWrittenLeavesNothingAndSaysWhy) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  WriteFile(settings, "6,1000,1000,1.24,5\r\n");
  const auto out = folder.Path() / "out";
  const struct {
    const char* option;
    bool folderInTheWay;
    std::string reason;
  } cases[] = {{"--gif", false, SystemReason(EFBIG)},
               {"--out", false, SystemReason(EFBIG)},
               {"--gif", true, "a folder has that name"},
               {"--out", true, "a folder has that name"}};
  for (const auto& c : cases) {
    if (c.folderInTheWay) std::filesystem::create_directory(out);
    std::string message;
    try {
      // The limit lives inside the try block, so unwinding from the throw lifts it before the
      // handler runs and before the folder is listed. The folder cases need no limit, since the
      // folder in the way is what makes them fail.
      std::optional<SmallFileLimit> limit;
      if (!c.folderInTheWay) limit.emplace();
      RunRender(Parse({"--settings", settings.string(), "--seed", "3", "--size", "200x150",
                       "--steps", "30", c.option, out.string()}));
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    EXPECT_EQ(message, "cannot write " + out.string() + ": " + c.reason) << c.option;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.insert(entry.path().filename());
    // Without a folder in the way, the set holds VortexS.txt twice and so has a single element:
    // nothing else may remain.
    EXPECT_EQ(names, (std::set<std::string>{"VortexS.txt", c.folderInTheWay ? "out" : "VortexS.txt"}))
        << c.option << ": a partial file is left";
    // The folder, or anything left at out, is removed so that the next case starts clean.
    std::filesystem::remove_all(out);
  }
}

// A colour that the GIF's own palette lacks gets a palette in the frame that brings it.
TEST(RenderTest, ColoursThatComeLateKeepTheirValueInTheGif) {
  TempFolder folder;
  const auto file = folder.Path() / "late.gif";
  const Color red = Rgb(200, 10, 20), blue = Rgb(0, 0, 250);
  Canvas canvas(4, 3);
  {
    // The writer starts with a palette of black alone, so red and blue can only reach the file
    // through palettes added in later frames.
    GifWriter gif(file.string(), 4, 3, {Rgb(0, 0, 0)});
    gif.AddFrame(canvas, 0.1);
    canvas.Blit(&red, 1, 1, 2, 1);
    // Each later frame changes one pixel, and the reading below expects the writer to store
    // exactly that one pixel.
    gif.AddFrame(canvas, 0.1);
    canvas.Blit(&blue, 1, 1, 0, 2);
    gif.AddFrame(canvas, 0.1);
    gif.Close();
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 3);
  auto colourOf = [&](int image, Color expected) {
    const SavedImage& frame = gif->SavedImages[image];
    ASSERT_EQ(frame.ImageDesc.Width * frame.ImageDesc.Height, 1) << image;
    // A frame's own colour map takes precedence, and the file's global map is used only when the
    // frame has none.
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    const GifColorType c = map->Colors[frame.RasterBits[0]];
    EXPECT_EQ(Rgb(c.Red, c.Green, c.Blue), expected) << image;
  };
  colourOf(1, red);
  colourOf(2, blue);
  DGifCloseFile(gif, &error);
}

}  // namespace
}  // namespace vortex
