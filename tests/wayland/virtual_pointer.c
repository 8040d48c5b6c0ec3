/* Holds a virtual pointer on the compositor's seat until killed, so that a headless
 * compositor has a pointer: `swaymsg seat - cursor move` then reaches clients. */
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

/* OnGlobal sets this only when the compositor advertises the wlroots virtual-pointer manager. */
static struct zwlr_virtual_pointer_manager_v1* manager;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name,
                     const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "virtual_pointer: no Wayland display\n");
    return 1;
  }
  static const struct wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
  wl_display_roundtrip(display);
  if (manager == NULL) {
    fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers\n");
    return 1;
  }
  /* A NULL seat lets the compositor choose its default seat. The pointer is not kept and lasts as
     long as the connection. */
  zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
  /* The roundtrip ensures the compositor has made the pointer before "ready" is printed. */
  wl_display_roundtrip(display);
  puts("ready");
  fflush(stdout);
  /* The process only dispatches, which keeps the pointer alive until the process is killed or the
     connection fails. */
  while (wl_display_dispatch(display) != -1) {
  }
  return 0;
}
