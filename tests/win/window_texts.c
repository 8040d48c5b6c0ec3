/* Prints what a window shows: its title and the place of its inside (without the
 * frame, which no window manager draws under Xvfb), then one line per visible child
 * control,
 *   CLASS|enabled or disabled|checked, unchecked or -|X Y WIDTH HEIGHT|TEXT
 * (on the screen), so that a test can read a page of a wizard and click its controls.
 *   window_texts.exe TITLE-PREFIX
 * The first top-level window whose title starts with TITLE-PREFIX; status 1 if none. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char* prefix;
static HWND found;

static BOOL CALLBACK FindByPrefix(HWND window, LPARAM unused) {
  char title[256];
  (void)unused;
  if (!IsWindowVisible(window)) return TRUE;
  if (GetWindowTextA(window, title, sizeof title) > 0 &&
      strncmp(title, prefix, strlen(prefix)) == 0) {
    found = window;
    return FALSE;
  }
  return TRUE;
}

static void PrintRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  printf("%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

static BOOL CALLBACK PrintChild(HWND child, LPARAM unused) {
  char class_name[64], text[512];
  const char* check = "-";
  (void)unused;
  if (!IsWindowVisible(child)) return TRUE;
  GetClassNameA(child, class_name, sizeof class_name);
  GetWindowTextA(child, text, sizeof text);
  /* Of another process, GetWindowText gives an edit box's first text, not what it
   * holds now: the box itself says. */
  if (strcmp(class_name, "Edit") == 0)
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, NULL);
  if (strcmp(class_name, "Button") == 0) {
    LONG style = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_RADIOBUTTON ||
        style == BS_AUTORADIOBUTTON)
      check = SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
  }
  printf("%s|%s|%s|", class_name, IsWindowEnabled(child) ? "enabled" : "disabled", check);
  PrintRect(child);
  printf("|%s\n", text);
  return TRUE;
}

int main(int argc, char** argv) {
  char title[256];
  if (argc != 2) {
    fprintf(stderr, "usage: window_texts.exe TITLE-PREFIX\n");
    return 2;
  }
  prefix = argv[1];
  EnumWindows(FindByPrefix, 0);
  if (found == NULL) return 1;
  GetWindowTextA(found, title, sizeof title);
  RECT inside;
  POINT corner = {0, 0};
  GetClientRect(found, &inside);
  ClientToScreen(found, &corner);
  printf("%s|%ld %ld %ld %ld\n", title, corner.x, corner.y, inside.right, inside.bottom);
  EnumChildWindows(found, PrintChild, 0);
  return 0;
}
