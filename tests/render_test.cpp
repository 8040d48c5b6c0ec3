#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "render/render_options.h"
#include "render/render_run.h"
#include "temp_folder.h"
#include "windows/blank_form.h"

namespace vortex {
namespace {

RenderOptions Parse(std::vector<std::string> arguments) { return ParseRenderOptions(arguments); }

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
      {{"--factor", "1.24", "--out", "a.png"}, "at least one --cell"},
      {{"--factor", "1.24", "--cell", "1,2,3", "--out", "a.png"}, "G,X,Y,SHADE"},
      {{"--factor", "1.24", "--cell", "1,2,3,4,5", "--out", "a.png"}, "G,X,Y,SHADE"},
      {{"--factor", "1.24", "--cell", "1,2,3,4"}, "--out CELLS.png"},
      {{"--factor", "1.24", "--cell", "1,2,3,4", "--out", "a.png", "--steps", "3"}, "do not apply"},
      {{"--cell", "1,2,3,4", "--steps", "3", "--out", "a.png"}, "--cell needs --factor"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.arguments);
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
  EXPECT_EQ(rain.seed, 4.0);
  EXPECT_EQ(rain.size, (std::pair{320, 200}));
  EXPECT_EQ(rain.steps, 5);
  EXPECT_EQ(rain.gifFile, "r.gif");
  auto cells = Parse({"--factor", "1.6", "--cell", "7,13,14,2", "--cell", "-1,0,0,2.5",
                      "--out", "c.png"});
  EXPECT_EQ(cells.factor, 1.6);
  ASSERT_EQ(cells.cells.size(), 2u);
  EXPECT_EQ(cells.cells[1], (std::array<double, 4>{-1, 0, 0, 2.5}));
}

struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int Count(unsigned char r, unsigned char g, unsigned char b) const {
    int n = 0;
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
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return png;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  return png;
}

TEST(RenderTest, AFrameOfTheRainUsesTheSaversSettingsAndSize) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  const auto frame = folder.Path() / "frame.png";
  RunRender(Parse({"--settings", settings.string(), "--seed", "1", "--steps", "60", "--out",
                   frame.string()}));
  // The missing file was recovered as a run recovers it, and its factor set the size.
  EXPECT_EQ(ReadFile(settings), "6,1000,1000,1.24,5\r\n");
  Png png = ReadPng(frame);
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 600);
  EXPECT_GT(png.Count(10, 255, 30), 100) << "trail highlights";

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
  auto render = [&](const char* seed, const char* name) {
    RunRender(Parse({"--settings", settings.string(), "--seed", seed, "--size", "320x240",
                     "--steps", "40", "--out", (folder.Path() / name).string()}));
    return ReadPng(folder.Path() / name).rgb;
  };
  EXPECT_EQ(render("5", "a.png"), render("5", "b.png"));
  EXPECT_NE(render("5", "a.png"), render("6", "c.png"));
}

TEST(RenderTest, TheGifPlaysAtTheSaversPace) {
  TempFolder folder;
  const auto settings = folder.Path() / "VortexS.txt";
  const auto gif = folder.Path() / "run.gif";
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
  platform.OnYield([&] {
    if (platform.Yields() == 1) beforeFirstYield = platform.DrawOperations();
  });
  saver.Form_Load(90);
  const double drawing =
      static_cast<double>(platform.DrawOperations() - beforeFirstYield) * kSecondsPerDrawOperation;
  EXPECT_NEAR(seconds, drawing + kFrameSeconds, 0.02);
  // A frame per event yield, two a step, where a yield's frame lasts at least 1/50 s.
  EXPECT_GT(frames, 90 / 2);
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
  if (saved) setenv("XDG_CONFIG_HOME", restore.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "vortex"));
  Png png = ReadPng(cells);
  EXPECT_EQ(png.width, 60);
  EXPECT_GT(png.Count(10, 156, 30), 0);     // glyph 5 in trail green
  EXPECT_GT(png.Count(255, 255, 255), 0);   // glyph 8 in head white
  EXPECT_EQ(png.Count(10, 176, 30), 0);     // no fader colours
}

}  // namespace
}  // namespace vortex
