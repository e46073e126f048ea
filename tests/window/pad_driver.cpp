// The game's own loop and window with SDL's virtual controllers in it,
// driven tick by tick from a script, so that a test can play with a
// controller the way a player would and read the record:
//
//   hekira_pad_driver --seed N --record FILE --script FILE [--ticks N]
//   hekira_pad_driver --watch RECORD --script FILE
//
// Watching, the playback may pause, and ticks with it: the steps are then
// done every 250 ms instead, from the window's showing on (longer than a
// paused or slowed playback waits between two looks at the controllers),
// and the driver prints what the playback did. Script lines, each done as
// tick T begins (its events are those of tick T + 1), or at step T of the
// watch:
//   T attach              a controller plugged in (numbered 0, 1, ... in order)
//   T attach-joystick     a joystick SDL has no mapping for, of four buttons
//                         (b0 to b3) and two axes, numbered among the controllers
//   T press P BUTTON      BUTTON: a b x y back start lb rb up down left right
//   T release P BUTTON
//   T stick P VALUE       the left stick's vertical axis, -32768 (up) to 32767
//   T detach P            unplugged
//   T key down|up KEY     the keyboard: KEY up, space or esc
//   T blur, T focus       the window told it lost the focus, or has it again
//   T look                (watching) prints "at N" for the playback's tick
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Loop.h"
#include "host/KeyRecord.h"
#include "host/Playback.h"

namespace {

struct Step {
    int64_t Tick;
    std::string What;
    std::vector<std::string> Words;
};

const std::map<std::string, SDL_GameControllerButton> Buttons = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

const std::map<std::string, SDL_Keycode> Keys = {
    {"up", SDLK_UP}, {"space", SDLK_SPACE}, {"esc", SDLK_ESCAPE}};

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "hekira_pad_driver: %s\n", why.c_str());
    std::exit(2);
}

// A plugged-in virtual controller: its device's SDL handle, kept open to
// set its state.
struct Plugged {
    SDL_JoystickID Id = -1;
    SDL_Joystick* Joystick = nullptr;
};

void Attach(std::vector<Plugged>& pads, bool controller) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 4;
    desc.name = controller ? "scripted controller" : "scripted joystick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        Die(std::string("cannot attach a virtual controller: ") + SDL_GetError());
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        Die(std::string("cannot open the virtual controller: ") + SDL_GetError());
    }
    pads.push_back({SDL_JoystickInstanceID(joystick), joystick});
}

Plugged& PadOf(std::vector<Plugged>& pads, const Step& step) {
    const size_t n = std::stoul(step.Words.at(0));
    if (n >= pads.size() || !pads[n].Joystick) {
        Die("tick " + std::to_string(step.Tick) + ": no controller " + step.Words.at(0));
    }
    return pads[n];
}

void Detach(Plugged& pad) {
    SDL_JoystickClose(pad.Joystick);
    pad.Joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pad.Id) {
            if (SDL_JoystickDetachVirtual(i) != 0) {
                Die(std::string("cannot detach a virtual controller: ") + SDL_GetError());
            }
            return;
        }
    }
    Die("the virtual controller to detach is not there");
}

Playback* Watched = nullptr;

