// What the run platform asks the X server itself, against a real server: window
// properties any client may set to anything, and the windows hosted mode is given.
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdl/x11_windows.h"
#include "x11_display_test.h"

namespace vortex {
namespace {

class X11WindowsTest : public X11DisplayTest {
 protected:
  ::Window Root() const { return DefaultRootWindow(display_); }
  ::Window NewWindow() { return XCreateSimpleWindow(display_, Root(), 0, 0, 64, 48, 0, 0, 0); }
};

// The virtual root a window manager names in __SWM_VROOT is taken only as one
// WINDOW of format 32; anything else is the plain root. One byte of format 8 once
// made the lookup read past the end of the property. An id with its top bit set is
// read as the 32 bits it is, not sign-extended into a long.
TEST_F(X11WindowsTest, TheVirtualRootIsReadOnlyAsOneWindow) {
  const ::Window desktop = NewWindow();
  const unsigned char byte[] = {'x'};
  const short shorts[] = {1, 2, 3, 4};
  const long windows[] = {static_cast<long>(desktop), static_cast<long>(desktop)};
  const long topBitSet[] = {static_cast<long>(static_cast<std::int32_t>(0xdeadbeef))};
  const struct {
    const char* name;
    Atom type;
    int format;
    const void* data;
    int items;
    ::Window found;
  } cases[] = {
      {"one byte of format 8", XA_WINDOW, 8, byte, 1, Root()},
      {"four items of format 16", XA_WINDOW, 16, shorts, 4, Root()},
      {"a CARDINAL", XA_CARDINAL, 32, windows, 1, Root()},
      {"no window", XA_WINDOW, 32, windows, 0, Root()},
      {"two windows", XA_WINDOW, 32, windows, 2, Root()},
      {"one window", XA_WINDOW, 32, windows, 1, desktop},
      {"an id with its top bit set", XA_WINDOW, 32, topBitSet, 1, 0xdeadbeef},
  };
  const Atom vroot = XInternAtom(display_, "__SWM_VROOT", False);
  for (const auto& c : cases) {
    const ::Window manager = NewWindow();
    XChangeProperty(display_, manager, vroot, c.type, c.format, PropModeReplace,
                    static_cast<const unsigned char*>(c.data), c.items);
    XSync(display_, False);
    EXPECT_EQ(X11DesktopRoot(), c.found) << c.name;
    XDestroyWindow(display_, manager);
    XSync(display_, False);
  }
}

// A title is _NET_WM_NAME only when it is UTF8_STRING text of format 8.
TEST_F(X11WindowsTest, ATitleIsReadOnlyAsText) {
  const ::Window window = NewWindow();
  const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  XStoreName(display_, window, "plain name");
  const long longs[] = {'a', 'b'};
  XChangeProperty(display_, window, netWmName, utf8, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(longs), 2);
  XSync(display_, False);
  EXPECT_TRUE(X11TopLevelWindowTitled("plain name"));
  XChangeProperty(display_, window, netWmName, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("text name"), 9);
  XSync(display_, False);
  EXPECT_TRUE(X11TopLevelWindowTitled("text name"));
  EXPECT_FALSE(X11TopLevelWindowTitled("plain name"));
  XDestroyWindow(display_, window);
}

// Hosted mode draws only where its pixels can show: not into an InputOnly window,
// not through a colour map. Every visual the server offers is tried.
TEST_F(X11WindowsTest, WindowsThatCannotShowTheRainAreRefusedInOneLine) {
  int width = 0, height = 0;
  EXPECT_EQ(X11WindowRefusal(0x7ffffff, width, height),
            "there is no window 0x7ffffff to draw into");

  XSetWindowAttributes attributes{};
  const ::Window inputOnly = XCreateWindow(display_, Root(), 0, 0, 64, 48, 0, 0, InputOnly,
                                           CopyFromParent, 0, &attributes);
  XSync(display_, False);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", inputOnly);
  EXPECT_EQ(X11WindowRefusal(inputOnly, width, height),
            std::string("window ") + id + " is InputOnly: nothing can be drawn into it");

  XVisualInfo wanted{};
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display_, VisualNoMask, &wanted, &count);
  ASSERT_GT(count, 0);
  const char* const names[] = {"StaticGray",  "GrayScale", "StaticColor",
                               "PseudoColor", "TrueColor", "DirectColor"};
  int trueColor = 0;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& visual = visuals[i];
    attributes.colormap = XCreateColormap(display_, Root(), visual.visual, AllocNone);
    attributes.border_pixel = 0;
    const ::Window window =
        XCreateWindow(display_, Root(), 0, 0, 64, 48, 0, visual.depth, InputOutput, visual.visual,
                      CWColormap | CWBorderPixel, &attributes);
    XSync(display_, False);
    std::snprintf(id, sizeof id, "0x%lx", window);
    width = height = 0;
    const std::string refusal = X11WindowRefusal(window, width, height);
    if (visual.c_class == TrueColor) {
      ++trueColor;
      EXPECT_EQ(refusal, "") << "depth " << visual.depth;
      EXPECT_EQ(width, 64);
      EXPECT_EQ(height, 48);
    } else {
      EXPECT_EQ(refusal, std::string("window ") + id + " has a " + names[visual.c_class] +
                             " visual: only TrueColor windows can show the rain");
    }
    XDestroyWindow(display_, window);
    XFreeColormap(display_, attributes.colormap);
  }
  XFree(visuals);
  RecordProperty("visuals", count);
  RecordProperty("truecolor", trueColor);
}

}  // namespace
}  // namespace vortex
