/* What a video player does: a small window, shown, holding an idle inhibitor
 * (zwp_idle_inhibitor_v1) on its surface until killed. Prints "ready" once the
 * compositor has shown it. */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

/* The buffer is 200 pixels of 4 bytes each, so 800 bytes a row and 120000 bytes in all; the
   surface is never resized to follow the compositor. */
enum { kWidth = 200, kHeight = 150 };

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct zwp_idle_inhibit_manager_v1* inhibit_manager;
/* OnConfigure sets this, and main dispatches events until it is nonzero before it attaches a
   buffer. */
static int configured;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  (void)data;
  (void)version;
  /* A global this client does not know is ignored. If one is missing, its pointer stays NULL,
     which main checks after the first roundtrip. */
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
  else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
    inhibit_manager = wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static void OnPing(void* data, struct xdg_wm_base* base, uint32_t serial) {
  (void)data;
  /* xdg-shell requires every ping to be answered with a pong; otherwise the compositor may treat
     the window as unresponsive. */
  xdg_wm_base_pong(base, serial);
}

static void OnConfigure(void* data, struct xdg_surface* surface, uint32_t serial) {
  (void)data;
  /* The configure must be acknowledged before the first buffer is attached. */
  xdg_surface_ack_configure(surface, serial);
  configured = 1;
}

/* Suggested sizes are ignored, because the buffer keeps its fixed size. */
static void OnToplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t width,
                                int32_t height, struct wl_array* states) {
  (void)data, (void)toplevel, (void)width, (void)height, (void)states;
}

/* Closing is ignored, so the window stays until the process is killed. */
static void OnToplevelClose(void* data, struct xdg_toplevel* toplevel) {
  (void)data, (void)toplevel;
}

static struct wl_buffer* GreyBuffer(void) {
  const int stride = kWidth * 4, size = stride * kHeight;
  const int fd = memfd_create("idle_inhibitor", MFD_CLOEXEC);
  /* On failure main reports that there is no shared memory and exits with 1. */
  if (fd < 0 || ftruncate(fd, size) != 0) return NULL;
  void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return NULL;
  /* Every byte is 0x80, which in XRGB8888 gives a mid grey. */
  memset(pixels, 0x80, size);
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  struct wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
  /* The buffer is already created, so the pool and the descriptor are no longer needed here. */
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "idle_inhibitor: no Wayland display\n");
    return 1;
  }
  static const struct wl_registry_listener registry_listener = {OnGlobal, OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
  /* The roundtrip ensures all globals have been announced before their pointers are checked. */
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wm_base || !inhibit_manager) {
    fprintf(stderr, "idle_inhibitor: the compositor lacks xdg-shell or idle-inhibit\n");
    return 1;
  }
  static const struct xdg_wm_base_listener base_listener = {OnPing};
  xdg_wm_base_add_listener(wm_base, &base_listener, NULL);
  struct wl_surface* surface = wl_compositor_create_surface(compositor);
  struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
  static const struct xdg_surface_listener surface_listener = {OnConfigure};
  xdg_surface_add_listener(xdg, &surface_listener, NULL);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  static const struct xdg_toplevel_listener toplevel_listener = {.configure = OnToplevelConfigure,
                                                                 .close = OnToplevelClose};
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
  xdg_toplevel_set_title(toplevel, "idle inhibitor");
  /* A commit without a buffer asks the compositor for the first configure. */
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(display) >= 0) {
  }
  struct wl_buffer* buffer = GreyBuffer();
  if (buffer == NULL) {
    fprintf(stderr, "idle_inhibitor: no shared memory\n");
    return 1;
  }
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
  /* The returned inhibitor is not kept. It lasts as long as the connection does. */
  zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
  wl_surface_commit(surface);
  /* The roundtrip waits until the compositor has handled the buffer and the inhibitor, and only
     then prints "ready". */
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);
  /* Dispatching continues so that pings keep being answered. The loop ends only if the connection
     fails. */
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
