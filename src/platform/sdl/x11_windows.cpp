#include "platform/sdl/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>
#include <unistd.h>

#include <cstdio>

namespace vortex {
namespace {

// A window may vanish between listing and asking for its name; such errors only mean
// "no such window" here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int EndOnIoError(Display*) {
  std::fputs("vortex: lost the connection to the display\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

// A property as Xlib hands it over, freed with it. Empty unless the property exists
// with exactly the type and format asked for: any client may set any property on its
// windows, so nothing else about it is taken on trust.
class Property {
 public:
  Property(Display* display, ::Window window, Atom name, Atom type, int format, long most) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, name, 0, most, False, type, &actualType, &actualFormat,
                           &items_, &after, &data_) != Success)
      data_ = nullptr;
    present_ = data_ != nullptr && actualType == type && actualFormat == format;
    if (!present_) items_ = 0;
  }
  ~Property() {
    if (data_ != nullptr) XFree(data_);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  bool Present() const { return present_; }
  unsigned long Items() const { return items_; }
  // Format 8: the bytes. Format 32: Xlib's longs, whatever the size of a long; Xlib
  // sign-extends each item into its long, so only the low 32 bits are the value.
  std::string Text() const { return std::string(reinterpret_cast<char*>(data_), items_); }
  unsigned long Long(unsigned long index) const {
    return reinterpret_cast<const unsigned long*>(data_)[index] & 0xffffffffUL;
  }

 private:
  unsigned char* data_ = nullptr;
  unsigned long items_ = 0;
  bool present_ = false;
};

// _NET_WM_NAME (UTF-8, what toolkits set) when present, else WM_NAME, else "".
std::string TitleOf(Display* display, ::Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Property netWmName(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                           1024);
  if (netWmName.Present()) return netWmName.Text();
  // XFetchName takes only an 8-bit STRING.
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

const char* VisualClassName(int visualClass) {
  switch (visualClass) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case DirectColor: return "DirectColor";
    case TrueColor: return "TrueColor";
    default: return "unknown";
  }
}

}  // namespace

bool X11TopLevelWindowTitled(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  auto previous = XSetErrorHandler(IgnoreXError);
  ::Window root = DefaultRootWindow(display), parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  bool found = false;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      // A window that is already gone is no window.
      if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
      found = TitleOf(display, children[i]) == title;
    }
    if (children != nullptr) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

unsigned long X11DesktopRoot() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  auto previous = XSetErrorHandler(IgnoreXError);
  ::Window root = DefaultRootWindow(display), parent = 0, found = root;
  ::Window* children = nullptr;
  unsigned int count = 0;
  const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == root; ++i) {
      // Up to two, so that a list of several is seen as not one window.
      const Property window(display, children[i], vroot, XA_WINDOW, 32, 2);
      if (window.Items() == 1) found = window.Long(0);
    }
    if (children != nullptr) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

std::string X11WindowRefusal(unsigned long window, int& width, int& height) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return "the display cannot be opened";
  auto previous = XSetErrorHandler(IgnoreXError);
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  // The visual belongs to the connection: read before it closes.
  const int visualClass = exists && attributes.visual != nullptr ? attributes.visual->c_class : -1;
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  if (!exists) return std::string("there is no window ") + id + " to draw into";
  if (attributes.c_class == InputOnly)
    return std::string("window ") + id + " is InputOnly: nothing can be drawn into it";
  // The presenter writes pixels through the visual's colour masks; any other class
  // would show them through a colour map, black or garbled.
  if (visualClass != TrueColor)
    return std::string("window ") + id + " has a " + VisualClassName(visualClass) +
           " visual: only TrueColor windows can show the rain";
  width = attributes.width;
  height = attributes.height;
  return "";
}

void X11WatchWindow(void* display, unsigned long window) {
  XSelectInput(static_cast<Display*>(display), window, StructureNotifyMask | ExposureMask);
  XFlush(static_cast<Display*>(display));
}

bool X11PointerPosition(void* display, int& x, int& y) {
  auto* d = static_cast<Display*>(display);
  ::Window root = 0, child = 0;
  int windowX = 0, windowY = 0;
  unsigned int mask = 0;
  return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &windowX, &windowY,
                       &mask) != 0;
}

bool X11EventsWaiting(void* display) {
  return XEventsQueued(static_cast<Display*>(display), QueuedAfterReading) > 0;
}

std::optional<bool> X11MonitorsLit(void* display) {
  auto* x = static_cast<Display*>(display);
  int event = 0, error = 0;
  if (!DPMSQueryExtension(x, &event, &error) || !DPMSCapable(x)) return std::nullopt;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(x, &level, &enabled) || !enabled) return std::nullopt;
  return level == DPMSModeOn;
}

void X11EndOnLostDisplay() { XSetIOErrorHandler(EndOnIoError); }

}  // namespace vortex
