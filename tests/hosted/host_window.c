/* A plain top-level window standing in for a screen-saver daemon's (xsecurelock
 * gives its saver such a window): black, mapped, nothing drawn, until killed.
 * Prints its id in decimal, as xsecurelock passes it, once the window is mapped.
 *   host_window WIDTH HEIGHT */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

/* The test ends by taking the display away: that is the end, not an error. */
static int DisplayGone(Display* display) {
  (void)display;
  exit(0);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: host_window WIDTH HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "host_window: cannot open the display\n");
    return 1;
  }
  XSetIOErrorHandler(DisplayGone);
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                      (unsigned)atoi(argv[1]), (unsigned)atoi(argv[2]), 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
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