void Do(const Step& step, std::vector<Plugged>& pads) {
    if (step.What == "look" && Watched) {
        // Paused, the playback's tick stays as it is while this reads it.
        std::printf("at %lld\n", static_cast<long long>(Watched->Ticks()));
        std::fflush(stdout);
    } else if (step.What == "attach" || step.What == "attach-joystick") {
        Attach(pads, step.What == "attach");
    } else if (step.What == "detach") {
        Detach(PadOf(pads, step));
    } else if (step.What == "press" || step.What == "release") {
        // A joystick's own buttons by number: b0, b1...
        const std::string& name = step.Words.at(1);
        const auto button = Buttons.find(name);
        if (button == Buttons.end() && name[0] != 'b') {
            Die("no button " + name);
        }
        const int number = button != Buttons.end() ? button->second : std::stoi(name.substr(1));
        SDL_JoystickSetVirtualButton(PadOf(pads, step).Joystick, number,
                                     step.What == "press" ? SDL_PRESSED : SDL_RELEASED);
    } else if (step.What == "stick") {
        SDL_JoystickSetVirtualAxis(PadOf(pads, step).Joystick, SDL_CONTROLLER_AXIS_LEFTY,
                                   static_cast<Sint16>(std::stoi(step.Words.at(1))));
    } else if (step.What == "blur" || step.What == "focus") {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event =
            step.What == "blur" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        event.window.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        SDL_PushEvent(&event);
    } else if (step.What == "key") {
        const auto key = Keys.find(step.Words.at(1));
        if (key == Keys.end()) {
            Die("no key " + step.Words.at(1));
        }
        SDL_Event event{};
        event.type = step.Words.at(0) == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        event.key.keysym.sym = key->second;
        event.key.keysym.mod = KMOD_NUM;
        SDL_PushEvent(&event);
    } else {
        Die("tick " + std::to_string(step.Tick) + ": no step " + step.What);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        args[argv[i]] = argv[i + 1];
    }
    const bool watching = args.count("--watch") > 0;
    if (!args.count("--script") ||
        (!watching && (!args.count("--seed") || !args.count("--record")))) {
        Die("usage: hekira_pad_driver --seed N --record FILE --script FILE [--ticks N] | --watch "
            "RECORD --script FILE");
    }
    std::ifstream in(args["--script"]);
    if (!in) {
        Die("cannot read " + args["--script"]);
    }
    std::vector<Step> steps;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Step step;
        if (!(words >> step.Tick >> step.What)) {
            continue;
        }
        for (std::string word; words >> word;) {
            step.Words.push_back(word);
        }
        steps.push_back(step);
    }
    std::vector<Plugged> pads;
    if (watching) {
        std::optional<Playback> playback;
        if (const auto error = LoadPlayback(args["--watch"], playback)) {
            Die(*error);
        }
        Watched = &*playback;
        LoopOptions options;
        options.Watch = Watched;
        struct Steps {
            std::vector<Step>* All;
            std::vector<Plugged>* Pads;
            size_t Next = 0;
            int64_t Count = 0;
            bool Quit = false;
        } state{&steps, &pads};
        SDL_TimerID timer = 0;
        options.OnShow = [&] {
            timer = SDL_AddTimer(
                250,
                [](Uint32 interval, void* data) -> Uint32 {
                    auto& on = *static_cast<Steps*>(data);
                    ++on.Count;
                    for (; on.Next < on.All->size() && (*on.All)[on.Next].Tick == on.Count;
                         ++on.Next) {
                        Do((*on.All)[on.Next], *on.Pads);
                    }
                    // Whatever the steps did, the window closes a second after them.
                    if (on.Next == on.All->size() && !on.Quit &&
                        on.Count > on.All->back().Tick + 10) {
                        on.Quit = true;
                        SDL_Event quit{};
                        quit.type = SDL_QUIT;
                        SDL_PushEvent(&quit);
                    }
                    return interval;
                },
                &state);
        };
        const int status = RunLoop(options);
        SDL_RemoveTimer(timer);
        std::printf("%s, %s, at %d/%d times the speed\n",
                    state.Quit ? "closed" : "ended by the viewer",
                    Watched->Paused() ? "paused" : "playing", Watched->SpeedNumerator(),
                    Watched->SpeedDenominator());
        return status;
    }
    std::string error;
    auto record =
        KeyRecord::Open(args["--record"], static_cast<uint32_t>(std::stoul(args["--seed"])), error);
    if (!record) {
        Die(error);
    }
    size_t next = 0;
    int64_t tick = 0;
    LoopOptions options;
    options.Record = record.get();
    options.TickLimit = args.count("--ticks") ? std::stoll(args["--ticks"]) : 0;
    options.OnTick = [&] {
        ++tick;
        for (; next < steps.size() && steps[next].Tick == tick; ++next) {
            Do(steps[next], pads);
        }
    };
    const int status = RunLoop(options);
    for (Plugged& pad : pads) {
        if (pad.Joystick) {
            SDL_JoystickClose(pad.Joystick);
        }
    }
    if (!record->Finish(error)) {
        Die(error);
    }
    return status;
}
