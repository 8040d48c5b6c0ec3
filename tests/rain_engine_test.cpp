/*
 * Tests the rain engine on a headless platform with an 800 x 600 canvas and a fixed seed. Each
 * test writes a settings line to a temporary file, then starts the engine with GoScr, which reads
 * that file, and steps it. The checks cover stream positions, the glyph grid, the flicker, the
 * faders, recovery from bad settings and the pace. A DrawObserver on the canvas counts drawing
 * operations, and yield hooks on the platform let a test look at the canvas or that count in the
 * middle of a step.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "rain/rain_engine.h"
#include "temp_folder.h"

namespace vortex {
namespace {

// Counts the drawing operations on the test's canvas.
struct OperationCounter : DrawObserver {
  // Called after each drawing operation on the canvas this observer is attached to with
  // SetObserver.
  void AfterDraw() override { ++count; }
  std::uint64_t count = 0;
};

class RainTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so process_ exists before engine_ binds to it. The
  // settings file and seed are set before any GoScr reads them.
  RainTest() : process_(platform_), canvas_(800, 600), engine_(process_, canvas_) {
    platform_.SetSettingsFile(file_);
    platform_.FixSeed(7);
    canvas_.SetObserver(&operations_);
  }
  // Starts the engine with this settings line and runs `steps` steps.
  void Run(const std::string& line, long steps) {
    WriteFile(file_, line);
    engine_.GoScr(steps);
  }
  RainState& State() { return engine_.State(); }
  std::uint64_t Operations() const { return operations_.count; }

  // Declared before file_ so that file_'s initialiser can already use folder_.Path().
  TempFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "VortexS.txt";
  HeadlessPlatform platform_;
  Process process_;
  Canvas canvas_;
  OperationCounter operations_;
  RainEngine engine_;
};

TEST_F(RainTest, StartUpPlacesTheStreamsAndLeavesTheRestAtZero) {
  Run("6,1000,1000,1.24,5\r\n", 0);
  // Each stream's x lies on the 13-pixel cell grid.
  const int startY[] = {1, 1, 326, 250, 450, 150};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(State().streams[i].y, startY[i]);
    EXPECT_EQ(State().streams[i].x % 13, 0);
    EXPECT_LE(State().streams[i].x, 624);
  }
  EXPECT_EQ(State().StepCount, 0);
  for (const Fader& fader : State().faders) EXPECT_EQ(fader.y, 0);
}

TEST_F(RainTest, WithoutAFileTheDefaultsAreWrittenAndUsed) {
  engine_.GoScr(1);
  EXPECT_EQ(ReadFile(file_), "6,1000,1000,1.24,5\r\n");
  EXPECT_EQ(State().settings, DefaultSettings());
}

TEST_F(RainTest, StreamsFallOneCellAStepAndWrapAtTheBottom) {
  Run("6,1000,1000,1.24,5\r\n", 1);
  // One step moves a stream 13 pixels: 450 + 13 = 463, and 150 + 13 = 163.
  EXPECT_EQ(State().streams[4].y, 463);  // stream 5 starts at 450
  const int column = State().streams[4].x / 13;
  EXPECT_LE(State().GlyphGrid[column][36], 22);  // 463 lies in row 36
  EXPECT_EQ(State().streams[5].y, 163);

  engine_.Step();
  // Stream 5 at 463 + 13 = 476 is past the bottom and restarts at 1; stream 1 goes 1, 14, 27.
  EXPECT_EQ(State().streams[4].y, 1);  // 476 wrapped to the top, drawn there this step
  EXPECT_EQ(State().streams[0].y, 27);

  // 469 + 13 = 482 also wraps to 1.
  State().streams[0].y = 469;
  engine_.Step();
  EXPECT_EQ(State().streams[0].y, 1);
}

TEST_F(RainTest, HeadsAreDrawnBrightSpeedTimesThenLeftInTrailGreen) {
  // The near-white of the heads is on screen at the first yield of a step and gone
  // after the trail pass; with Speed 0 there are no heads at all.
  for (const char* line : {"6,1000,1000,1.24,0\r\n", "0,1000,1000,1.24,0\r\n"}) {
    // The second-yield flag starts true so that a step without a second yield fails the check. Odd
    // yield counts are the first yield of a step.
    bool brightAtFirstYield = false, brightAtSecondYield = true;
    platform_.OnYield([&] {
      bool bright = false;
      for (Color c : canvas_.Pixels()) bright |= c == Rgb(255, 255, 255);
      (platform_.Yields() % 2 ? brightAtFirstYield : brightAtSecondYield) = bright;
    });
    WriteFile(file_, line);
    RainEngine engine(process_, canvas_);
    engine.GoScr(1);
    EXPECT_EQ(brightAtFirstYield, line[0] == '6') << line;
    EXPECT_FALSE(brightAtSecondYield) << line;
  }
}

TEST_F(RainTest, TrailsRecordOnlyVisibleGlyphs) {
  Run("1,1000,1000,1.24,0\r\n", 400);
  std::set<int> recorded;
  for (const auto& column : State().GlyphGrid)
    for (int glyph : column) recorded.insert(glyph);
  // Every recorded glyph lies from 0 through 22.
  EXPECT_EQ(*recorded.begin(), 0);
  EXPECT_EQ(*recorded.rbegin(), 22);
  EXPECT_TRUE(recorded.count(0)) << "trail glyphs above 22 leave gaps";
}

TEST_F(RainTest, TheFlickerStartsInStep26AndRepaintsACellHoldingGlyph2) {
  // Speed 0 and no faders: before the first yield only the flicker can draw.
  WriteFile(file_, "0,1000,1000,1.24,0\r\n");
  engine_.GoScr(0);
  // Filling every cell with glyph 2 gives the flicker a cell to find. Operations counted before
  // each first yield can then only come from the flicker.
  for (auto& column : State().GlyphGrid) column.fill(2);
  std::uint64_t before = 0, atYield = 0;
  platform_.OnYield([&] {
    if (platform_.Yields() % 2) atYield = Operations();
  });
  for (long step = 1; step <= 26; ++step) {
    before = Operations();
    engine_.Step();
    EXPECT_EQ(atYield > before, step == 26) << step;
  }
  EXPECT_EQ(State().GlyphGrid[0][0], 2) << "the flicker leaves the grid unchanged";
}

TEST_F(RainTest, TheFlickerGivesUpWhenNoSearchedCellHoldsGlyph2) {
  // Factor 2 leaves FlickerRows at 0, so only row 0 is searched, and it is empty.
  WriteFile(file_, "0,1000,1000,2,0\r\n");
  engine_.GoScr(0);
  // Past step 26, so the flicker runs on the next Step.
  State().StepCount = 30;
  std::uint64_t atFirstYield = 1;
  platform_.OnYield([&] {
    if (platform_.Yields() == 1) atFirstYield = Operations();
  });
  engine_.Step();  // returns rather than searching for ever
  EXPECT_EQ(State().FlickerRows, 0);
  EXPECT_EQ(atFirstYield, 0u) << "nothing was repainted";
}

TEST_F(RainTest, FlickerRowsFollowTheFactor) {
  const struct {
    const char* factor;
    int rows;
  } cases[] = {{"1", 36}, {"1.24", 46}, {"1.6", 59}, {"0", 46}, {"", 46}, {"2", 0}};
  for (const auto& c : cases) {
    RainEngine engine(process_, canvas_);
    WriteFile(file_, std::string("0,,,") + c.factor + ",0\r\n");
    engine.GoScr(0);
    // The next Step is step 26, the first in which the flicker runs and sets FlickerRows.
    engine.State().StepCount = 25;
    engine.Step();
    EXPECT_EQ(engine.State().FlickerRows, c.rows) << c.factor;
  }
}

TEST_F(RainTest, FadersSelectTheLastOfTheSixAndWaitForTheirStep) {
  const struct {
    const char* faders;
    std::set<int> running;
  } cases[] = {{"0", {}},
               {"1", {6}},
               {"2", {5, 6}},
               {"3", {4, 5, 6}},
               {"5", {2, 3, 4, 5, 6}},
               {"6", {1, 2, 3, 4, 5, 6}},
               {"9", {1, 2, 3, 4, 5, 6}},
               {"255", {1, 2, 3, 4, 5, 6}},
               {"-1", {}},
               {"-7", {}},
               {"", {}}};
  for (const auto& c : cases) {
    RainEngine engine(process_, canvas_);
    WriteFile(file_, std::string("0,,,1.24,") + c.faders + "\r\n");
    engine.GoScr(0);
    // Step 100 is past every fader's start step, so each selected fader moves on one RunFaders
    // call. Faders count down from the sixth: n selects faders 7 - n through 6. Counts above 6
    // select all six, and negative or empty counts select none.
    engine.State().StepCount = 100;
    engine.RunFaders();
    std::set<int> moved;
    for (int i = 0; i < 6; ++i)
      if (engine.State().faders[i].y != 0) moved.insert(i + 1);
    EXPECT_EQ(moved, c.running) << "Faders " << c.faders;
  }
  // Fader 4 is the first to run, in step 22; fader 6 the last, in step 46.
  WriteFile(file_, "0,,,1.24,6\r\n");
  RainEngine engine(process_, canvas_);
  engine.GoScr(21);
  EXPECT_EQ(engine.State().faders[3].y, 0);
  engine.Step();
  EXPECT_EQ(engine.State().faders[3].y, 13);
  // Steps 23 to 46 follow. Fader 6 moves only in step 46, while fader 1 has moved 21 times, which
  // is steps 26 through 46.
  engine.GoScr(0);  // a new start-up keeps the faders and the step count
  for (long step = 23; step <= 46; ++step) engine.Step();
  EXPECT_EQ(engine.State().faders[5].y, 13);
  EXPECT_EQ(engine.State().faders[0].y, 13 * 21);
}

TEST_F(RainTest, AFaderErasesACellSixStepsAfterItsHeadEntersIt) {
  WriteFile(file_, "0,,,1.24,1\r\n");
  engine_.GoScr(0);
  State().StepCount = 100;
  // Rows 0 to 10 of column 0 hold glyph 5 for fader 6 to erase.
  for (int row = 0; row <= 10; ++row) State().GlyphGrid[0][row] = 5;
  for (int turn = 1; turn <= 8; ++turn) {
    engine_.RunFaders();
    // On turn t row r is erased once t >= r + 6. At turn 8 only rows 0 to 2 are cleared.
    EXPECT_EQ(State().faders[5].y, 13 * turn);
    for (int row = 0; row <= 10; ++row)
      EXPECT_EQ(State().GlyphGrid[0][row], row <= turn - 6 ? 0 : 5) << turn << "," << row;
  }
}

TEST_F(RainTest, AFaderAtTheBottomWrapsToTheTopOfANewColumn) {
  WriteFile(file_, "0,,,1.24,1\r\n");
  engine_.GoScr(0);
  State().StepCount = 100;
  // A fader 598 pixels down: its next move passes the bottom, so y becomes 0 in a new cell-aligned
  // column.
  State().faders[5] = {26, 598, 45};
  const auto before = Operations();
  engine_.RunFaders();
  EXPECT_EQ(State().faders[5].y, 0);
  EXPECT_EQ(State().faders[5].x % 13, 0);
  EXPECT_EQ(Operations() - before, 1u) << "only the new head, an empty cell";
}

TEST_F(RainTest, TheFirstFailureRecoversWithTheDefaultsAndASecondPassesOn) {
  // "fast" fails to parse; the recovery rewrites the file with the defaults and runs on with them.
  Run("fast,1000,1000,1.24,5\r\n", 3);
  EXPECT_EQ(ReadFile(file_), "6,1000,1000,1.24,5\r\n");
  EXPECT_EQ(State().settings, DefaultSettings());

  // The painter keeps the text factor it loaded, so the run fails again after the
  // recovery, and that failure is the caller's.
  HeadlessPlatform platform;
  platform.SetSettingsFile(file_);
  Process process(platform);
  Canvas canvas(100, 100);
  RainEngine engine(process, canvas);
  // The bad factor fails again after the recovery and the VortexError reaches the caller. The file
  // still holds the defaults the recovery wrote.
  WriteFile(file_, "6,1000,1000,wide,5\r\n");
  EXPECT_THROW(engine.GoScr(3), VortexError);
  EXPECT_EQ(ReadFile(file_), "6,1000,1000,1.24,5\r\n");
}

TEST_F(RainTest, ADefaultStepTakesAboutAnEighteenthOfASecond) {
  Run("6,1000,1000,1.24,5\r\n", 1000);
  // Operations times kSecondsPerDrawOperation gives the run's seconds; 1000 steps over those
  // seconds gives the step rate.
  const double stepsPerSecond =
      1000 / (static_cast<double>(Operations()) * kSecondsPerDrawOperation);
  EXPECT_NEAR(stepsPerSecond, 18, 1.5);
}

}  // namespace
}  // namespace vortex
