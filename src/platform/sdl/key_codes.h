// SDL key codes and modifier state as the forms receive them: Windows virtual-key
// codes and the Shift argument of a KeyDown event.
#pragma once

namespace vortex {

// The virtual-key code for an SDL_Keycode; 0xFF (what Windows reports for a key it has
// no code for) when there is none, so every key still reaches the form.
int VirtualKeyFor(int sdlKeycode);

// 1 Shift, 2 Ctrl, 4 Alt, from an SDL_Keymod.
int ShiftStateFor(int sdlKeymod);

// 1 left, 2 right, 4 middle, from SDL's button mask.
int ButtonStateFor(unsigned int sdlButtonMask);

}  // namespace vortex
