/*
 * Turns SDL's controller events, and the window losing or regaining the focus, into key events for
 * the game. A device's arrival opens it into a free slot; later events find that slot by joystick
 * instance id, update the slot's buttons or stick, and hand its whole state to merged_, which
 * gives back the key events. Those are copied into taken_, the one buffer behind the spans
 * returned, so a result has to be used up before the next event is taken.
 */
#include "app/Pads.h"

#include <SDL.h>

#include <cstdio>

namespace {

// SDL's buttons in the standard layout; the triggers are axes to SDL, and
// do nothing in the game.
uint32_t BitOf(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Pad::South;
        case SDL_CONTROLLER_BUTTON_B:
            return Pad::East;
        case SDL_CONTROLLER_BUTTON_X:
            return Pad::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return Pad::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return Pad::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return Pad::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return Pad::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return Pad::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return Pad::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Pad::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Pad::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Pad::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Pad::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Pad::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Pad::DpadRight;
        // No bit for the other buttons: or-ing in 0, or masking with ~0, leaves a state as it was.
        default:
            return 0;
    }
}

}  // namespace

Pads::Pads() {
    // A failure is only remembered: Take then returns nothing, and the destructor leaves the
    // subsystem alone.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// The controllers are closed while their subsystem still runs. In RunLoop the Pads object is
// declared after the Video, so it is destroyed before Video's SDL_Quit.
Pads::~Pads() {
    for (Slot& slot : slots_) {
        if (slot.Controller) {
            SDL_GameControllerClose(slot.Controller);
        }
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// Copies the events into the member buffer, from its start, so that the span outlives the
// argument; what an earlier call left there is overwritten.
std::span<const Gamepads::Event> Pads::Keep(const Gamepads::Events& events) {
    size_t count = 0;
    for (const Gamepads::Event& event : events) {
        taken_[count++] = event;
    }
    return {taken_.data(), count};
}

int Pads::SlotOf(SDL_JoystickID id) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        // An empty slot has Id -1, which is also SDL's invalid instance id, so the Controller test
        // keeps a failed lookup from matching it.
        if (slots_[i].Controller && slots_[i].Id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::span<const Gamepads::Event> Pads::Take(const SDL_Event& event, Pad::Use use) {
    if (!started_) {
        return {};
    }
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Added once at start-up for each one there, and again for none
            // already open.
            const int index = event.cdevice.which;
            // For an added device `which` is a device index, while the removal, button and axis
            // events carry an instance id; hence the conversion before the search.
            if (SlotOf(SDL_JoystickGetDeviceInstanceID(index)) >= 0) {
                return {};
            }
            for (Slot& slot : slots_) {
                if (!slot.Controller) {
                    slot.Controller = SDL_GameControllerOpen(index);
                    if (slot.Controller) {
                        slot.Id =
                            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot.Controller));
                        slot.State = {};
                    }
                    // Only the first free slot is tried. If the open fails its Controller stays
                    // null and the slot stays free; with all slots taken the controller is
                    // ignored.
                    break;
                }
            }
            return {};
        }
        case SDL_JOYDEVICEADDED:
            // A joystick SDL knows no buttons of: said once, with what a
            // mapping for it needs.
            if (!SDL_IsGameController(event.jdevice.which)) {
                // Without the checksum of its name (bytes 2 and 3), which a
                // mapping line leaves out to match it.
                SDL_JoystickGUID id = SDL_JoystickGetDeviceGUID(event.jdevice.which);
                id.data[2] = id.data[3] = 0;
                // Room for 16 bytes as 32 hex digits and the closing zero.
                char guid[33] = {};
                SDL_JoystickGetGUIDString(id, guid, sizeof guid);
                const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
                std::fprintf(stderr,
                             "hekiraplane: the controller \"%s\" (GUID %s) has no mapping in "
                             "SDL's database: see SDL_GAMECONTROLLERCONFIG in hekiraplane(6)\n",
                             name ? name : "", guid);
            }
            return {};
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int at = SlotOf(event.cdevice.which);
            if (at < 0) {
                return {};
            }
            Slot& slot = slots_[static_cast<size_t>(at)];
            SDL_GameControllerClose(slot.Controller);
            // Emptied so that SlotOf no longer finds it and the next controller can have it;
            // merged_ still knows the pad by its index.
            slot = Slot{};
            return Keep(merged_.Gone(at));
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int at = SlotOf(event.cbutton.which);
            if (at < 0) {
                return {};
            }
            // The state as the events tell it, so that a press and release
            // between two ticks is still a press.
            Pad::State& state = slots_[static_cast<size_t>(at)].State;
            const uint32_t bit = BitOf(event.cbutton.button);
            // Only this button's bit changes: with South and DpadUp held, the release of South
            // leaves DpadUp.
            state.Buttons =
                event.cbutton.state == SDL_PRESSED ? state.Buttons | bit : state.Buttons & ~bit;
            return Keep(merged_.Read(at, state, use));
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int at = SlotOf(event.caxis.which);
            // Of the axes only the left stick's vertical one counts; the rest return before the
            // state is touched.
            if (at < 0 || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) {
                return {};
            }
            Pad::State& state = slots_[static_cast<size_t>(at)].State;
            state.StickY = event.caxis.value;
            return Keep(merged_.Read(at, state, use));
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Away from the window the controllers steer nothing, as the
                // keyboard does not: what they hold goes up.
                for (Slot& slot : slots_) {
                    // Otherwise the next event read from that slot would still carry the buttons
                    // held before.
                    slot.State = {};
                }
                return Keep(merged_.AllGone());
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                // Back, what they hold is pressed again, as the keyboard's
                // held keys are.
                size_t count = 0;
                // Keep would start at the front of taken_ for each slot and overwrite the one
                // before, so `count` runs on across them: after two events from slot 0, slot 1's
                // first goes to taken_[2].
                for (size_t at = 0; at < slots_.size(); ++at) {
                    Slot& slot = slots_[at];
                    if (!slot.Controller) {
                        continue;
                    }
                    slot.State = {};
                    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
                        // The buttons are asked for as they are now, since no event need come for
                        // one that was held down all along.
                        if (SDL_GameControllerGetButton(
                                slot.Controller, static_cast<SDL_GameControllerButton>(button))) {
                            slot.State.Buttons |= BitOf(static_cast<uint8_t>(button));
                        }
                    }
                    slot.State.StickY =
                        SDL_GameControllerGetAxis(slot.Controller, SDL_CONTROLLER_AXIS_LEFTY);
                    for (const Gamepads::Event& key :
                         merged_.Read(static_cast<int>(at), slot.State, use)) {
                        taken_[count++] = key;
                    }
                }
                return {taken_.data(), count};
            }
            return {};
        default:
            return {};
    }
}
