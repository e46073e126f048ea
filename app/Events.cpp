#include "app/Events.h"

#include "app/KeyMap.h"
#include "shell/MainForm.h"

EventOutcome Deliver(const SDL_Event& event) {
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
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int16_t code = KeyMap::VirtualKey(event.key.keysym.sym);
            if (code == 0) {
                return EventOutcome::Handled;
            }
            const int16_t shift = KeyMap::ShiftState(event.key.keysym.mod);
            if (event.type == SDL_KEYDOWN) {
                MainForm::KeyDown(code, shift);
            } else {
                MainForm::KeyUp(code, shift);
            }
            return EventOutcome::Handled;
        }
        default:
            return EventOutcome::Handled;
    }
}
