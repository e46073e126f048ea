/*
 * Sorts SDL events into outcomes for the caller and passes keys on to MainForm. Deliver answers
 * window events itself, whatever toForm says, and leaves the rest to FormKeyOf, which translates
 * through KeyMap.
 */
#include "app/Events.h"

#include "app/KeyMap.h"
#include "shell/MainForm.h"

std::optional<FormKey> FormKeyOf(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return std::nullopt;
    }
    const SDL_Keysym& key = event.key.keysym;
    const int16_t code = KeyMap::VirtualKey(key.sym, key.mod);
    if (code == 0) {
        return std::nullopt;
    }
    // Shift held while A goes down gives {true, 65, 1}; letting A go first gives {false, 65, 1}.
    return FormKey{event.type == SDL_KEYDOWN, code, KeyMap::ShiftState(key.mod)};
}

EventOutcome Deliver(const SDL_Event& event, bool toForm) {
    switch (event.type) {
        case SDL_QUIT:
            return EventOutcome::Closed;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                return EventOutcome::Closed;
            }
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                return EventOutcome::Exposed;
            }
            return EventOutcome::Handled;
        default:
            // With toForm false, or for an event that is no usable key, this is empty and the form
            // hears nothing.
            if (const auto key = toForm ? FormKeyOf(event) : std::nullopt) {
                if (key->Down) {
                    MainForm::KeyDown(key->Code, key->Shift);
                } else {
                    MainForm::KeyUp(key->Code, key->Shift);
                }
            }
            return EventOutcome::Handled;
    }
}
