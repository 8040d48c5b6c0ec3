/* Prints "hidden" when the pointer's cursor image on $DISPLAY has no visible pixel,
 * else "visible": the cursor as the screen shows it, read through XFixes. */
#include <stdio.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int eventBase, errorBase;
  if (display == NULL || !XFixesQueryExtension(display, &eventBase, &errorBase)) {
    fprintf(stderr, "cursor_state: no display with XFixes\n");
    return 2;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == NULL) {
    fprintf(stderr, "cursor_state: no cursor image\n");
    return 2;
  }
  int visible = 0;
  for (int i = 0; i < cursor->width * cursor->height; ++i)
    if ((cursor->pixels[i] >> 24) & 0xFF) visible = 1; /* alpha of ARGB */
  puts(visible ? "visible" : "hidden");
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
