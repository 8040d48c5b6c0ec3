#include "platform/sdl/x11_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <type_traits>

#include "platform/scaled_copy.h"

namespace vortex {
namespace {

static_assert(std::is_same_v<X11WindowId, ::Window>);

// The server completes a put within microseconds; one that stays silent this long
// failed (its window is gone), and a round trip settles what is still in flight.
constexpr int kCompletionWaitMilliseconds = 500;
constexpr std::size_t kMaxInFlight = 64;
// A completion event is asked for only when a put crosses a quarter of the ring (or
// after this many puts without one): those are enough to know when the ring can be
// written again, and every event costs both sides a system call.
constexpr std::size_t kRingQuarters = 4;
constexpr int kPutsPerSignal = 16;
// How often a present reads what the server sent: late errors only delay WindowGone.
constexpr int kPresentsPerRead = 16;
constexpr std::size_t kImageAlignment = 64;

// Xlib has one error handler for the whole process, so the presenters' connections
// are told apart here; errors of any other connection go on to the handler that was
// installed before.
struct ErrorRecord {
  Display* display = nullptr;
  int lastCode = Success;
  bool windowGone = false;
};
std::vector<ErrorRecord*> gErrorRecords;
XErrorHandler gPreviousErrorHandler = nullptr;

int RecordError(Display* display, XErrorEvent* error) {
  for (ErrorRecord* record : gErrorRecords) {
    if (record->display != display) continue;
    record->lastCode = error->error_code;
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
      record->windowGone = true;
    return 0;
  }
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

void Register(ErrorRecord* record) {
  gErrorRecords.push_back(record);
  const XErrorHandler previous = XSetErrorHandler(RecordError);
  if (previous != RecordError) gPreviousErrorHandler = previous;
}

void Unregister(ErrorRecord* record) {
  gErrorRecords.erase(std::remove(gErrorRecords.begin(), gErrorRecords.end(), record),
                      gErrorRecords.end());
}

// One colour channel of a TrueColor visual: where its bits are and how many.
struct Channel {
  int shift = 0;
  unsigned long maximum = 0;
  explicit Channel(unsigned long mask = 0)
      : shift(mask == 0 ? 0 : std::countr_zero(mask)), maximum(mask >> shift) {}
  unsigned long Of(Color component) const {
    return ((component * maximum + 127) / 255) << shift;
  }
};

}  // namespace

struct X11Presenter::Impl {
  Impl(X11WindowId window, X11PresenterOptions options);
  ~Impl();

  bool Usable() const { return display_ != nullptr && !errors_.windowGone && image_ != nullptr; }
  void Place(const WindowPlacement& place, int windowWidth, int windowHeight);
  void Present(const Canvas& canvas, const std::vector<PixelRect>& canvasRects, bool whole,
               Color background);
  void Flush();
  void Finish();

  void UseBuffer(std::size_t bytes);
  bool AttachShared(std::size_t bytes);
  void ReleaseBuffer();
  std::size_t RowBytes(int width) const;
  unsigned long PixelOf(Color color) const;
  void FillMargins(Color background);
  void Put(const Canvas& canvas, const PixelRect& rect);
  char* Reserve(std::size_t bytes);
  bool InFlightOverlaps(std::size_t begin, std::size_t end) const;
  void WaitForOldest();
  bool TakeCompletions();

  X11PresenterOptions options_;
  ErrorRecord errors_;
  Display* display_ = nullptr;
  ::Window window_ = 0;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Channel red_, green_, blue_;
  bool native_ = false;  // 32-bit pixels laid out as 0x00RRGGBB in our byte order

  PictureScaler scaler_;
  XImage* image_ = nullptr;  // one header, pointed at each band before its put
  XShmSegmentInfo shm_{};
  bool shared_ = false;
  int completionType_ = -1;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0, write_ = 0;
  std::vector<char> plain_;  // the buffer without shared memory

  // Ring regions the server may still be reading, oldest first.
  struct InFlight {
    std::size_t begin = 0, end = 0;
    bool signalled = false;  // its completion event will come
  };
  std::array<InFlight, kMaxInFlight> inFlight_{};
  std::size_t oldest_ = 0, inFlightCount_ = 0;
  int putsSinceSignal_ = 0, presentsSinceRead_ = 0;
  bool unflushed_ = false;  // requests queued since the last flush
  long long mergeAllowance_ = 0;

