/*
 * Feeds hand-made SDL events to the host's event code and checks both of its results: the
 * EventOutcome that Deliver returns, and the key flags in Common that the form's key handlers set.
 * FormKeyOf is checked by itself for the code and shift mask it derives from an event. The flags
 * are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Events.h"
#include "shell/Common.h"

namespace {

// Builds a keyboard event with the state SDL would pair with its type: pressed for a key down,
// released for a key up.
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
    // Reset on both sides, so flags left by another test cannot leak in and none of these leak
    // out.
    void SetUp() override { Common::ResetRun(); }
    void TearDown() override { Common::ResetRun(); }

    // The order is up, space, esc, and the expected lists in the tests follow it.
    static std::vector<bool> Flags() { return {Common::UpKey, Common::SpaceKey, Common::EscKey}; }
};

TEST_F(HostEvents, KeysReachTheFormAsItsKeyEvents) {
    struct Step {
        SDL_Event event;
        std::vector<bool> flags;  // up, space, esc after the event
    };
    // The steps build on each other: a key stays set until its own key up, so each list also shows
    // that the other keys were left alone.
    const std::vector<Step> steps = {
        {Key(SDL_KEYDOWN, SDLK_UP), {true, false, false}},
        {Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_LSHIFT), {true, true, false}},
        {Key(SDL_KEYUP, SDLK_UP), {false, true, false}},
        {Key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_LCTRL | KMOD_LALT), {false, true, true}},
        {Key(SDL_KEYUP, SDLK_SPACE), {false, false, true}},
        // keys without a game meaning, and keys without a code, change nothing
        {Key(SDL_KEYDOWN, SDLK_DOWN), {false, false, true}},
        {Key(SDL_KEYDOWN, SDLK_F13), {false, false, true}},
        // the keypad's 8 is the up arrow with NumLock off, its own key with NumLock on
        {Key(SDL_KEYDOWN, SDLK_KP_8), {true, false, true}},
        {Key(SDL_KEYUP, SDLK_KP_8), {false, false, true}},
        {Key(SDL_KEYDOWN, SDLK_KP_8, KMOD_NUM), {false, false, true}},
        {Key(SDL_KEYUP, SDLK_ESCAPE), {false, false, false}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // A key without a meaning still counts as Handled; the outcome does not tell whether a
        // flag changed.
        EXPECT_EQ(Deliver(steps[i].event), EventOutcome::Handled) << "step " << i;
        EXPECT_EQ(Flags(), steps[i].flags) << "step " << i;
    }
}

TEST_F(HostEvents, KeyEventsAreTheFormsCodesAndShiftMask) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::optional<FormKey> key;
    };
    // The codes are Windows virtual keys and the mask adds Shift 1 and Ctrl 2, so releasing Space
    // with Ctrl held gives up, 32, 2.
    const std::vector<Case> cases = {
        {"up", Key(SDL_KEYDOWN, SDLK_UP), FormKey{true, 38, 0}},
        {"ctrl+space up", Key(SDL_KEYUP, SDLK_SPACE, KMOD_LCTRL), FormKey{false, 32, 2}},
        {"shift+A", Key(SDL_KEYDOWN, SDLK_a, KMOD_RSHIFT), FormKey{true, 65, 1}},
        {"keypad 8 with NumLock", Key(SDL_KEYDOWN, SDLK_KP_8, KMOD_NUM), FormKey{true, 104, 0}},
        {"a key without a code", Key(SDL_KEYDOWN, SDLK_F13), std::nullopt},
        {"close box", Window(SDL_WINDOWEVENT_CLOSE), std::nullopt},
    };
    // Turns a key into text, so a mismatch prints as "down 38 shift 0" and an absent key as
    // "none".
    auto shown = [](const std::optional<FormKey>& key) {
        if (!key) {
            return std::string("none");
        }
        return std::string(key->Down ? "down " : "up ") + std::to_string(key->Code) + " shift " +
               std::to_string(key->Shift);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(FormKeyOf(c.event)), shown(c.key)) << c.name;
    }
}

TEST_F(HostEvents, AnAutoRepeatIsAKeyDownLikeTheFirstPress) {
    // Esc held on from a scene that has taken its press: the repeat sets it again.
    Deliver(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    // Stands for a scene that clears the flag once it has acted on the press.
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
        // No flag may change: closing is reported through the outcome alone, not as an Esc press.
        EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false})) << c.name;
    }
}

}  // namespace
