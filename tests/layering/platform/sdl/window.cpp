#include "platform/wayland/window.h"
#include "platform/posix/lock.h"
#include "wayland-client.h"
