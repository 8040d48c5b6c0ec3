#include "platform/sdl/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// _NET_WM_NAME (UTF-8, what toolkits set) when present, else WM_NAME, else "".
std::string TitleOf(Display* display, ::Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    std::string title(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (type == utf8) return title;
  }
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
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
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                             &format, &items, &after, &data) == Success &&
          data != nullptr) {
        if (type == XA_WINDOW && items == 1) found = *reinterpret_cast<::Window*>(data);
        XFree(data);
      }
    }
    if (children != nullptr) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

bool X11WindowSize(unsigned long window, int& width, int& height) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  auto previous = XSetErrorHandler(IgnoreXError);
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  if (exists) {
    width = attributes.width;
    height = attributes.height;
  }
  return exists;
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

void X11EndOnLostDisplay() { XSetIOErrorHandler(EndOnIoError); }

}  // namespace vortex
