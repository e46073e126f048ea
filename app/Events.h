// What one SDL event means to the game.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>

enum class EventOutcome {
    Handled,  // delivered to the form, or of no concern to the game
    Closed,   // the window was closed: the program ends now
    Exposed,  // the window system lost the window's picture: paint it again
};

// A key event as the form takes it.
struct FormKey {
    bool Down;
    int16_t Code;   // Windows virtual-key code
    int16_t Shift;  // Windows shift mask
};

// The form's key event for an SDL key event; nothing for other events and for
// keys without a virtual-key code.
std::optional<FormKey> FormKeyOf(const SDL_Event& event);

// Hands keys to MainForm: auto-repeats as key-downs like first presses, and
// the key-ups that SDL makes up when the window loses the focus (a key would
// otherwise stay held while the player is in another window).
// With `toForm` false, only tells what the event is: a player watching a
// record steers the playback, not the game.
EventOutcome Deliver(const SDL_Event& event, bool toForm = true);
