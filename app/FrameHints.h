// What the window manager may offer for the game's window, and how it shows it.
#pragma once

#include <SDL_video.h>

#include "app/WindowFit.h"

// Leaves the window manager moving and closing the window only: no resizing,
// no minimise or maximise box. Windows that are not on X11 keep what SDL gave
// them (a fixed size, since the window is not resizable).
void KeepMoveAndCloseOnly(SDL_Window* window);

// Gives the window the game's icon, the level plane, as task bars and window
// switchers show it (_NET_WM_ICON on X11).
void SetGameIcon(SDL_Window* window);

// Whether a window manager that knows full screen runs on the window's X
// display (_NET_SUPPORTING_WM_CHECK on the root window). Without one, SDL's
// full screen, a request to the window manager, does nothing.
bool FullScreenManaged(SDL_Window* window);

// The frame that the window manager put around the shown window, as it
// says (_NET_FRAME_EXTENTS on X11); all 0 where there is none or it does
// not say.
FrameExtents FrameOf(SDL_Window* window);

// Moves the window so that its client area, `frame` around it, lies at
// `x`, `y`. On X11 the window manager places the frame's corner where the
// window is asked to go (the gravity SDL leaves, north-west), whatever SDL
// knows of the frame by then.
void MoveClientTo(SDL_Window* window, int x, int y, const FrameExtents& frame);

// Where the window's client area is on the screen now, as the X server has
// it after the window manager placed it (SDL learns of that only from
// later events); elsewhere as SDL has it.
SDL_Point ClientOrigin(SDL_Window* window);
