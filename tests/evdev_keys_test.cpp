// The Wayland backend's keys: kernel key codes to the virtual-key codes the forms get.
#include "platform/wayland/evdev_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace vortex {
namespace {

TEST(EvdevKeys, KeysByTheirPlaceOnTheKeyboard) {
  struct Case {
    unsigned code;
    int virtualKey;
  };
  // The ends of each row of letters and digits, where an off-by-one would show; keys
  // between rows that are not letters; modifiers alone; one with no code.
  const Case cases[] = {
      {KEY_Q, 'Q'},          {KEY_P, 'P'},          {KEY_A, 'A'},          {KEY_L, 'L'},
      {KEY_Z, 'Z'},          {KEY_M, 'M'},          {KEY_1, '1'},          {KEY_9, '9'},
      {KEY_0, '0'},          {KEY_LEFTBRACE, 0xFF}, {KEY_SEMICOLON, 0xFF}, {KEY_COMMA, 0xFF},
      {KEY_LEFTSHIFT, 0x10}, {KEY_RIGHTCTRL, 0x11}, {KEY_LEFTALT, 0x12},   {KEY_LEFTMETA, 0x5B},
      {KEY_ESC, 0x1B},       {KEY_SPACE, 0x20},     {KEY_F1, 0x70},        {KEY_F12, 0x7B},
      {KEY_MUTE, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyForEvdev(c.code), c.virtualKey) << c.code;
}

TEST(EvdevKeys, ModifiersAsTheShiftArgument) {
  EXPECT_EQ(ShiftStateForXkbMods(0), 0);
  EXPECT_EQ(ShiftStateForXkbMods(1u << 0), 1);  // Shift
  EXPECT_EQ(ShiftStateForXkbMods(1u << 1), 0);  // Caps Lock is no modifier of the form's
  EXPECT_EQ(ShiftStateForXkbMods(1u << 2), 2);  // Control
  EXPECT_EQ(ShiftStateForXkbMods(1u << 3), 4);  // Alt
  EXPECT_EQ(ShiftStateForXkbMods(0xF), 7);
}

}  // namespace
}  // namespace vortex
