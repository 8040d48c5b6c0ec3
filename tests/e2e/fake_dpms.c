/* DPMS for an X server that has none (Xvfb): preloaded into vortex, it answers the
 * calls the run makes with the monitors' power level written in the file that
 * FAKE_DPMS_FILE names: "on", "standby", "suspend" or "off" (on when unreadable).
 *   gcc -shared -fPIC -o fake_dpms.so fake_dpms.c */
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

Bool DPMSQueryExtension(Display* display, int* event, int* error) {
  (void)display;
  *event = *error = 0;
  return True;
}

Bool DPMSCapable(Display* display) {
  (void)display;
  return True;
}

Status DPMSInfo(Display* display, CARD16* level, BOOL* enabled) {
  (void)display;
  char text[16] = "on";
  const char* name = getenv("FAKE_DPMS_FILE");
  FILE* file = name ? fopen(name, "r") : NULL;
  if (file) {
    if (!fgets(text, sizeof text, file)) strcpy(text, "on");
    fclose(file);
  }
  text[strcspn(text, "\n")] = '\0';
  *enabled = True;
  *level = strcmp(text, "standby") == 0   ? DPMSModeStandby
           : strcmp(text, "suspend") == 0 ? DPMSModeSuspend
           : strcmp(text, "off") == 0     ? DPMSModeOff
                                          : DPMSModeOn;
  return 1;
}
