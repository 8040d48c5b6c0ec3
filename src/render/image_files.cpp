#include "render/image_files.h"

#include <gif_lib.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vortex {
namespace {

constexpr int kMinimumDelay = 2;  // hundredths; viewers slow shorter delays to 1/10 s

std::vector<unsigned char> RgbBytes(const Canvas& canvas) {
  std::vector<unsigned char> bytes;
  bytes.reserve(canvas.Pixels().size() * 3);
  for (Color c : canvas.Pixels()) {
    bytes.push_back(static_cast<unsigned char>(c >> 16));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
    bytes.push_back(static_cast<unsigned char>(c));
  }
  return bytes;
}

}  // namespace

void WritePng(const Canvas& canvas, const std::string& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.Width());
  image.height = static_cast<png_uint_32>(canvas.Height());
  image.format = PNG_FORMAT_RGB;
  const auto bytes = RgbBytes(canvas);
  if (!png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + file + ": " + image.message);
  }
}

struct GifWriter::State {
  struct Frame {
    int left, top, width, height;
    int delay;  // hundredths of a second
    std::vector<GifByteType> indices;
  };

  std::string file;
  int width, height;
  std::vector<Color> shown;  // the picture as the frames so far leave it
  bool started = false;
  std::vector<Frame> frames;
  std::vector<Color> palette;
  std::unordered_map<Color, GifByteType> paletteIndex;
  double seconds = 0;  // time at the end of the frames added so far
  long shownHundredths = 0;  // time at the end of the frames stored so far

  GifByteType IndexOf(Color color) {
    auto found = paletteIndex.find(color);
    if (found != paletteIndex.end()) return found->second;
    if (palette.size() < 256) {
      auto index = static_cast<GifByteType>(palette.size());
      palette.push_back(color);
      paletteIndex.emplace(color, index);
      return index;
    }
    // The rain uses a few dozen colours; past 256 the nearest one stands in.
    auto distance = [](Color a, Color b) {
      int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
      int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
      int db = int(a & 0xFF) - int(b & 0xFF);
      return dr * dr + dg * dg + db * db;
    };
    size_t best = 0;
    for (size_t i = 1; i < palette.size(); ++i)
      if (distance(palette[i], color) < distance(palette[best], color)) best = i;
    paletteIndex.emplace(color, static_cast<GifByteType>(best));
    return static_cast<GifByteType>(best);
  }
};

GifWriter::GifWriter(const std::string& file, int width, int height)
    : state_(std::make_unique<State>()) {
  state_->file = file;
  state_->width = width;
  state_->height = height;
  state_->shown.assign(static_cast<size_t>(width) * height, 0);
}

GifWriter::~GifWriter() = default;

void GifWriter::AddFrame(const Canvas& canvas, double seconds) {
  State& s = *state_;
  s.seconds += seconds;
  const long end = std::lround(s.seconds * 100);
  const int delay = static_cast<int>(end - s.shownHundredths);
  if (delay < kMinimumDelay) return;  // its changes go out with the next frame

  // The bounding box of what changed since the last stored frame.
  int left = s.width, top = s.height, right = -1, bottom = -1;
  const auto& pixels = canvas.Pixels();
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const size_t i = static_cast<size_t>(y) * s.width + x;
      if (pixels[i] != s.shown[i] || !s.started) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  s.shownHundredths = end;
  if (right < 0) {
    if (!s.frames.empty()) {
      s.frames.back().delay += delay;
      return;
    }
    left = top = right = bottom = 0;  // a first frame of nothing still needs a pixel
  }
  State::Frame frame{left, top, right - left + 1, bottom - top + 1, delay, {}};
  frame.indices.reserve(static_cast<size_t>(frame.width) * frame.height);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t i = static_cast<size_t>(y) * s.width + x;
      frame.indices.push_back(s.IndexOf(pixels[i]));
      s.shown[i] = pixels[i];
    }
  }
  s.started = true;
  s.frames.push_back(std::move(frame));
}

void GifWriter::Close() {
  State& s = *state_;
  // Opened here rather than by giflib, which would make the file private to its owner.
  const int fd = open(s.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) throw std::runtime_error("cannot write " + s.file + ": " + std::strerror(errno));
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (!gif) {
    close(fd);
    throw std::runtime_error("cannot write " + s.file + ": " + GifErrorString(error));
  }
  auto fail = [&](const char* what) {
    int closeError = 0;
    EGifCloseFile(gif, &closeError);
    throw std::runtime_error("cannot write " + s.file + ": " + what);
  };

  std::vector<GifColorType> colors(256, GifColorType{0, 0, 0});
  for (size_t i = 0; i < s.palette.size(); ++i) {
    colors[i] = {static_cast<GifByteType>(s.palette[i] >> 16),
                 static_cast<GifByteType>(s.palette[i] >> 8),
                 static_cast<GifByteType>(s.palette[i])};
  }
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  EGifSetGifVersion(gif, true);
  const bool header = EGifPutScreenDesc(gif, s.width, s.height, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  if (!header) fail("screen descriptor");

  // Loop forever.
  const GifByteType netscape[] = "NETSCAPE2.0";
  const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, netscape) != GIF_OK ||
      EGifPutExtensionBlock(gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
    fail("loop extension");

  for (auto& frame : s.frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frame.delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false,
                         nullptr) != GIF_OK)
      fail("frame");
    for (int row = 0; row < frame.height; ++row) {
      if (EGifPutLine(gif, frame.indices.data() + static_cast<size_t>(row) * frame.width,
                      frame.width) != GIF_OK)
        fail("frame pixels");
    }
  }
  if (EGifCloseFile(gif, &error) != GIF_OK)
    throw std::runtime_error("cannot write " + s.file + ": " + GifErrorString(error));
}

}  // namespace vortex
