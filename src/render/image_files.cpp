/*
 * Writes canvases out through OutputFile, which throws on every failure. WritePng packs the canvas
 * into RGB bytes and hands them to libpng's simplified writer on a stdio stream over the output
 * file's descriptor. GifWriter keeps a State that holds the picture as the stored frames leave it,
 * a palette that grows as colours arrive, and one pending frame. A frame is written only once the
 * next one fixes its delay, and a frame that changes nothing just lengthens it. The header and
 * global palette go out after the first frame's colours are indexed. Close writes the last frame
 * and commits the file.
 */
#include "render/image_files.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "core/failure_reason.h"
#include "render/output_file.h"

namespace vortex {
namespace {

constexpr int kMinimumDelay = 2;  // hundredths; viewers slow shorter delays to 1/10 s
constexpr size_t kMostColors = 256;

// Color is taken as 0xRRGGBB: each cast keeps only the low byte of the shifted value, so any
// higher byte is dropped.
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

// The reason a write failed: the system's, when the library's failure came from it.
std::string WriteReason(int error, const char* library) {
  // A nonzero errno means the library's failure came from a system call; otherwise the library's
  // own message is used.
  return error != 0 ? SystemReason(error) : library;
}

}  // namespace

void WritePng(const Canvas& canvas, const std::string& file) {
  OutputFile out(file);
  std::FILE* stream = fdopen(out.Descriptor(), "wb");
  if (!stream) out.Fail(SystemReason(errno));
  // Taken only after fdopen succeeds, so the descriptor is closed exactly once, by fclose or by
  // OutputFile.
  out.TakeDescriptor();  // the stream closes it
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.Width());
  image.height = static_cast<png_uint_32>(canvas.Height());
  image.format = PNG_FORMAT_RGB;
  const auto bytes = RgbBytes(canvas);
  // Cleared so that an errno left over from earlier is not blamed on libpng, then captured before
  // fclose can change it.
  errno = 0;
  const bool written = png_image_write_to_stdio(&image, stream, 0, bytes.data(), 0, nullptr);
  const int writeError = errno;
  // Buffered bytes reach the file only here: its failure is the write's.
  errno = 0;
  const bool closed = std::fclose(stream) == 0;
  // Both checks come after fclose, so the stream is closed on every path. The write's failure is
  // reported ahead of the close's.
  if (!written) out.Fail(WriteReason(writeError, image.message));
  if (!closed) out.Fail(SystemReason(errno));
  out.Commit();
}

struct GifWriter::State {
  struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;  // hundredths of a second
    bool ownPalette = false;
    std::vector<GifByteType> indices;
  };

  explicit State(const std::string& name) : out(name) {}

  OutputFile out;
  GifFileType* gif = nullptr;
  int width = 0, height = 0;
  std::vector<Color> shown;  // the picture as the frames so far leave it
  bool started = false;
  // The last frame stays back: a following frame that changes nothing lengthens it.
  std::optional<Frame> pending;
  std::vector<Color> palette;
  size_t globalColors = 0;  // how many of them the GIF's own palette holds
  std::unordered_map<Color, GifByteType> paletteIndex;
  double seconds = 0;        // time at the end of the frames added so far
  long shownHundredths = 0;  // time at the end of the frames stored so far

  // The first 256 distinct colours get slots of their own. A later colour maps to the nearest slot
  // by squared RGB distance, with ties going to the lower index. The result is cached, so each
  // colour is measured only once.
  GifByteType IndexOf(Color color) {
    auto found = paletteIndex.find(color);
    if (found != paletteIndex.end()) return found->second;
    if (palette.size() < kMostColors) {
      auto index = static_cast<GifByteType>(palette.size());
      palette.push_back(color);
      paletteIndex.emplace(color, index);
      return index;
    }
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

  // Unused slots are padded with black, so the map always has 256 entries.
  ColorMapObject* PaletteMap() const {
    std::vector<GifColorType> colors(kMostColors, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) {
      colors[i] = {static_cast<GifByteType>(palette[i] >> 16),
                   static_cast<GifByteType>(palette[i] >> 8), static_cast<GifByteType>(palette[i])};
    }
    return GifMakeMapObject(static_cast<int>(kMostColors), colors.data());
  }

  [[noreturn]] void Fail(int error) {
    // Read first, because closing the GIF may overwrite errno.
    const int systemError = errno;
    if (gif) {
      int closeError = 0;
      EGifCloseFile(gif, &closeError);
      gif = nullptr;
    }
    out.Fail(WriteReason(systemError, GifErrorString(error)));
  }

  void Check(int result) {
    if (result != GIF_OK) Fail(gif ? gif->Error : E_GIF_ERR_WRITE_FAILED);
  }

  // The header, the GIF's palette and the loop extension, before the first frame.
  void Start() {
    errno = 0;
    int error = 0;
    gif = EGifOpenFileHandle(out.Descriptor(), &error);
    if (!gif) Fail(error);
    out.TakeDescriptor();  // giflib closes it
    // The global palette is fixed here: the constructor's colours plus those of the first frame.
    globalColors = palette.size();
    ColorMapObject* map = PaletteMap();
    EGifSetGifVersion(gif, true);
    const int header = EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    Check(header);
    const GifByteType netscape[] = "NETSCAPE2.0";
    const GifByteType loop[] = {1, 0, 0};  // loop forever
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif, 11, netscape));
    Check(EGifPutExtensionBlock(gif, 3, loop));
    Check(EGifPutExtensionTrailer(gif));
  }

  void Put(const Frame& frame) {
    errno = 0;
    // DISPOSE_DO_NOT keeps each frame's pixels on screen, so a later frame only needs the
    // rectangle that changed.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frame.delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
    // A frame using an index at or past globalColors carries the whole current palette as its
    // local map, since the global map lacks those entries.
    ColorMapObject* map = frame.ownPalette ? PaletteMap() : nullptr;
    const int descriptor =
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, map);
    if (map) GifFreeMapObject(map);
    Check(descriptor);
    for (int row = 0; row < frame.height; ++row)
      Check(EGifPutLine(
          gif,
          const_cast<GifByteType*>(frame.indices.data()) + static_cast<size_t>(row) * frame.width,
          frame.width));
  }
};

