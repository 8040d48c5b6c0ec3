/* The least any animation of 60 frames a second costs on an X server: a window
 * covering the screen that wakes every 1/60 s, puts one 64x64 MIT-SHM image (a
 * different grey each frame, at a moving place), flushes and takes its pending
 * events. bench/cpu.sh measures vortex against it in the same run.
 *   floor_client            (runs until killed) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { kSide = 64 };
static const long kFrameNanoseconds = 1000000000L / 60;

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "floor_client: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  if (!XShmQueryExtension(display)) {
    fprintf(stderr, "floor_client: the display has no MIT-SHM\n");
    return 1;
  }
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                      (unsigned)width, (unsigned)height, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "floor client");
  XSelectInput(display, window, KeyPressMask | PointerMotionMask | ExposureMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, NULL);

  XShmSegmentInfo shm;
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  (unsigned)DefaultDepth(display, screen), ZPixmap, NULL, &shm,
                                  kSide, kSide);
  shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * kSide, IPC_CREAT | 0600);
  shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = True;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, NULL);

  struct timespec wake;
  clock_gettime(CLOCK_MONOTONIC, &wake);
  for (unsigned frame = 0;; ++frame) {
    wake.tv_nsec += kFrameNanoseconds;
    if (wake.tv_nsec >= 1000000000L) {
      wake.tv_nsec -= 1000000000L;
      ++wake.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL);
    memset(image->data, (int)(frame & 0xFF), (size_t)image->bytes_per_line * kSide);
    const int x = (int)(frame * 7 % (unsigned)(width - kSide + 1));
    const int y = (int)(frame * 5 % (unsigned)(height - kSide + 1));
    XShmPutImage(display, window, gc, image, 0, 0, x, y, kSide, kSide, False);
    XFlush(display);
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
}
