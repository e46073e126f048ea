// What the window manager may offer for the game's window.
#pragma once

#include <SDL_video.h>

// Leaves the window manager moving and closing the window only: no resizing,
// no minimise or maximise box. Windows that are not on X11 keep what SDL gave
// them (a fixed size, since the window is not resizable).
void KeepMoveAndCloseOnly(SDL_Window* window);
