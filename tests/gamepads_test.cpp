// Controllers as the game's keys: the table of cases that every host's
// pieces (and the page, through its module) must agree on.
#include "host/Gamepads.h"

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fresh.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TITLE.h"

namespace {

using ControllerKeys = FreshRun;

// The button words of the case table. A pad step may name several, and their bits are combined.
const std::map<std::string, uint32_t> ButtonNames = {
    {"a", Pad::South},         {"b", Pad::East},          {"x", Pad::West},
    {"y", Pad::North},         {"lb", Pad::LeftShoulder}, {"rb", Pad::RightShoulder},
    {"lt", Pad::LeftTrigger},  {"rt", Pad::RightTrigger}, {"back", Pad::Back},
    {"start", Pad::Start},     {"ls", Pad::LeftStick},    {"rs", Pad::RightStick},
    {"up", Pad::DpadUp},       {"down", Pad::DpadDown},   {"left", Pad::DpadLeft},
    {"right", Pad::DpadRight}, {"guide", Pad::Guide},
};

// Writes events the way the table does: Space down and then Esc up give "+32 -27", and no events
// give an empty string. Order and single spaces count, as the texts are compared whole.
std::string Written(const Gamepads::Events& events) {
    std::string out;
    for (const Gamepads::Event& event : events) {
        out += (out.empty() ? "" : " ") + std::string(event.Down ? "+" : "-") +
               std::to_string(event.Code);
    }
    return out;
}

// Strips spaces only, not tabs. For "  +32 " the first other character is at 2 and the last at 4,
// so 3 characters are kept; a text of nothing but spaces gives "".
std::string Trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? ""
                                     : text.substr(from, text.find_last_not_of(' ') - from + 1);
}

TEST_F(ControllerKeys, EveryCaseOfTheSharedTable) {
    std::ifstream in(HEKIRA_SOURCE_DIR "/tests/gamepads/cases.txt");
    ASSERT_TRUE(in) << "cannot read tests/gamepads/cases.txt";
    // Lives across lines: each step acts on what the earlier steps of its case left behind.
    Gamepads pads;
    std::string name;
    int cases = 0, line = 0;
    for (std::string text; std::getline(in, text);) {
        // Counted before blank lines and comments are skipped, so the number in the trace is the
        // line in the table file.
        ++line;
        if (text.empty() || text[0] == '#') {
            continue;
        }
        // Without an arrow the whole line is the step and the expectation is empty, so a pad or
        // gone step written that way demands that no event comes out.
        const size_t arrow = text.find("=>");
        const std::string step = Trimmed(text.substr(0, arrow));
        const std::string expected =
            arrow == std::string::npos ? "" : Trimmed(text.substr(arrow + 2));
        std::istringstream words(step);
        std::string what;
        words >> what;
        SCOPED_TRACE("line " + std::to_string(line) + " (" + name + "): " + text);
        if (what == "case") {
            // Drops the four letters of "case" and keeps the rest, so a name may hold several
            // words.
            name = Trimmed(step.substr(4));
            // Every case begins with no device holding anything and on the title, whatever the
            // case before it did.
            pads = Gamepads{};
            Common::Scene = SCENE_TITLE::Number;
            ++cases;
        } else if (what == "scene") {
            std::string scene;
            words >> scene;
            Common::Scene = scene == "title" ? SCENE_TITLE::Number : SCENE_STAGE::Number;
        } else if (what == "pad") {
            int pad = 0;
            words >> pad;
            // Built afresh for each step: a line gives the pad's whole reading, so a button it
            // does not name is up and an absent stick keeps its default.
            Pad::State state;
            Pad::Use use = Pad::Use::Play;
            for (std::string word; words >> word;) {
                if (word == "watch") {
                    use = Pad::Use::Watch;
                } else if (word.rfind("stick=", 0) == 0) {
                    state.StickY = std::stoi(word.substr(6));
                } else {
                    // Checked first because at() would throw on an unknown word, without naming
                    // it.
                    ASSERT_TRUE(ButtonNames.count(word)) << "no button " << word;
                    state.Buttons |= ButtonNames.at(word);
                }
            }
            EXPECT_EQ(Written(pads.Read(pad, state, use)), expected);
        } else if (what == "key") {
            std::string key;
            words >> key;
            // The key word is a sign and a code: "+32" is Space going down, "-32" Space coming up.
            // The result tells whether the host should pass the key on to the game.
            const bool passed =
                pads.Keyboard(static_cast<int16_t>(std::stoi(key.substr(1))), key[0] == '+');
            EXPECT_EQ(passed ? "pass" : "kept", expected);
        } else if (what == "gone") {
            int pad = 0;
            words >> pad;
            EXPECT_EQ(Written(pads.Gone(pad)), expected);
        } else if (what == "allgone") {
            EXPECT_EQ(Written(pads.AllGone()), expected);
        } else if (what == "forget") {
            // Gives no events to compare; its effect can only show in the steps after it.
            pads.Forget();
        } else {
            ADD_FAILURE() << "no step " << what;
        }
    }
    // Keeps a table without cases from passing unnoticed.
    EXPECT_GT(cases, 0) << "the table holds no case";
}

