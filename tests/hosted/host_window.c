/* A plain top-level window standing in for a screen-saver daemon's (xsecurelock
 * gives its saver such a window): black, mapped, nothing drawn, until killed.
 * Prints its id in decimal, as xsecurelock passes it, once the window is mapped.
 * KIND makes a window no saver can draw into: "inputonly", or "directcolor" (a
 * visual whose pixels go through a colour map).
 *   host_window WIDTH HEIGHT [KIND] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The test ends by taking the display away: that is the end, not an error. */
static int DisplayGone(Display* display) {
  (void)display;
  exit(0);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: host_window WIDTH HEIGHT [inputonly|directcolor]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "host_window: cannot open the display\n");
    return 1;
  }
  XSetIOErrorHandler(DisplayGone);
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const unsigned width = (unsigned)atoi(argv[1]), height = (unsigned)atoi(argv[2]);
  const char* kind = argc == 4 ? argv[3] : "";
  XSetWindowAttributes attributes = {0};
  XVisualInfo visual;
  Window window;
  if (strcmp(kind, "inputonly") == 0) {
    window = XCreateWindow(display, root, 0, 0, width, height, 0, 0, InputOnly, CopyFromParent, 0,
                           &attributes);
  } else if (strcmp(kind, "directcolor") == 0) {
    if (!XMatchVisualInfo(display, screen, 24, DirectColor, &visual)) {
      fprintf(stderr, "host_window: the display has no DirectColor visual\n");
      return 1;
    }
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    window = XCreateWindow(display, root, 0, 0, width, height, 0, visual.depth, InputOutput,
                           visual.visual, CWColormap | CWBorderPixel, &attributes);
  } else {
    window = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, BlackPixel(display, screen),
                                 BlackPixel(display, screen));
  }
  XStoreName(display, window, "host window");
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != MapNotify);
  printf("%lu\n", (unsigned long)window);
  fflush(stdout);
  for (;;) XNextEvent(display, &event);
}
