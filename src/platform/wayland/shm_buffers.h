// A few wl_shm buffers of one size, reused once the compositor releases them. Each
// buffer remembers which of its pixels are out of date, so that drawing into it
// redraws only those: the rectangles presented since it was last drawn. A compositor
// that releases a buffer before the next frame gets one buffer; one that holds the
// buffer it shows (sway with its pixman renderer) gets two.
//
// - Pixels are XRGB8888: the canvas's 0x00RRGGBB in memory, the X byte written 0xFF.
// - Acquire returns null when every buffer is still held by the compositor (or the
//   memory cannot be had): the caller keeps its changes for the next try.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"

struct wl_buffer;
struct wl_shm;

namespace vortex {

class ShmBuffer {
 public:
  ShmBuffer(wl_buffer* buffer, void* pixels, std::size_t bytes, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Handle() const { return buffer_; }
  Color* Pixels() const { return static_cast<Color*>(pixels_); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixels this buffer lacks: all of them, or `Stale()`.
  bool StaleAll() const { return staleAll_; }
  const std::vector<PixelRect>& Stale() const { return stale_; }
  void MarkStale(const PixelRect& rect);
  void MarkAllStale();
  void MarkFresh();

  bool busy = false;     // attached, not yet released by the compositor
  bool retired = false;  // of an old size: destroyed once released

 private:
  wl_buffer* buffer_;
  void* pixels_;
  std::size_t bytes_;
  int width_, height_;
  bool staleAll_ = true;
  std::vector<PixelRect> stale_;
};

class ShmBufferPool {
 public:
  explicit ShmBufferPool(wl_shm* shm) : shm_(shm) {}
  ~ShmBufferPool();
  ShmBufferPool(const ShmBufferPool&) = delete;
  ShmBufferPool& operator=(const ShmBufferPool&) = delete;

  // A free buffer of width x height, made when none is free and fewer than the
  // pool's limit exist; buffers of another size are dropped.
  ShmBuffer* Acquire(int width, int height);
  // Every buffer lacks `rect` (buffer pixels), or all of its pixels, now.
  void MarkStale(const PixelRect& rect);
  void MarkAllStale();
  // Frees every buffer, held or not: for a surface that goes away.
  void Clear();

 private:
  ShmBuffer* Make(int width, int height);
  static void OnRelease(void* data, wl_buffer* buffer);

  wl_shm* shm_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  std::vector<std::unique_ptr<ShmBuffer>> retired_;  // held by the compositor still
};

}  // namespace vortex