// Any mix of keyboard keys, pads pressing, pushing and going: after every
// step the game holds a key exactly while some device holds it.
TEST_F(ControllerKeys, TheGameHoldsAKeyExactlyWhileADeviceDoes) {
    Common::Scene = SCENE_STAGE::Number;
    constexpr int Pads = 3;
    // Two buttons share 27, so letting go of one must not release the key while the other is down.
    // West has no key here, and pressing it must leave the three checked codes alone.
    const std::vector<std::pair<uint32_t, int16_t>> mapped = {
        {Pad::DpadUp, 38}, {Pad::South, 32}, {Pad::East, 27}, {Pad::Back, 27}, {Pad::West, 0}};
    const int16_t codes[] = {38, 32, 27};
    // A fixed seed and plain remainders repeat the same steps on every run, so a reported step
    // number can be found again.
    std::mt19937 random(7);
    Gamepads pads;
    // What the keyboard holds, and what the game believes is held from the events it was given.
    std::set<int16_t> keyboard, game;
    Pad::State states[Pads];
    // Plays the game's side. A second down of a held key is accepted, as key repeat sends them,
    // but an up needs a key that is held.
    const auto take = [&](const Gamepads::Events& events) {
        for (const Gamepads::Event& event : events) {
            if (event.Down) {
                game.insert(event.Code);
            } else {
                EXPECT_TRUE(game.count(event.Code)) << "an up of " << event.Code << ", not held";
                game.erase(event.Code);
            }
        }
    };
    for (int step = 0; step < 20000; ++step) {
        // Out of ten: 0 to 4 a pad reading, 5 to 7 a keyboard key, 8 one pad going, 9 all of them
        // going.
        const int what = static_cast<int>(random() % 10);
        const int pad = static_cast<int>(random() % Pads);
        std::string did;
        if (what < 5) {
            Pad::State& state = states[pad];
            state.Buttons = 0;
            for (const auto& [bit, code] : mapped) {
                state.Buttons |= random() % 2 ? bit : 0;
            }
            // Covers the full signed 16-bit range, -32768 to 32767.
            state.StickY = static_cast<int32_t>(random() % 65536) - 32768;
            did = "pad " + std::to_string(pad) + " reads " + std::to_string(state.Buttons) +
                  " stick " + std::to_string(state.StickY);
            take(pads.Read(pad, state, Pad::Use::Play));
        } else if (what < 8) {
            // The keyboard lets go only of what it holds, as a real one does.
            const int16_t code = codes[random() % 3];
            // A key not held can only go down; a held one comes up or repeats its down, at even
            // odds.
            const bool down = !keyboard.count(code) || random() % 2;
            did = "key " + std::to_string(code) + (down ? " down" : " up");
            if (down) {
                keyboard.insert(code);
            } else {
                keyboard.erase(code);
            }
            // Only what is passed on reaches the game. If Space comes up while a pad still holds
            // South, the release must be kept back, or the check below finds 32 gone too early.
            if (pads.Keyboard(code, down)) {
                take({{{{code, down}}}, 1});
            }
        } else if (what < 9) {
            did = "pad " + std::to_string(pad) + " gone";
            // A pad that has gone holds nothing, so the model is cleared to match.
            states[pad] = {};
            take(pads.Gone(pad));
        } else {
            did = "every pad gone";
            for (Pad::State& state : states) {
                state = {};
            }
            take(pads.AllGone());
        }
        for (const int16_t code : codes) {
            // Worked out anew from the devices after every step, independent of the events.
            // Pushing the stick up reads negative, and a value of exactly -StickDeadZone already
            // counts as held.
            bool held = keyboard.count(code) > 0;
            for (const Pad::State& state : states) {
                held = held || (code == 38 && state.StickY <= -Pad::StickDeadZone);
                for (const auto& [bit, mappedCode] : mapped) {
                    held = held || (mappedCode == code && (state.Buttons & bit));
                }
            }
            // Stops at the first mismatch, since later steps would only build on it.
            ASSERT_EQ(game.count(code) > 0, held)
                << "key " << code << " after step " << step << ": " << did;
        }
    }
}

}  // namespace
