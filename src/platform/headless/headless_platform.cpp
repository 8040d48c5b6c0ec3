/*
 * Implements the in-memory platform. Each window adds itself to the platform's list when built and
 * removes itself when destroyed. Show sets the focus window, and DoEvents hands queued input to
 * that window's handler. Timer returns the clock and then advances it by its step, wrapping at a
 * day. Canvas draws reach AfterDraw through the observer registered on the canvas, so every
 * replaced canvas must register it again.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cmath>

namespace vortex {
namespace {
constexpr float kSecondsPerDay = 86400.0f;
}  // namespace

HeadlessPlatform::HeadlessPlatform(int screenWidth, int screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

HeadlessPlatform::~HeadlessPlatform() = default;

std::unique_ptr<Window> HeadlessPlatform::CreateWindow(const WindowStyle& style,
                                                       InputHandler* handler) {
  return std::make_unique<HeadlessWindow>(*this, style, handler);
}

std::unique_ptr<Window> HeadlessPlatform::AdoptWindow(unsigned long nativeId, int width,
                                                      int height) {
  // An adopted window has no handler and Show returns early for it, so it never takes focus or
  // input.
  auto window = std::make_unique<HeadlessWindow>(*this, WindowStyle{}, nullptr);
  window->adoptedId_ = nativeId;
  window->visible_ = true;
  // Negative sizes clamp to zero, and the new canvas needs the observer set again.
  window->canvas_ = Canvas(std::max(0, width), std::max(0, height), window->background_);
  window->canvas_.SetObserver(window.get());
  return window;
}

int HeadlessPlatform::ShowCursor(bool show) { return cursorCount_ += show ? 1 : -1; }

bool HeadlessPlatform::FindWindowByTitle(const std::string& title) {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](HeadlessWindow* w) { return w->Title() == title; }) ||
         std::find(foreignTitles_.begin(), foreignTitles_.end(), title) != foreignTitles_.end();
}

void HeadlessPlatform::Randomize(double seed) { random_.Seed(seedFixed_ ? fixedSeed_ : seed); }

void HeadlessPlatform::FixSeed(double seed) {
  seedFixed_ = true;
  fixedSeed_ = seed;
  random_.Seed(seed);
}

void HeadlessPlatform::SetClock(float secondsSinceMidnight, float step) {
  clock_ = secondsSinceMidnight;
  clockStep_ = step;
}

float HeadlessPlatform::Timer() {
  float now = clock_;
  // Example: a clock of 86399 with a step of 2 returns 86399 and leaves 1 behind.
  clock_ = std::fmod(clock_ + clockStep_, kSecondsPerDay);
  return now;
}

void HeadlessPlatform::QueueKey(int keyCode, int shift) {
  input_.push_back({true, keyCode, 0, shift, 0, 0});
}

void HeadlessPlatform::QueueMouseMove(float x, float y, int button, int shift) {
  input_.push_back({false, 0, button, shift, x, y});
}

void HeadlessPlatform::DoEvents() {
  ++yields_;
  // Windows are presented before any input runs.
  if (onPresent_)
    for (HeadlessWindow* window : windows_) onPresent_(*window);
  while (!input_.empty()) {
    Input input = input_.front();
    input_.pop_front();
    InputHandler* handler = focus_ ? focus_->Handler() : nullptr;
    // Input that arrives with no focused handler is dropped, not kept for later.
    if (!handler) continue;
    if (input.isKey)
      handler->Form_KeyDown(input.code, input.shift);
    else
      handler->Form_MouseMove(input.button, input.shift, input.x, input.y);
  }
  if (onYield_) onYield_();
}

// Unwinds to the caller with the status instead of ending the process.
void HeadlessPlatform::EndProcessNow(int status) { throw ProcessEnded{status}; }

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, const WindowStyle& style,
                               InputHandler* handler)
    : platform_(platform),
      handler_(handler),
      title_(style.title),
      background_(style.background),
      canvas_(0, 0, style.background) {
  canvas_.SetObserver(this);
  platform_.windows_.push_back(this);
}

HeadlessWindow::~HeadlessWindow() {
  auto& list = platform_.windows_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clearing focus keeps DoEvents from calling into a destroyed window.
  if (platform_.focus_ == this) platform_.focus_ = nullptr;
}

void HeadlessWindow::Move(double left, double top, double width, double height) {
  if (adoptedId_ != 0) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  int w = std::max(0, TwipsToPixels(width)), h = std::max(0, TwipsToPixels(height));
  // Only a change in pixel size rebuilds the canvas, which wipes the drawing back to the
  // background.
  if (w != canvas_.Width() || h != canvas_.Height()) {
    canvas_ = Canvas(w, h, background_);
    canvas_.SetObserver(this);
  }
}

void HeadlessWindow::Show() {
  if (adoptedId_ != 0) return;
  visible_ = true;
  platform_.focus_ = this;
}

}  // namespace vortex
