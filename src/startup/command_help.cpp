/*
 * Builds the help text for the vortex command. The text covers its switches, hosted mode and
 * xscreensaver options, with the given settings file path inserted as its own line.
 */
#include "startup/command_help.h"

namespace vortex {

// The path is inserted exactly as given, with nothing checked. An empty path leaves that line
// holding only its two-space indent.
std::string VortexHelp(const std::filesystem::path& settingsFile) {
  // The adjacent literals join at compile time into one array. Adding settingsFile.string() to it
  // yields a std::string, and each later + then extends that string. The chain must keep a
  // std::string operand, because two literals joined with + do not compile.
  return "usage: vortex [/S | /C | /P]\n"
         "       vortex (-root | -window | -window-id ID) [--speed N] [--resolution F] "
         "[--faders N]\n"
         "       vortex --xscreensaver-add | --xscreensaver-remove\n"
         "       vortex --help | --version\n"
         "\n"
         "Digital rain of green vector glyphs, a screen saver.\n"
         "\n"
         "The screen-saver switches (only the first two characters count, in any case):\n"
         "  /S, or nothing   run the saver: the loader, then the rain on every monitor\n"
         "                   until a key is pressed or the mouse moves\n"
         "  /C               open the settings dialog: Speed, Resolution, Faders\n"
         "  /P               preview: do nothing\n"
         "\n"
         "Hosted mode, for xscreensaver, xsecurelock, mate-screensaver and\n"
         "xfce4-screensaver (options take one dash or two):\n"
         "  -root, -window   draw into the window named by XSCREENSAVER_WINDOW,\n"
         "                   else into the root window\n"
         "  -window-id ID    draw into window ID, hex (0x...) or decimal; 0 is the\n"
         "                   root window\n"
         "  --speed N        how many times each head is drawn per step: a number\n"
         "                   above 0 and at most 1000000, the larger the slower\n"
         "                   (default 6)\n"
         "  --resolution F   1 (640x480), 1.24 (800x600) or 1.6 (1024x768), scaled\n"
         "                   to fit the window (default 1.24)\n"
         "  --faders N       how many faders clear the code, 0 to 6 (default 5)\n"
         "Hosted mode starts from the values of the settings file and never writes it;\n"
         "each option given overrides its own value. It takes no input: the run ends\n"
         "when its host ends it (SIGTERM, SIGINT or SIGHUP).\n"
         "\n"
         "Settings file (written by vortex /C):\n"
         "  " +
         settingsFile.string() +
         "\n"
         "\n"
         "xscreensaver:\n"
         "  --xscreensaver-add     put \"vortex --root\" into the programs of\n"
         "                         ~/.xscreensaver, then pick Vortex in\n"
         "                         xscreensaver-settings\n"
         "  --xscreensaver-remove  take it out again\n"
         "\n"
         "  --help, -h       this text\n"
         "  --version        the version\n";
}

}  // namespace vortex
