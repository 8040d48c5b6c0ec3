#include "platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

#include "platform/wayland/surface_size.h"

namespace vortex {
namespace {

// Two buffers alternate: the compositor keeps the one shown until the next arrives.
// With both held, changes wait for the next frame rather than for a third screenful
// of memory.
constexpr std::size_t kMaxBuffers = 2;
// More stale rectangles than this in a buffer cost more than redrawing it whole.
constexpr std::size_t kMaxStaleRects = 256;

}  // namespace

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* pixels, std::size_t bytes, int width, int height)
    : buffer_(buffer), pixels_(pixels), bytes_(bytes), width_(width), height_(height) {}

ShmBuffer::~ShmBuffer() {
  wl_buffer_destroy(buffer_);
  munmap(pixels_, bytes_);
}

void ShmBuffer::MarkStale(const PixelRect& rect) {
  if (staleAll_ || rect.Empty()) return;
  if (stale_.size() >= kMaxStaleRects) {
    MarkAllStale();
    return;
  }
  stale_.push_back(rect);
}

void ShmBuffer::MarkAllStale() {
  staleAll_ = true;
  stale_.clear();
}

void ShmBuffer::MarkFresh() {
  staleAll_ = false;
  stale_.clear();
}

ShmBufferPool::~ShmBufferPool() = default;

void ShmBufferPool::OnRelease(void* data, wl_buffer*) {
  static_cast<ShmBuffer*>(data)->busy = false;
}

ShmBuffer* ShmBufferPool::Acquire(int width, int height) {
  std::erase_if(retired_, [](const auto& buffer) { return !buffer->busy; });
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if ((*it)->Width() == width && (*it)->Height() == height) {
      ++it;
      continue;
    }
    if ((*it)->busy) retired_.push_back(std::move(*it));
    it = buffers_.erase(it);
  }
  for (const auto& buffer : buffers_)
    if (!buffer->busy) return buffer.get();
  if (buffers_.size() >= kMaxBuffers) return nullptr;
  return Make(width, height);
}

ShmBuffer* ShmBufferPool::Make(int width, int height) {
  // The sizes are bounded before they come here (surface_size.h); checked again where
  // they become memory, in 64 bits.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  const std::int64_t stride = std::int64_t{width} * 4;
  if (stride * height > kMaxBufferBytes) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(stride * height);
  const int fd = memfd_create("vortex-shm", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* pixels = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
  wl_buffer* handle = wl_shm_pool_create_buffer(
      pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  auto buffer = std::make_unique<ShmBuffer>(handle, pixels, bytes, width, height);
  static const wl_buffer_listener listener = {OnRelease};
  wl_buffer_add_listener(handle, &listener, buffer.get());
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void ShmBufferPool::MarkStale(const PixelRect& rect) {
  for (const auto& buffer : buffers_) buffer->MarkStale(rect);
}

void ShmBufferPool::MarkAllStale() {
  for (const auto& buffer : buffers_) buffer->MarkAllStale();
}

// The surface goes with them: the compositor, which maps the memory itself, needs none
// of them back.
void ShmBufferPool::Clear() {
  retired_.clear();
  buffers_.clear();
}

}  // namespace vortex
