// What the run platform asks the X server directly, apart from SDL.
#pragma once

#include <optional>
#include <string>

namespace vortex {

// Whether a top-level window (a child of the root window) has exactly this title.
// Unmapped windows count too and a window without a name has the empty title: that is
// what FindWindow sees on Windows, where hidden and untitled top-level windows abound.
// False when the display cannot be opened: a failed search finds nothing.
bool X11TopLevelWindowTitled(const std::string& title);

// The window a saver draws on when no window is named: the desktop's virtual root
// (a window manager's __SWM_VROOT) when there is one, else the root window. 0 when the
// display cannot be opened.
unsigned long X11DesktopRoot();

// Why the rain cannot be drawn into a window, in one line: there is no such window,
// it is InputOnly, or its visual is not TrueColor. Empty when it can, and then the
// window's size in pixels is set.
std::string X11WindowRefusal(unsigned long window, int& width, int& height);

// Asks for the structure (resize, destruction) and exposure events of a window of
// another program on `display` (an Xlib Display*), leaving its other events alone.
void X11WatchWindow(void* display, unsigned long window);

// Where the pointer is on the screen of `display` (an Xlib Display*), asked of the
// server now; false when it is on another screen.
bool X11PointerPosition(void* display, int& x, int& y);

// Whether events wait on `display` (an Xlib Display*): those Xlib has read, or any
// the server has sent, found with one read that does not wait.
bool X11EventsWaiting(void* display);

// Whether the monitors of `display` (an Xlib Display*) are lit, as DPMS tells: false
// in standby, suspend or off. Nothing when the server has no DPMS or it is disabled:
// then it cannot tell.
std::optional<bool> X11MonitorsLit(void* display);

// From now on a broken connection to the X server (the server quit or was killed)
// ends the process with one line on stderr and status 1, instead of Xlib's default
// message. The cursor needs no restoring then: it belonged to that display.
void X11EndOnLostDisplay();

}  // namespace vortex
