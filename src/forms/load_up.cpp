#include "forms/load_up.h"

#include <algorithm>
#include <cmath>

#include "platform/end_saver.h"
#include "forms/blank_form.h"

namespace vortex {
namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kBannerWidth = 6255, kBannerHeight = 975;
constexpr double kFrameWidth = 3375, kFrameHeight = 975;
constexpr double kLabelWidth = 2130, kLabelHeight = 195;

// The pixels a picture box shows: its picture from the box's top-left corner, cut
// off by the box.
PixelRect PictureArea(const PictureBox& box) {
  if (!box.picture) return {};
  const int left = TwipsToPixels(box.left), top = TwipsToPixels(box.top);
  const int width = std::min(box.picture->width, TwipsToPixels(box.width));
  const int height = std::min(box.picture->height, TwipsToPixels(box.height));
  return {left, top, left + std::max(width, 0), top + std::max(height, 0)};
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

void DrawPicture(Canvas& canvas, const PictureBox& box) {
  if (!box.visible || !box.picture) return;
  const Bitmap& picture = *box.picture;
  const PixelRect area = PictureArea(box);
  const int width = area.Width(), height = area.Height();
  std::vector<Color> visible(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
  for (int row = 0; row < height; ++row)
    std::copy_n(picture.pixels.begin() + static_cast<long>(row) * picture.width, width,
                visible.begin() + static_cast<long>(row) * width);
  canvas.Blit(visible.data(), width, height, area.left, area.top);
}

void BlankArea(Canvas& canvas, const PixelRect& area) {
  if (area.Empty()) return;
  const std::vector<Color> black(static_cast<size_t>(area.Width()) * area.Height(), Rgb(0, 0, 0));
  canvas.Blit(black.data(), area.Width(), area.Height(), area.left, area.top);
}

}  // namespace

LoadUp::LoadUp(Process& process, const LoaderArt& art)
    : process_(process),
      window_(process.platform.CreateWindow(WindowStyle{"Form1", Rgb(0, 0, 0)}, nullptr)) {
  pictures_[0] = {&art.banner, 0, 0, kBannerWidth, kBannerHeight, false};
  for (size_t i = 0; i < art.frames.size(); ++i)
    pictures_[i + 1] = {&art.frames[i], 0, 0, kFrameWidth, kFrameHeight, false};
  label1_ = {&art.label, 0, 0, kLabelWidth, kLabelHeight, true};
}

void LoadUp::Form_Load(std::optional<long> rainSteps) {
  Platform& platform = process_.platform;
  // The screen size is read afresh for each placement.
  window_->Move(0, 0, platform.ScreenWidthTwips(), platform.ScreenHeightTwips());
  // The banner's top uses 925 rather than its height of 975: it sits a little above
  // a quarter of the screen.
  pictures_[0].left = (platform.ScreenWidthTwips() - kBannerWidth) / 2;
  pictures_[0].top = (platform.ScreenHeightTwips() - 925) / 3.8;
  for (size_t i = 1; i < pictures_.size(); ++i) {
    pictures_[i].left = (platform.ScreenWidthTwips() - kFrameWidth) / 2;
    pictures_[i].top = platform.ScreenHeightTwips() / 3;
  }
  label1_.left = platform.ScreenWidthTwips() - kLabelWidth;
  label1_.top = platform.ScreenHeightTwips() - kLabelHeight;
  window_->SetTopmost();
  HideCursor(platform);
  // The other monitors stay black until the rain starts.
  platform.CoverOtherMonitors();
  window_->Show();

  pictures_[0].visible = true;
  pictures_[1].visible = true;
  Repaint();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    for (int frame = 0; frame < 5; ++frame) {
      ShowOnly(frame);
      Wait(kFrameDelay);
    }
  }

  // LoadUp stays loaded under the saver window, but not its pixels.
  BlankForm saver(process_);
  saver.Form_Load(rainSteps, window_.get());
}

// Only the loading frames change: the one that goes is blanked and what its place
// holds drawn again, so a frame presents a few thousand pixels, not the screen, and
// the loader keeps its pace on any screen size. A frame that goes where the next one
// covers it whole is not blanked first: drawn straight over, only the pixels in which
// the two frames differ change.
void LoadUp::ShowOnly(int frame) {
  Canvas& canvas = window_->Surface();
  std::array<bool, 6> appeared{};
  for (int i = 0; i < 5; ++i) {
    const PictureBox& box = pictures_[i + 1];
    appeared[i + 1] = i == frame && !box.visible;
  }
  auto covered = [&](const PixelRect& area) {
    for (size_t i = 0; i < pictures_.size(); ++i) {
      if (!appeared[i]) continue;
      const PixelRect cover = PictureArea(pictures_[i]);
      if (cover.left <= area.left && cover.top <= area.top && cover.right >= area.right &&
          cover.bottom >= area.bottom)
        return true;
    }
    return false;
  };
  std::vector<PixelRect> blanked;
  for (int i = 0; i < 5; ++i) {
    PictureBox& box = pictures_[i + 1];
    const bool show = i == frame;
    if (box.visible && !show) {
      blanked.push_back(PictureArea(box));
      if (!covered(blanked.back())) BlankArea(canvas, blanked.back());
    }
    box.visible = show;
  }
  auto touched = [&](const PictureBox& box) {
    const PixelRect area = PictureArea(box);
    return std::any_of(blanked.begin(), blanked.end(),
                       [&](const PixelRect& gone) { return Overlap(area, gone); });
  };
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (appeared[i] || touched(pictures_[i])) DrawPicture(canvas, pictures_[i]);
  if (touched(label1_)) DrawPicture(canvas, label1_);
}

// Polls the clock and lets events run meanwhile. A wait that spans midnight sees the
// clock fall back to 0 and counts on from there.
void LoadUp::Wait(double seconds) {
  Platform& platform = process_.platform;
  const double start = platform.Timer();
  platform.AwaitTimer(start + seconds);
  for (;;) {
    double now = platform.Timer();
    if (now < start) now += kSecondsPerDay;
    if (now >= start + seconds) return;
    platform.DoEvents();
  }
}

void LoadUp::Repaint() {
  Canvas& canvas = window_->Surface();
  canvas.Clear(Rgb(0, 0, 0));
  for (const PictureBox& box : pictures_) DrawPicture(canvas, box);
  DrawPicture(canvas, label1_);
}

}  // namespace vortex
