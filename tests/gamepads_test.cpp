// Controllers as the game's keys: the table of cases that every host's
// pieces (and the page, through its module) must agree on.
#include "host/Gamepads.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Fresh.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TITLE.h"

namespace {

using ControllerKeys = FreshRun;

const std::map<std::string, uint32_t> ButtonNames = {
    {"a", Pad::South},         {"b", Pad::East},          {"x", Pad::West},
    {"y", Pad::North},         {"lb", Pad::LeftShoulder}, {"rb", Pad::RightShoulder},
    {"lt", Pad::LeftTrigger},  {"rt", Pad::RightTrigger}, {"back", Pad::Back},
    {"start", Pad::Start},     {"ls", Pad::LeftStick},    {"rs", Pad::RightStick},
    {"up", Pad::DpadUp},       {"down", Pad::DpadDown},   {"left", Pad::DpadLeft},
    {"right", Pad::DpadRight}, {"guide", Pad::Guide},
};

std::string Written(const Gamepads::Events& events) {
    std::string out;
    for (const Gamepads::Event& event : events) {
        out += (out.empty() ? "" : " ") + std::string(event.Down ? "+" : "-") +
               std::to_string(event.Code);
    }
    return out;
}

std::string Trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? ""
                                     : text.substr(from, text.find_last_not_of(' ') - from + 1);
}

TEST_F(ControllerKeys, EveryCaseOfTheSharedTable) {
    std::ifstream in(HEKIRA_SOURCE_DIR "/tests/gamepads/cases.txt");
    ASSERT_TRUE(in) << "cannot read tests/gamepads/cases.txt";
    Gamepads pads;
    std::string name;
    int cases = 0, line = 0;
    for (std::string text; std::getline(in, text);) {
        ++line;
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const size_t arrow = text.find("=>");
        const std::string step = Trimmed(text.substr(0, arrow));
        const std::string expected =
            arrow == std::string::npos ? "" : Trimmed(text.substr(arrow + 2));
        std::istringstream words(step);
        std::string what;
        words >> what;
        SCOPED_TRACE("line " + std::to_string(line) + " (" + name + "): " + text);
        if (what == "case") {
            name = Trimmed(step.substr(4));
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
            Pad::State state;
            Pad::Use use = Pad::Use::Play;
            for (std::string word; words >> word;) {
                if (word == "watch") {
                    use = Pad::Use::Watch;
                } else if (word.rfind("stick=", 0) == 0) {
                    state.StickY = std::stoi(word.substr(6));
                } else {
                    ASSERT_TRUE(ButtonNames.count(word)) << "no button " << word;
                    state.Buttons |= ButtonNames.at(word);
                }
            }
            EXPECT_EQ(Written(pads.Read(pad, state, use)), expected);
        } else if (what == "key") {
            std::string key;
            words >> key;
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
            pads.Forget();
        } else {
            ADD_FAILURE() << "no step " << what;
        }
    }
    EXPECT_GT(cases, 0) << "the table holds no case";
}

}  // namespace