  std::vector<PixelRect> rects_;
  std::vector<Color> row_;  // one row before converting to another visual
  PresentCounters counters_;
};

X11Presenter::Impl::Impl(X11WindowId window, X11PresenterOptions options)
    : options_(options), window_(window) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return;
  errors_.display = display_;
  Register(&errors_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window_, &attributes)) {
    errors_.windowGone = true;
    return;
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  red_ = Channel(visual_->red_mask);
  green_ = Channel(visual_->green_mask);
  blue_ = Channel(visual_->blue_mask);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  options_.sharedMemory =
      options_.sharedMemory && XShmQueryVersion(display_, &major, &minor, &pixmaps);
  rects_.reserve(64);
}

X11Presenter::Impl::~Impl() {
  if (display_ == nullptr) return;
  ReleaseBuffer();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XCloseDisplay(display_);
  Unregister(&errors_);
}

void X11Presenter::Impl::Place(const WindowPlacement& place, int windowWidth,
                               int windowHeight) {
  if (display_ == nullptr || gc_ == nullptr) return;
  scaler_.Place(place, windowWidth, windowHeight);
  mergeAllowance_ = MergeAllowance(place);
  const PixelRect& picture = scaler_.PictureRect();
  const std::size_t rowBytes = RowBytes(std::max(1, picture.Width()));
  const std::size_t pictureBytes = rowBytes * static_cast<std::size_t>(std::max(1, picture.Height()));
  UseBuffer(std::max(rowBytes, std::min(options_.bufferBytes, pictureBytes)));
  if (!native_) row_.resize(static_cast<std::size_t>(std::max(0, picture.Width())));
}

// The ring of `bytes`: shared with the server when it can be, else ours alone.
void X11Presenter::Impl::UseBuffer(std::size_t bytes) {
  if (image_ != nullptr && capacity_ == bytes) return;
  ReleaseBuffer();
  shared_ = options_.sharedMemory && AttachShared(bytes);
  if (shared_) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &shm_, 1, 1);
    buffer_ = shm_.shmaddr;
    completionType_ = XShmGetEventBase(display_) + ShmCompletion;
  } else {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          1, 1, 32, 0);
    plain_.assign(bytes, 0);
    buffer_ = plain_.data();
  }
  if (image_ == nullptr) return;
  capacity_ = bytes;
  write_ = 0;
  constexpr int kOurByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  native_ = image_->bits_per_pixel == 32 && image_->byte_order == kOurByteOrder &&
            visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
            visual_->blue_mask == 0xFF;
}

bool X11Presenter::Impl::AttachShared(std::size_t bytes) {
  shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm_.shmid < 0) return false;
  shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
  shm_.readOnly = True;
  if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    return false;
  }
  // A server on another machine says it has MIT-SHM and then cannot attach: the one
  // round trip of the setup finds out.
  const int codeBefore = errors_.lastCode;
  errors_.lastCode = Success;
  XShmAttach(display_, &shm_);
  XSync(display_, False);
  // Attached (or not): the segment goes away with its last user, however we end.
  shmctl(shm_.shmid, IPC_RMID, nullptr);
  const bool attached = errors_.lastCode == Success;
  errors_.lastCode = codeBefore;
  if (!attached) {
    shmdt(shm_.shmaddr);
    shm_ = {};
  }
  return attached;
}

