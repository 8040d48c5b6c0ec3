/*
 * Checks the saver's start-up against the headless platform: how the command line picks a mode,
 * what preview and second-copy starts leave untouched, when a run chooses its screen, how
 * BlankForm ends on input, and how LoadUp lays out and plays its pictures. Each test builds a
 * platform, a Process over it and a settings file inside a TempFolder, so no two runs share
 * settings. Ending the process arrives as a ProcessEnded exception, which the tests catch and
 * check for status 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "startup/scrnsave.h"
#include "temp_folder.h"
#include "forms/blank_form.h"
#include "forms/load_up.h"

namespace vortex {
namespace {

constexpr int kShiftKey = 16;  // the Windows virtual-key code of Shift

TEST(ModeTest, OnlyTheFirstTwoCharactersAfterTrimmingCount) {
  const struct {
    const char* arguments;
    Mode mode;
  } cases[] = {{"", Mode::Run},          {"/s", Mode::Run},        {"/S", Mode::Run},
               {"   /S", Mode::Run},     {"/S more text", Mode::Run}, {" /s ", Mode::Run},
               {"/c", Mode::Configure},  {"/C", Mode::Configure},  {"/c:4711", Mode::Configure},
               {"/C 4711", Mode::Configure}, {"/p 4711", Mode::Preview}, {"/P", Mode::Preview},
               {"-c", Mode::Run},        {"/", Mode::Run},         {"/A", Mode::Run},
               {"\t/C", Mode::Run}};
  // By these cases only a slash followed by c or p, in either case, gives Configure or Preview;
  // "-c", a bare "/", other letters and a switch after a tab all give Run.
  for (const auto& c : cases) EXPECT_EQ(ModeFor(c.arguments), c.mode) << '"' << c.arguments << '"';
}

TEST(ModeTest, PreviewDoesNothing) {
  TempFolder folder;
  HeadlessPlatform platform;
  platform.SetSettingsFile(folder.Path() / "VortexS.txt");
  Process process(platform);
  // Preview gets empty art and must make no window, write no settings file and leave the cursor
  // count at 0.
  Main(process, "/p 4711", LoaderArt{});
  EXPECT_TRUE(platform.Windows().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "VortexS.txt"));
  EXPECT_EQ(platform.CursorCount(), 0);
}

// What the run-mode start-up tells the platform of its screen, and when: the run
// itself is not this test's, so the first choice ends the process.
class ScreenChoosingPlatform : public HeadlessPlatform {
 public:
  // Records the factor and how many windows exist at that moment, then ends the process, so Main
  // throws before going any further.
  void ChooseRunScreen(std::optional<double> resolutionFactor) override {
    chosen.push_back(resolutionFactor);
    windowsThen = Windows().size();
    EndProcess(0);
  }
  std::vector<std::optional<double>> chosen;
  size_t windowsThen = 0;
};

TEST(ModeTest, ARunChoosesItsScreenFromTheSettingsFileBeforeAnyWindow) {
  const struct {
    const char* line;  // null: no file, whose default line the run writes and reads
    std::optional<double> factor;
  } cases[] = {{"6,1000,1000,1.6,5\r\n", 1.6},
               {"20,1000,1000,1,0\r\n", 1.0},
               {"6,1000,1000,0.5,5\r\n", 0.5},  // no display mode of its own: the platform's
               {"6,1000,1000,,5\r\n", std::nullopt},
               {"6,1000,1000,wide,5\r\n", std::nullopt},
               {nullptr, 1.24}};
  // The factor comes from the fourth field: an empty or non-numeric field gives no factor, and
  // with no file the default line the run writes gives 1.24.
  for (const auto& c : cases) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "VortexS.txt";
    if (c.line != nullptr) WriteFile(file, c.line);
    ScreenChoosingPlatform platform;
    platform.SetSettingsFile(file);
    Process process(platform);
    EXPECT_THROW(Main(process, "/s", LoaderArt{}), ProcessEnded);
    const std::string what = c.line != nullptr ? c.line : "no file";
    ASSERT_EQ(platform.chosen.size(), 1u) << what;
    EXPECT_EQ(platform.chosen[0], c.factor) << what;
    // No window yet when the choice is made: the screen is chosen before any form appears.
    EXPECT_EQ(platform.windowsThen, 0u) << what;
  }
  // A second copy ends before it; preview and configure mode never choose.
  for (const char* arguments : {"/s", "/p 4711", "/c"}) {
    TempFolder folder;
    ScreenChoosingPlatform platform;
    platform.SetSettingsFile(folder.Path() / "VortexS.txt");
    platform.SetPrevInstance(true);
    // A previous instance together with a foreign window with an empty title counts as a second
    // copy, which ends before choosing; the try swallows that end so only the record is checked.
    platform.AddForeignWindow("");
    Process process(platform);
    try {
      Main(process, arguments, LoaderArt{});
    } catch (const ProcessEnded&) {
    }
    EXPECT_TRUE(platform.chosen.empty()) << arguments;
  }
}

TEST(PrevInstanceTest, ASecondCopyEndsBeforeShowingAnything) {
  HeadlessPlatform platform;
  Process process(platform);
  CheckPrevInstance(process);  // the first copy goes on

  platform.SetPrevInstance(true);
  // A previous instance alone does not end the process; a window with an empty title must also
  // exist.
  CheckPrevInstance(process);  // no window with an empty title: go on
  platform.AddForeignWindow("");
  try {
    CheckPrevInstance(process);
    FAIL() << "a second copy must end";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(platform.CursorCount(), 0);
  EXPECT_TRUE(platform.Windows().empty());
}

class BlankFormTest : public ::testing::Test {
 protected:
  BlankFormTest() : process_(platform_), form_(process_) {
    platform_.SetSettingsFile(folder_.Path() / "VortexS.txt");
  }
  // Feeds mouse moves to the handler; true when one of them ended the run.
  bool EndsRun(const std::vector<std::pair<float, float>>& moves) {
    try {
      // The first ProcessEnded stops the loop, so moves after the ending one are never fed.
      for (auto [x, y] : moves) form_.Form_MouseMove(0, 0, x, y);
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.status, 0);
      return true;
    }
    return false;
  }
  // Members are built in declaration order, so platform_ exists before process_ refers to it, and
  // process_ before form_.
  TempFolder folder_;
  HeadlessPlatform platform_;
  Process process_;
  BlankForm form_;
};

TEST_F(BlankFormTest, LoadCoversTheScreenTopmostWithoutCursorAndRuns) {
  // The count starts at -1 here; Load hides the cursor once more, giving the -2 checked below.
  platform_.ShowCursor(false);  // already hidden once: pushed one step further
  form_.Form_Load(2);
  auto* window = platform_.Windows().front();
  EXPECT_EQ(window->Left(), 0);
  EXPECT_EQ(window->Top(), 0);
  EXPECT_EQ(window->Width(), 12000);  // 800 x 600 pixels at 15 twips a pixel
  EXPECT_EQ(window->Height(), 9000);
  EXPECT_TRUE(window->Topmost());
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->Title(), "");
  EXPECT_EQ(platform_.CursorCount(), -2);
  // The argument given to Form_Load shows up as the rain's StepCount.
  EXPECT_EQ(form_.Rain().State().StepCount, 2);
}

TEST_F(BlankFormTest, AnyKeyEndsTheRunAndRestoresTheCursor) {
  // Shift, a letter and Escape each end the run; every key gets its own platform and form so one
  // ending cannot affect the next.
  for (int key : {kShiftKey, 65, 27}) {
    HeadlessPlatform platform;
    platform.SetSettingsFile(folder_.Path() / "VortexS.txt");
    Process process(platform);
    BlankForm form(process);
    platform.ShowCursor(false);
    platform.ShowCursor(false);
    platform.QueueKey(key);
    try {
      form.Form_Load();
      FAIL() << "the run should end";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.status, 0);
    }
    // Two hides before Load and one more by it, yet the count is back to 0 after the end.
    EXPECT_EQ(platform.CursorCount(), 0) << key;
  }
}

// form_ keeps its last position across EndsRun calls: steps of 2 never end it, the drift carries x
// from 506 to 906, and (906, 403) is then 3 away on y.
TEST_F(BlankFormTest, OnlyAMoveOfMoreThanTwoPixelsBetweenEventsEnds) {
  EXPECT_FALSE(EndsRun({{500, 400}}));  // the first event, wherever it is
  EXPECT_FALSE(EndsRun({{502, 402}, {504, 404}, {506, 402}, {506, 400}}));
  std::vector<std::pair<float, float>> drift;
  for (int i = 1; i <= 200; ++i) drift.push_back({506.0f + 2.0f * static_cast<float>(i), 400.0f});
  EXPECT_FALSE(EndsRun(drift)) << "small steps never end it, however far they go";
  EXPECT_TRUE(EndsRun({{906, 403}}));  // 3 on one axis
  EXPECT_GE(platform_.CursorCount(), 0);
}

TEST_F(BlankFormTest, MouseEventsDuringTheRainEndIt) {
  // From (12, 12) to (12, 15) is 3 on y, which ends the run inside Form_Load.
  platform_.QueueMouseMove(10, 10);
  platform_.QueueMouseMove(12, 12);
  platform_.QueueMouseMove(12, 15);
  EXPECT_THROW(form_.Form_Load(), ProcessEnded);
  EXPECT_EQ(platform_.CursorCount(), 0);
}

class LoadUpTest : public ::testing::Test {
 protected:
  LoadUpTest() : process_(platform_) {
    platform_.SetSettingsFile(folder_.Path() / "VortexS.txt");
    art_.banner = {410, 58, std::vector<Color>(410 * 58, Rgb(0, 200, 0))};
    for (int i = 0; i < 5; ++i)
      art_.frames[i] = {222, 62, std::vector<Color>(222 * 62, Rgb(10 * i + 1, 255, 255))};
    art_.label = {142, 13, std::vector<Color>(142 * 13, Rgb(0, 255, 0))};
  }
  TempFolder folder_;
  HeadlessPlatform platform_;
  Process process_;
  LoaderArt art_;
};

TEST_F(LoadUpTest, LaysOutFromTheScreenSizeInTwips) {
  platform_.SetClock(100, 0.01f);
  LoadUp loader(process_, art_);
  loader.Form_Load(0);
  auto& p = loader.Pictures();
  // The screen is 12000 x 9000 twips; the banner is centred in a box 6255 twips wide: (12000 -
  // 6255) / 2 = 2872.5. The frames' box of 3375 gives (12000 - 3375) / 2 = 4312.5.
  EXPECT_DOUBLE_EQ(p[0].left, 2872.5);
  EXPECT_DOUBLE_EQ(p[0].top, 2125);
  for (int i = 1; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(p[i].left, 4312.5);
    EXPECT_DOUBLE_EQ(p[i].top, 3000);
  }
  // Label1's 2130 x 195 box ends at the screen's corner: 12000 - 2130 = 9870 and 9000 - 195 =
  // 8805.
  EXPECT_DOUBLE_EQ(loader.Label1().left, 9870);
  EXPECT_DOUBLE_EQ(loader.Label1().top, 8805);
  auto* window = platform_.Windows().front();
  EXPECT_EQ(window->Title(), "Form1");
  EXPECT_TRUE(window->Topmost());
  EXPECT_EQ(window->Width(), 12000);

  HeadlessPlatform narrow(400, 300);
  narrow.SetClock(100, 0.01f);
  narrow.SetSettingsFile(folder_.Path() / "VortexS.txt");
  Process process(narrow);
  LoadUp cut(process, art_);
  cut.Form_Load(0);
  // At 6000 twips wide the banner is wider than the screen, and its left edge goes negative rather
  // than being held at 0.
  EXPECT_DOUBLE_EQ(cut.Pictures()[0].left, (6000 - 6255) / 2.0);
}

TEST_F(LoadUpTest, PlaysSeventyFiveFramesInOrderBeforeTheRain) {
  std::vector<int> shown;  // the visible loading frame at each yield, once per change
  LoadUp* current = nullptr;
  // At each yield exactly one of pictures 1 to 5 must be visible, along with picture 0; a frame is
  // recorded only when it changes.
  platform_.OnYield([&] {
    if (!current) return;
    int visible = -1, count = 0;
    for (int i = 1; i < 6; ++i)
      if (current->Pictures()[i].visible) visible = i, ++count;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(current->Pictures()[0].visible);
    if (shown.empty() || shown.back() != visible) shown.push_back(visible);
  });
  platform_.SetClock(1000, 0.01f);
  LoadUp loader(process_, art_);
  current = &loader;
  // Input during the animation neither ends nor shortens it.
  platform_.QueueKey(kShiftKey);
  platform_.QueueMouseMove(0, 0);
  platform_.QueueMouseMove(300, 300);
  loader.Form_Load(0);
  current = nullptr;
  ASSERT_EQ(shown.size(), 75u);
  // Seventy-five changes cycle 1 to 5 fifteen times, and at least 0.06 s a frame makes 4.5 s in
  // all.
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i % 5) + 1);
  EXPECT_GE(platform_.Timer(), 1000 + 4.5f);
  EXPECT_EQ(platform_.Windows().size(), 1u) << "the saver window lived for its run";
  EXPECT_LT(platform_.CursorCount(), 0);
}

TEST_F(LoadUpTest, AFrameDelayThatSpansMidnightStillEnds) {
  // 0.1 s before 86400, a day's seconds: the timer wraps to 0 during the animation, and the delays
  // must still end.
  platform_.SetClock(86399.9f, 0.01f);
  LoadUp loader(process_, art_);
  loader.Form_Load(0);
  // 75 frames of at least 0.06 s: the clock wrapped and counted on.
  EXPECT_GE(platform_.Timer(), 4.4f);
  EXPECT_LT(platform_.Timer(), 100.0f);
}

TEST_F(LoadUpTest, ThePicturesAreDrawnAtTheirBoxesCorners) {
  platform_.SetClock(0, 0.01f);
  LoadUp loader(process_, art_);
  // The loader's pixels are freed once the saver window covers it: look at its last
  // frame.
  Canvas canvas(0, 0);
  // The canvas is copied at every yield, so after Load it holds the last frame drawn before the
  // loader's pixels were freed.
  platform_.OnYield([&] { canvas = loader.View().Surface(); });
  loader.Form_Load(0);
  EXPECT_EQ(loader.View().Surface().Width(), 0);
  EXPECT_EQ(canvas.Pixel(192, 142), Rgb(0, 200, 0));       // banner at (191.5, 141.7)
  EXPECT_EQ(canvas.Pixel(192 + 410, 142), Rgb(0, 0, 0));  // right of the banner
  // The frames sit at 4312.5 / 15 = 287.5 and 3000 / 15 = 200 pixels.
  EXPECT_EQ(canvas.Pixel(288, 200), Rgb(41, 255, 255));   // the fifth frame is the last
  EXPECT_EQ(canvas.Pixel(799, 599), Rgb(0, 255, 0));      // Label1 ends at the corner
}

}  // namespace
}  // namespace vortex
