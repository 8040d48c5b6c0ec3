// The presenters' scaling copy: an 800 x 600 canvas stretched onto a 1080p or a 4K
// screen, the way SdlWindow::Copy did it (a canvas lookup for every window pixel of
// every rectangle) beside PictureScaler (each scaled row built once and repeated),
// on the same rectangles.
//   ScaleCopy/method:0|1/height:1080|2160/whole:0|1
//   method 0 per pixel, 1 row repeat; whole 1 is the whole picture, 0 one frame of
//   the rain's dirty rectangles (recorded from the engine at the saver's 1/60 s pace).
// Items are window pixels written; px/frame is what one frame writes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/process.h"
#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "platform/scaled_copy.h"
#include "rain/rain_engine.h"

namespace vortex {
namespace {

constexpr int kCanvasWidth = 800, kCanvasHeight = 600;

// Takes the dirty rectangles each time the virtual clock passes a display frame.
class FrameRecorder final : public DrawObserver {
 public:
  explicit FrameRecorder(Canvas& canvas) : canvas_(canvas) {}
  void AfterDraw() override {
    if (clock_.Tick()) frames.push_back(canvas_.TakeDirty());
  }
  std::vector<std::vector<PixelRect>> frames;

 private:
  Canvas& canvas_;
  VirtualClock clock_;
};

// The frames of 200 steps of rain with the default settings.
const std::vector<std::vector<PixelRect>>& RainFrames() {
  static const std::vector<std::vector<PixelRect>> frames = [] {
    const auto file = std::filesystem::temp_directory_path() / "vortex-scale-bench.txt";
    std::ofstream(file, std::ios::binary) << "6,1000,1000,1.24,5\r\n";
    HeadlessPlatform platform(kCanvasWidth, kCanvasHeight);
    platform.SetSettingsFile(file);
    platform.FixSeed(1);
    Process process(platform);
    Canvas canvas(kCanvasWidth, kCanvasHeight);
    FrameRecorder recorder(canvas);
    RainEngine engine(process, canvas);
    engine.GoScr(0);
    canvas.TakeDirty();
    canvas.SetObserver(&recorder);
    for (int step = 0; step < 200; ++step) engine.Step();
    std::filesystem::remove(file);
    std::vector<std::vector<PixelRect>> nonEmpty;
    for (auto& frame : recorder.frames)
      if (!frame.empty()) nonEmpty.push_back(std::move(frame));
    return nonEmpty;
  }();
  return frames;
}

WindowPlacement ScreenPlacement(int screenWidth, int screenHeight) {
  const ScreenFit fit(kCanvasWidth, kCanvasHeight, screenWidth, screenHeight);
  return PlaceWindow(fit, 0, 0, kCanvasWidth, kCanvasHeight);
}

// SdlWindow::Copy for a 32-bit surface, as it was: rounded outward, clipped, and a
// canvas lookup for every window pixel.
long long PerPixelCopy(const Canvas& canvas, const WindowPlacement& place,
                       const std::vector<int>& columnSource, const PixelRect& rect,
                       Color* window, int pitch) {
  const int x0 = std::max(place.columns.First(rect.left), -place.canvasLeft);
  const int x1 = std::min(place.columns.First(rect.right), place.width - place.canvasLeft);
  const int y0 = std::max(place.rows.First(rect.top), -place.canvasTop);
  const int y1 = std::min(place.rows.First(rect.bottom), place.height - place.canvasTop);
  if (x0 >= x1 || y0 >= y1) return 0;
  const Color* pixels = canvas.Pixels().data();
  for (int y = y0; y < y1; ++y) {
    const Color* source =
        pixels + static_cast<std::size_t>(place.rows.SourceOf(y)) * canvas.Width();
    Color* out = window + static_cast<std::size_t>(place.canvasTop + y) * pitch + place.canvasLeft;
    for (int x = x0; x < x1; ++x) out[x] = source[columnSource[static_cast<std::size_t>(x)]];
  }
  return static_cast<long long>(x1 - x0) * (y1 - y0);
}

void BM_ScaleCopy(benchmark::State& state) {
  const bool rowRepeat = state.range(0) == 1;
  const int height = static_cast<int>(state.range(1));
  const int width = height * 16 / 9;
  const bool whole = state.range(2) == 1;
  const WindowPlacement place = ScreenPlacement(width, height);
  Canvas canvas(kCanvasWidth, kCanvasHeight);
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; x += 7) canvas.Point(static_cast<float>(x), static_cast<float>(y), Rgb(0, x, y));
  std::vector<Color> window(static_cast<std::size_t>(width) * height);
  std::vector<int> columnSource(static_cast<std::size_t>(place.columns.dest));
  for (int x = 0; x < place.columns.dest; ++x)
    columnSource[static_cast<std::size_t>(x)] = place.columns.SourceOf(x);
  PictureScaler scaler;
  scaler.Place(place, width, height);
  const std::vector<std::vector<PixelRect>> wholeFrame = {{{0, 0, kCanvasWidth, kCanvasHeight}}};
  const auto& frames = whole ? wholeFrame : RainFrames();
  std::size_t next = 0;
  long long pixels = 0, frameCount = 0;
  for (auto _ : state) {
    const std::vector<PixelRect>& frame = frames[next];
    next = (next + 1) % frames.size();
    if (rowRepeat) {
      for (const PixelRect& canvasRect : frame) {
        const PixelRect rect = scaler.WindowRectOf(canvasRect);
        scaler.Copy(canvas, rect,
                    window.data() + static_cast<std::size_t>(rect.top) * width + rect.left,
                    static_cast<std::size_t>(width));
        pixels += Area(rect);
      }
    } else {
      for (const PixelRect& rect : frame)
        pixels += PerPixelCopy(canvas, place, columnSource, rect, window.data(), width);
    }
    ++frameCount;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(pixels);
  state.counters["px/frame"] =
      benchmark::Counter(static_cast<double>(pixels) / static_cast<double>(std::max(1LL, frameCount)));
}
BENCHMARK(BM_ScaleCopy)
    // 200 and 480 scale the 800 x 600 canvas down (a preview, a small screen): the
    // scaler averages there, beside the per-pixel nearest copy.
    ->ArgsProduct({{0, 1}, {200, 480, 1080, 2160}, {0, 1}})
    ->ArgNames({"method", "height", "whole"});

}  // namespace
}  // namespace vortex