void X11Presenter::Impl::ReleaseBuffer() {
  if (image_ != nullptr) {
    image_->data = nullptr;  // the buffer is not the image's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }
  if (shared_) {
    // The server keeps reading what is in flight through its own attachment.
    XShmDetach(display_, &shm_);
    XFlush(display_);
    shmdt(shm_.shmaddr);
    shm_ = {};
    shared_ = false;
  }
  plain_ = {};
  buffer_ = nullptr;
  capacity_ = write_ = 0;
  oldest_ = inFlightCount_ = 0;
}

// The server's scanline padding, which a put's rows must follow.
std::size_t X11Presenter::Impl::RowBytes(int width) const {
  const int pad = image_ != nullptr ? image_->bitmap_pad : 32;
  const int bits = image_ != nullptr ? image_->bits_per_pixel : 32;
  const long long padded = (static_cast<long long>(width) * bits + pad - 1) / pad * pad;
  return static_cast<std::size_t>(padded / 8);
}

unsigned long X11Presenter::Impl::PixelOf(Color color) const {
  if (native_) return color;
  return red_.Of((color >> 16) & 0xFF) | green_.Of((color >> 8) & 0xFF) | blue_.Of(color & 0xFF);
}

void X11Presenter::Impl::Present(const Canvas& canvas, const std::vector<PixelRect>& canvasRects,
                                 bool whole, Color background) {
  if (!Usable()) return;
  if (++presentsSinceRead_ >= kPresentsPerRead) {
    presentsSinceRead_ = 0;
    TakeCompletions();
    if (errors_.windowGone) return;
  }
  rects_.clear();
  if (whole) {
    FillMargins(background);
    if (!scaler_.PictureRect().Empty()) rects_.push_back(scaler_.PictureRect());
    counters_.pixelsChanged += Area(scaler_.PictureRect());
  } else {
    for (const PixelRect& rect : canvasRects)
      if (const PixelRect shown = scaler_.WindowRectOf(rect); !shown.Empty()) {
        rects_.push_back(shown);
        counters_.pixelsChanged += Area(shown);
      }
  }
  if (!rects_.empty()) ++counters_.presents;
  MergeRects(rects_, mergeAllowance_);
  for (const PixelRect& rect : rects_) Put(canvas, rect);
  unflushed_ = unflushed_ || whole || !rects_.empty();
}

void X11Presenter::Impl::Flush() {
  if (!unflushed_ || display_ == nullptr) return;
  XFlush(display_);
  unflushed_ = false;
}

void X11Presenter::Impl::FillMargins(Color background) {
  const PixelRect& p = scaler_.PictureRect();
  const int width = scaler_.WindowWidth(), height = scaler_.WindowHeight();
  std::array<XRectangle, 4> margins{};
  int count = 0;
  auto add = [&](int left, int top, int right, int bottom) {
    if (right > left && bottom > top)
      margins[static_cast<std::size_t>(count++)] = {
          static_cast<short>(left), static_cast<short>(top),
          static_cast<unsigned short>(right - left), static_cast<unsigned short>(bottom - top)};
  };
  if (p.Empty()) {
    add(0, 0, width, height);
  } else {
    add(0, 0, width, p.top);
    add(0, p.bottom, width, height);
    add(0, p.top, p.left, p.bottom);
    add(p.right, p.top, width, p.bottom);
  }
  if (count == 0) return;
  XSetForeground(display_, gc_, PixelOf(background));
  XFillRectangles(display_, window_, gc_, margins.data(), count);
}

// Sends one window rectangle in bands that fit the ring.
void X11Presenter::Impl::Put(const Canvas& canvas, const PixelRect& rect) {
  const std::size_t rowBytes = RowBytes(rect.Width());
  const int bandRows = static_cast<int>(std::max<std::size_t>(1, capacity_ / rowBytes));
  for (int top = rect.top; top < rect.bottom; top += bandRows) {
    const PixelRect band{rect.left, top, rect.right, std::min(rect.bottom, top + bandRows)};
    char* data = Reserve(rowBytes * static_cast<std::size_t>(band.Height()));
    image_->width = band.Width();
    image_->height = band.Height();
    image_->bytes_per_line = static_cast<int>(rowBytes);
    image_->data = data;
    if (native_) {
      scaler_.Copy(canvas, band, reinterpret_cast<Color*>(data), rowBytes / sizeof(Color));
    } else {
      for (int y = band.top; y < band.bottom; ++y) {
        scaler_.Copy(canvas, {band.left, y, band.right, y + 1}, row_.data(), row_.size());
        for (int x = 0; x < band.Width(); ++x)
          XPutPixel(image_, x, y - band.top, PixelOf(row_[static_cast<std::size_t>(x)]));
      }
    }
    const auto width = static_cast<unsigned>(band.Width());
    const auto height = static_cast<unsigned>(band.Height());
    if (shared_) {
      const auto begin = static_cast<std::size_t>(data - buffer_);
      const std::size_t end = begin + rowBytes * height;
      const std::size_t quarter = std::max<std::size_t>(1, capacity_ / kRingQuarters);
      const bool signal =
          begin / quarter != (end - 1) / quarter || ++putsSinceSignal_ >= kPutsPerSignal;
      if (signal) putsSinceSignal_ = 0;
      XShmPutImage(display_, window_, gc_, image_, 0, 0, band.left, band.top, width, height,
                   signal ? True : False);
      inFlight_[(oldest_ + inFlightCount_++) % kMaxInFlight] = {begin, end, signal};
    } else {
      XPutImage(display_, window_, gc_, image_, 0, 0, band.left, band.top, width, height);
    }
    ++counters_.puts;
    counters_.pixelsSent += static_cast<long long>(width) * height;
  }
}

// The next `bytes` of the ring, once the server has read what was there.
char* X11Presenter::Impl::Reserve(std::size_t bytes) {
  std::size_t begin = (write_ + kImageAlignment - 1) / kImageAlignment * kImageAlignment;
  if (begin + bytes > capacity_) begin = 0;
  while (inFlightCount_ > 0 &&
         (inFlightCount_ == kMaxInFlight || InFlightOverlaps(begin, begin + bytes)))
    WaitForOldest();
  write_ = begin + bytes;
  return buffer_ + begin;
}

bool X11Presenter::Impl::InFlightOverlaps(std::size_t begin, std::size_t end) const {
  for (std::size_t i = 0; i < inFlightCount_; ++i) {
    const InFlight& region = inFlight_[(oldest_ + i) % kMaxInFlight];
    if (region.begin < end && begin < region.end) return true;
  }
  return false;
}

void X11Presenter::Impl::WaitForOldest() {
  ++counters_.waits;
  bool eventComing = false;
  for (std::size_t i = 0; i < inFlightCount_ && !eventComing; ++i)
    eventComing = inFlight_[(oldest_ + i) % kMaxInFlight].signalled;
  if (!eventComing) {
    Finish();
    return;
  }
  XFlush(display_);
  const std::size_t before = inFlightCount_;
  while (inFlightCount_ == before) {
    if (TakeCompletions() || errors_.windowGone) continue;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    const int ready = poll(&connection, 1, kCompletionWaitMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      Finish();
      return;
    }
  }
  if (errors_.windowGone) oldest_ = inFlightCount_ = 0;
}

// Takes the completion events that have arrived, without waiting; true when a put
// completed. The server works in order: a completion also ends the puts before it,
// which had none only because they failed.
bool X11Presenter::Impl::TakeCompletions() {
  bool completed = false;
  for (int queued = XEventsQueued(display_, QueuedAfterReading); queued > 0; --queued) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != completionType_) continue;
    const auto offset = reinterpret_cast<const XShmCompletionEvent&>(event).offset;
    while (inFlightCount_ > 0) {
      const InFlight done = inFlight_[oldest_];
      oldest_ = (oldest_ + 1) % kMaxInFlight;
      --inFlightCount_;
      completed = true;
      if (done.begin == offset) break;
    }
  }
  if (errors_.windowGone && inFlightCount_ > 0) {
    oldest_ = inFlightCount_ = 0;
    completed = true;
  }
  return completed;
}

void X11Presenter::Impl::Finish() {
  if (display_ == nullptr) return;
  XSync(display_, False);
  TakeCompletions();
  oldest_ = inFlightCount_ = 0;  // every put is done or failed now
}

X11Presenter::X11Presenter(X11WindowId window, X11PresenterOptions options)
    : impl_(std::make_unique<Impl>(window, options)) {}

X11Presenter::~X11Presenter() = default;

void X11Presenter::Place(const WindowPlacement& place, int windowWidth, int windowHeight) {
  impl_->Place(place, windowWidth, windowHeight);
}

void X11Presenter::Present(const Canvas& canvas, const std::vector<PixelRect>& canvasRects,
                           bool whole, Color background) {
  impl_->Present(canvas, canvasRects, whole, background);
}

void X11Presenter::Flush() { impl_->Flush(); }

void X11Presenter::Finish() { impl_->Finish(); }

bool X11Presenter::WindowGone() const {
  return impl_->display_ == nullptr || impl_->errors_.windowGone;
}

bool X11Presenter::SharedMemory() const { return impl_->shared_; }

const PresentCounters& X11Presenter::Counters() const { return impl_->counters_; }

}  // namespace vortex
