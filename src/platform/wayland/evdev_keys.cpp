/*
 * Translates Wayland keyboard input into what the forms expect: an evdev key code becomes a
 * virtual-key code, and the depressed xkb modifier mask becomes the 1/2/4 Shift argument.
 */
#include "platform/wayland/evdev_keys.h"

#include <linux/input-event-codes.h>

namespace vortex {

int VirtualKeyForEvdev(std::uint32_t code) {
  // Letters and digits stand in rows on the keyboard, not in code order.
  static constexpr char kLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  // Key codes that fall between the letter rows hit a '\0' in kLetters and go on to the switch:
  // KEY_ENTER, 28, sits in the first gap and gives 0x0D. The bound excludes the string's
  // terminating null.
  if (code >= KEY_Q && code < KEY_Q + sizeof kLetters - 1 && kLetters[code - KEY_Q] != '\0')
    return kLetters[code - KEY_Q];
  if (code >= KEY_1 && code <= KEY_9) return '1' + static_cast<int>(code - KEY_1);
  if (code >= KEY_F1 && code <= KEY_F10) return 0x70 + static_cast<int>(code - KEY_F1);
  switch (code) {
    // KEY_0 follows KEY_9 on the keyboard, but '0' comes before '1' in ASCII, so it cannot join
    // the range above.
    case KEY_0: return '0';
    case KEY_ESC: return 0x1B;
    case KEY_BACKSPACE: return 0x08;
    case KEY_TAB: return 0x09;
    case KEY_ENTER:
    case KEY_KPENTER: return 0x0D;
    case KEY_SPACE: return 0x20;
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT: return 0x10;
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL: return 0x11;
    case KEY_LEFTALT:
    case KEY_RIGHTALT: return 0x12;
    case KEY_LEFTMETA: return 0x5B;
    case KEY_RIGHTMETA: return 0x5C;
    case KEY_CAPSLOCK: return 0x14;
    // KEY_F11 and KEY_F12 do not follow KEY_F10 among the evdev codes, so the F1 to F10 range
    // cannot cover them.
    case KEY_F11: return 0x7A;
    case KEY_F12: return 0x7B;
    case KEY_PAGEUP: return 0x21;
    case KEY_PAGEDOWN: return 0x22;
    case KEY_END: return 0x23;
    case KEY_HOME: return 0x24;
    case KEY_LEFT: return 0x25;
    case KEY_UP: return 0x26;
    case KEY_RIGHT: return 0x27;
    case KEY_DOWN: return 0x28;
    case KEY_INSERT: return 0x2D;
    case KEY_DELETE: return 0x2E;
    default: return 0xFF;
  }
}

int ShiftStateForXkbMods(std::uint32_t depressed) {
  constexpr std::uint32_t kShift = 1u << 0, kControl = 1u << 2, kMod1 = 1u << 3;
  // Bit 1 (Lock) is skipped. A mask of 0b1001 gives 1 | 4 = 5, Shift with Alt.
  return ((depressed & kShift) != 0 ? 1 : 0) | ((depressed & kControl) != 0 ? 2 : 0) |
         ((depressed & kMod1) != 0 ? 4 : 0);
}

}  // namespace vortex
