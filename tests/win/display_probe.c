/* Tells a running vortex.scr what Windows tells it when nobody can see the screen:
 * delivers the real messages to its saver window (class "VortexWindow", no title).
 *   display_probe.exe off|on|dimmed   WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE with
 *                                     GUID_CONSOLE_DISPLAY_STATE 0, 1 or 2
 *   display_probe.exe monitor-off|monitor-on   the same with GUID_MONITOR_POWER_ON 0 or
 *                                     1, as Windows Vista and 7 send it
 *   display_probe.exe lock|unlock     WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK or _UNLOCK
 * The power message carries a pointer: the setting is written into the saver's own
 * memory first, as Windows would hand it over. Status 0 when delivered. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

static const GUID kMonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

static int Fail(const char* what) {
  printf("FAIL: %s (error %lu)\n", what, GetLastError());
  return 1;
}

static int SendDisplayState(HWND window, const GUID* guid, DWORD state) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (process == NULL) return Fail("cannot open the saver's process");
  /* POWERBROADCAST_SETTING: the GUID, the data's length, then the data. */
  unsigned char setting[sizeof(GUID) + 2 * sizeof(DWORD)];
  const DWORD length = sizeof(DWORD);
  memcpy(setting, guid, sizeof(GUID));
  memcpy(setting + sizeof(GUID), &length, sizeof length);
  memcpy(setting + sizeof(GUID) + sizeof(DWORD), &state, sizeof state);
  void* remote = VirtualAllocEx(process, NULL, sizeof setting, MEM_COMMIT, PAGE_READWRITE);
  if (remote == NULL) return Fail("cannot reserve memory in the saver");
  if (!WriteProcessMemory(process, remote, setting, sizeof setting, NULL))
    return Fail("cannot write the setting into the saver");
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)remote,
                           SMTO_ABORTIFHUNG, 10000, &result))
    return Fail("the saver did not take the message");
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    printf("usage: display_probe.exe off|on|dimmed|monitor-off|monitor-on|lock|unlock\n");
    return 2;
  }
  HWND window = FindWindowA("VortexWindow", "");
  if (window == NULL) return Fail("no saver window");
  const char* what = argv[1];
  if (strcmp(what, "off") == 0) return SendDisplayState(window, &kConsoleDisplayState, 0);
  if (strcmp(what, "on") == 0) return SendDisplayState(window, &kConsoleDisplayState, 1);
  if (strcmp(what, "dimmed") == 0) return SendDisplayState(window, &kConsoleDisplayState, 2);
  if (strcmp(what, "monitor-off") == 0) return SendDisplayState(window, &kMonitorPowerOn, 0);
  if (strcmp(what, "monitor-on") == 0) return SendDisplayState(window, &kMonitorPowerOn, 1);
  if (strcmp(what, "lock") == 0 || strcmp(what, "unlock") == 0) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const WPARAM change = strcmp(what, "lock") == 0 ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK;
    if (!SendMessageTimeoutA(window, WM_WTSSESSION_CHANGE, change, (LPARAM)session,
                             SMTO_ABORTIFHUNG, 10000, NULL))
      return Fail("the saver did not take the message");
    return 0;
  }
  printf("usage: display_probe.exe off|on|dimmed|monitor-off|monitor-on|lock|unlock\n");
  return 2;
}
