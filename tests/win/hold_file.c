/* Holds a file open, shared with nobody, until it is ended, so that a test can see
 * what a program does with a file it cannot delete. Prints "held" once it holds it.
 *   hold_file.exe PATH
 * Status 1 if the file cannot be opened. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: hold_file.exe PATH\n");
    return 2;
  }
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  puts("held");
  fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
