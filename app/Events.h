// What one SDL event means to the game.
#pragma once

#include <SDL_events.h>

enum class EventOutcome {
    Handled,  // delivered to the form, or of no concern to the game
    Closed,   // the window was closed: the program ends now
    Exposed,  // the window system lost the window's picture: paint it again
};

// Hands keys to MainForm: auto-repeats as key-downs like first presses, and
// the key-ups that SDL makes up when the window loses the focus.
EventOutcome Deliver(const SDL_Event& event);
