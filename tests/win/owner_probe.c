/* A stand-in for the Control Panel: makes a window, starts vortex.scr with "/c" and
 * that window's handle, and checks that the dialog belongs to it: owned by it, centred
 * on it, the owner disabled while the dialog is open and enabled and active after.
 * With "again", a second "/c" meanwhile must end without opening another dialog.
 *   owner_probe.exe VORTEX.SCR colon|space|hex [again]
 * Prints "ok: ..." for each check; "FAIL: ..." and status 1 at the first that fails. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static const char* form;

static void Fail(const char* what) {
  printf("FAIL: /c %s: %s\n", form, what);
  fflush(stdout);
  exit(1);
}

static void Pass(const char* what) {
  printf("ok: /c %s: %s\n", form, what);
  fflush(stdout);
}

/* Handles this thread's messages for `ms` milliseconds: the dialog's process sends
 * the owner messages (WM_ENABLE) and waits for them. */
static void Pump(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  } while (GetTickCount() - start < ms);
}

static HWND WaitForDialog(void) {
  for (int tries = 0; tries < 600; ++tries) {
    HWND dialog = FindWindowA("VortexSetup", "Screen Saver");
    if (dialog != NULL && IsWindowVisible(dialog)) return dialog;
    Pump(100);
  }
  return NULL;
}

/* Waits up to 30 s for the process to end; its exit status, or -1. */
static int WaitForExit(HANDLE process) {
  for (int tries = 0; tries < 300; ++tries) {
    DWORD status;
    if (GetExitCodeProcess(process, &status) && status != STILL_ACTIVE) return (int)status;
    Pump(100);
  }
  return -1;
}

static HANDLE Start(const char* scr, HWND owner) {
  char commandLine[1024];
  const unsigned long long handle = (unsigned long long)(UINT_PTR)owner;
  if (strcmp(form, "colon") == 0)
    snprintf(commandLine, sizeof commandLine, "\"%s\" /c:%llu", scr, handle);
  else if (strcmp(form, "space") == 0)
    snprintf(commandLine, sizeof commandLine, "\"%s\" /c %llu", scr, handle);
  else
    snprintf(commandLine, sizeof commandLine, "\"%s\" /c:0x%llx", scr, handle);
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
    Fail("cannot start vortex.scr");
  CloseHandle(process.hThread);
  return process.hProcess;
}

static BOOL CALLBACK CountDialog(HWND window, LPARAM count) {
  char name[64];
  if (GetClassNameA(window, name, sizeof name) && strcmp(name, "VortexSetup") == 0)
    ++*(int*)count;
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: owner_probe VORTEX.SCR colon|space|hex [again]\n");
    return 2;
  }
  form = argv[2];
  WNDCLASSA windowClass = {0};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "OwnerProbe";
  RegisterClassA(&windowClass);
  HWND owner = CreateWindowExA(0, "OwnerProbe", "Owner probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               40, 30, 700, 560, NULL, NULL, windowClass.hInstance, NULL);
  if (owner == NULL) Fail("cannot make the owner window");
  Pump(300);

  HANDLE scr = Start(argv[1], owner);
  HWND dialog = WaitForDialog();
  if (dialog == NULL) Fail("no dialog");
  if (GetWindow(dialog, GW_OWNER) != owner) Fail("the dialog is not owned by the window");
  if (IsWindowEnabled(owner)) Fail("the owner is enabled while the dialog is open");
  Pass("the dialog is owned by the window, which is disabled");

  RECT ownerPlace, dialogPlace;
  GetWindowRect(owner, &ownerPlace);
  GetWindowRect(dialog, &dialogPlace);
  const long dx = (ownerPlace.left + ownerPlace.right) - (dialogPlace.left + dialogPlace.right);
  const long dy = (ownerPlace.top + ownerPlace.bottom) - (dialogPlace.top + dialogPlace.bottom);
  if (labs(dx) > 2 || labs(dy) > 2) Fail("the dialog is not centred on the owner");
  Pass("the dialog is centred on the owner");

  if (argc > 3 && strcmp(argv[3], "again") == 0) {
    HANDLE second = Start(argv[1], owner);
    const int status = WaitForExit(second);
    if (status != 0) Fail("a second /c did not end with status 0");
    int dialogs = 0;
    EnumWindows(CountDialog, (LPARAM)&dialogs);
    if (dialogs != 1) Fail("a second /c opened another dialog");
    if (WaitForExit(scr) != -1 || !IsWindowVisible(dialog)) Fail("the first dialog went away");
    Pass("a second /c ends at once and leaves the one dialog");
  }

  /* Escape, as the keyboard sends it to the window in front. */
  PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageA(dialog, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  const int status = WaitForExit(scr);
  if (status != 0) Fail("Escape did not end the dialog with status 0");
  Pump(300);
  if (!IsWindowEnabled(owner)) Fail("the owner stays disabled after the dialog");
  if (GetForegroundWindow() != owner) Fail("the owner is not active after the dialog");
  Pass("Escape closes it; the owner is enabled and active again");
  return 0;
}
