#include <gtest/gtest.h>

#include <vector>

#include "app/Events.h"
#include "shell/Common.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

class HostEvents : public ::testing::Test {
protected:
    void SetUp() override { Common::ResetRun(); }
    void TearDown() override { Common::ResetRun(); }

    static std::vector<bool> Flags() { return {Common::UpKey, Common::SpaceKey, Common::EscKey}; }
};

TEST_F(HostEvents, KeysReachTheFormAsItsKeyEvents) {
    struct Step {
        SDL_Event event;
        std::vector<bool> flags;  // up, space, esc after the event
    };
    const std::vector<Step> steps = {
        {Key(SDL_KEYDOWN, SDLK_UP), {true, false, false}},
        {Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_LSHIFT), {true, true, false}},
        {Key(SDL_KEYUP, SDLK_UP), {false, true, false}},
        {Key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_LCTRL | KMOD_LALT), {false, true, true}},
        {Key(SDL_KEYUP, SDLK_SPACE), {false, false, true}},
        // keys without a game meaning, and keys without a code, change nothing
        {Key(SDL_KEYDOWN, SDLK_DOWN), {false, false, true}},
        {Key(SDL_KEYDOWN, SDLK_F13), {false, false, true}},
        {Key(SDL_KEYUP, SDLK_ESCAPE), {false, false, false}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(Deliver(steps[i].event), EventOutcome::Handled) << "step " << i;
        EXPECT_EQ(Flags(), steps[i].flags) << "step " << i;
    }
}

TEST_F(HostEvents, AnAutoRepeatIsAKeyDownLikeTheFirstPress) {
    // Esc held on from a scene that has taken its press: the repeat sets it again.
    Deliver(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    Common::EscKey = false;
    Deliver(Key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 1));
    EXPECT_TRUE(Common::EscKey);
}

TEST_F(HostEvents, ClosingTheWindowEndsTheProgramAndExposingItRepaints) {
    struct Case {
        const char* name;
        SDL_Event event;
        EventOutcome outcome;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    const std::vector<Case> cases = {
        {"quit", quit, EventOutcome::Closed},
        {"close box", Window(SDL_WINDOWEVENT_CLOSE), EventOutcome::Closed},
        {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), EventOutcome::Exposed},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), EventOutcome::Handled},
        {"mouse", motion, EventOutcome::Handled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Deliver(c.event), c.outcome) << c.name;
        EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false})) << c.name;
    }
}

}  // namespace
