// Wayland key codes and modifier state as the forms receive them: Windows virtual-key
// codes and the Shift argument of a KeyDown event. Wayland reports the kernel's
// (evdev) code of the key pressed, whatever the keymap: the saver needs only to know
// that a key was pressed, so the code of the key's place on a US keyboard will do,
// and no keymap library is needed.
#pragma once

#include <cstdint>

namespace vortex {

// The virtual-key code for an evdev key code; 0xFF (what Windows reports for a key it
// has no code for) when there is none, so every key still reaches the form.
int VirtualKeyForEvdev(std::uint32_t code);

// 1 Shift, 2 Ctrl, 4 Alt, from the depressed modifiers of wl_keyboard.modifiers in
// the usual xkb order of the real modifiers (Shift, Lock, Control, Mod1).
int ShiftStateForXkbMods(std::uint32_t depressed);

}  // namespace vortex
