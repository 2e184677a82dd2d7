#pragma once
// SDL's key and button numbers in the game's terms.
#include <SDL2/SDL.h>

#include "platform/input/InputAxes.h"
#include "platform/input/KeyCode.h"

namespace engine {

KeyCode KeyFromSdl(SDL_Keycode sym);
KeyCode MouseButtonFromSdl(Uint8 button);
// The game's gamepad button number (0 A ... 9 right stick), or -1 for a button it ignores.
int PadButtonFromSdl(Uint8 button);
PadAxis PadAxisFromSdl(Uint8 axis);

} // namespace engine