GifWriter::GifWriter(const std::string& file, int width, int height,
                     const std::vector<Color>& colors)
    : state_(std::make_unique<State>(file)) {
  state_->width = width;
  state_->height = height;
  // Starts black, but the first frame is compared with !started instead, so it still covers the
  // whole canvas.
  state_->shown.assign(static_cast<size_t>(width) * height, 0);
  for (Color color : colors) state_->IndexOf(color);
}

// Closes only the giflib handle. Without Commit, OutputFile's destructor removes the partial file.
GifWriter::~GifWriter() {
  if (state_->gif) {
    int error = 0;
    EGifCloseFile(state_->gif, &error);
  }
}

void GifWriter::AddFrame(const Canvas& canvas, double seconds) {
  State& s = *state_;
  s.seconds += seconds;
  const long end = std::lround(s.seconds * 100);
  // Frames of 1/60 s: the first ends at lround(1.67) = 2, giving delay 2, and is stored. The
  // second ends at 3, giving delay 1, and is skipped without moving shownHundredths. The third
  // ends at 5, giving delay 3.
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
  // Advanced even when nothing changed, because that time is then added to the pending frame's
  // delay.
  s.shownHundredths = end;
  if (right < 0) {
    if (s.pending) {
      s.pending->delay += delay;
      return;
    }
    left = top = right = bottom = 0;  // a first frame of nothing still needs a pixel
  }
  State::Frame frame{left, top, right - left + 1, bottom - top + 1, delay, false, {}};
  if (s.pending) {
    // The previous frame is written only now, because its delay can no longer grow.
    s.Put(*s.pending);
    frame.indices = std::move(s.pending->indices);  // reuse its buffer
  }
  frame.indices.clear();
  frame.indices.reserve(static_cast<size_t>(frame.width) * frame.height);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t i = static_cast<size_t>(y) * s.width + x;
      const GifByteType index = s.IndexOf(pixels[i]);
      frame.ownPalette = frame.ownPalette || (s.started && index >= s.globalColors);
      frame.indices.push_back(index);
      s.shown[i] = pixels[i];
    }
  }
  // Start runs after the first frame's colours are indexed, so they land in the global palette.
  // That frame never needs its own palette, since started was still false.
  if (!s.started) s.Start();
  s.started = true;
  s.pending = std::move(frame);
}

void GifWriter::Close() {
  State& s = *state_;
  // A writer that got no frame still produces a valid GIF header.
  if (!s.started) s.Start();
  if (s.pending) s.Put(*s.pending);
  s.pending.reset();
  errno = 0;
  int error = 0;
  GifFileType* gif = s.gif;
  // Cleared first so that neither the destructor nor a failure path closes the handle a second
  // time.
  s.gif = nullptr;
  if (EGifCloseFile(gif, &error) != GIF_OK) s.out.Fail(WriteReason(errno, GifErrorString(error)));
  s.out.Commit();
}

}  // namespace vortex
