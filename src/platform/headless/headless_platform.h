// The headless platform: in-memory windows, scripted input, a settable clock, seeded
// random numbers and an end of the process that unwinds to the caller. Tests and
// vortex-render run every form and the engine on it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "platform/pace.h"
#include "platform/platform.h"

namespace vortex {

// Thrown by EndProcess: the headless stand-in for the process ending. It is not a
// VortexError, so no recovery trap of the program catches it.
struct ProcessEnded {
  int status;
};

class HeadlessWindow;

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(int screenWidth = 800, int screenHeight = 600);
  ~HeadlessPlatform() override;

  // Platform
  int ScreenWidthPixels() const override { return screenWidth_; }
  int ScreenHeightPixels() const override { return screenHeight_; }
  std::unique_ptr<Window> CreateWindow(const WindowStyle& style,
                                       InputHandler* handler) override;
  // A window of width x height standing for the host's; its window operations do
  // nothing, as on a real desktop.
  std::unique_ptr<Window> AdoptWindow(unsigned long nativeId, int width, int height) override;
  int ShowCursor(bool show) override;
  bool FindWindowByTitle(const std::string& title) override;
  bool PrevInstance() override { return prevInstance_; }
  double Rnd() override { return random_.Next(); }
  void Randomize(double seed) override;
  float Timer() override;
  void DoEvents() override;
  std::filesystem::path SettingsFile() const override { return settingsFile_; }
  void ShowSetupForm(SetupForm& form) override { shownSetupForm_ = &form; }

  // Scripting.
  void SetSettingsFile(std::filesystem::path file) { settingsFile_ = std::move(file); }
  void SetPrevInstance(bool running) { prevInstance_ = running; }
  // Titles of windows of other programs, seen by FindWindowByTitle.
  void AddForeignWindow(std::string title) { foreignTitles_.push_back(std::move(title)); }
  // The clock; each Timer() call then advances it by `step` seconds (wrapping at
  // midnight), so busy waits on it end.
  void SetClock(float secondsSinceMidnight, float step = 0.0f);
  // When set, the seed given to Randomize is replaced by this fixed one.
  void FixSeed(double seed);
  // Input delivered at the next event yield to the window shown last.
  void QueueKey(int keyCode, int shift = 0);
  void QueueMouseMove(float x, float y, int button = 0, int shift = 0);
  // Called at every event yield, after the queued input has run.
  void OnYield(std::function<void()> hook) { onYield_ = std::move(hook); }
  // Presents as a paced backend makes them: each window at every display frame of its
  // virtual clock (each drawing operation costs kSecondsPerDrawOperation) and every
  // window at every event yield, before the input runs. `present` sees the window
  // then; what it reads of the canvas is what the screen would show.
  void OnPresent(std::function<void(HeadlessWindow&)> present) { onPresent_ = std::move(present); }

  // Observation.
  int CursorCount() const { return cursorCount_; }
  long Yields() const { return yields_; }
  std::uint64_t DrawOperations() const { return drawOperations_; }
  const std::vector<HeadlessWindow*>& Windows() const { return windows_; }
  SetupForm* ShownSetupForm() const { return shownSetupForm_; }

 protected:
  void EndProcessNow(int status) override;

 private:
  friend class HeadlessWindow;
  struct Input {
    bool isKey;
    int code, button, shift;
    float x, y;
  };

  int screenWidth_, screenHeight_;
  int cursorCount_ = 0;
  bool prevInstance_ = false;
  float clock_ = 0.0f, clockStep_ = 0.0f;
  bool seedFixed_ = false;
  double fixedSeed_ = 0;
  long yields_ = 0;
  std::uint64_t drawOperations_ = 0;
  RandomNumbers random_;
  std::filesystem::path settingsFile_ = "VortexS.txt";
  std::vector<HeadlessWindow*> windows_;  // every live window, in creation order
  HeadlessWindow* focus_ = nullptr;       // the window shown last gets the input
  std::deque<Input> input_;
  std::vector<std::string> foreignTitles_;
  std::function<void()> onYield_;
  std::function<void(HeadlessWindow&)> onPresent_;
  SetupForm* shownSetupForm_ = nullptr;
};

class HeadlessWindow : public Window, private DrawObserver {
 public:
  HeadlessWindow(HeadlessPlatform& platform, const WindowStyle& style, InputHandler* handler);
  ~HeadlessWindow() override;

  void Move(double left, double top, double width, double height) override;
  void SetTopmost() override { topmost_ = adoptedId_ == 0; }
  void Show() override;
  void SetTitle(const std::string& title) override {
    if (adoptedId_ == 0) title_ = title;
  }
  std::string Title() const override { return title_; }
  Canvas& Surface() override { return canvas_; }
  void Release() override {
    canvas_ = Canvas(0, 0, background_);
  }

  bool Visible() const { return visible_; }
  bool Topmost() const { return topmost_; }
  // Position and size in twips as last moved.
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  InputHandler* Handler() const { return handler_; }
  // The host's window id when adopted, else 0.
  unsigned long AdoptedId() const { return adoptedId_; }

 private:
  friend class HeadlessPlatform;
  void AfterDraw() override {
    ++platform_.drawOperations_;
    if (clock_.Tick() && platform_.onPresent_) platform_.onPresent_(*this);
  }

  HeadlessPlatform& platform_;
  InputHandler* handler_;
  std::string title_;
  Color background_;
  Canvas canvas_;
  VirtualClock clock_;
  bool visible_ = false, topmost_ = false;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  unsigned long adoptedId_ = 0;
};

}  // namespace vortex
