#include "board/Replay.h"

#include <charconv>

#include "platform/random.h"
#include "scenes/SCENE_HEKIRA.h"
#include "scenes/SCENE_TITLE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

// "1234cm" as the position label shows it.
int32_t ShownDistance() {
    const std::string& caption = MainForm::Labels[MainForm::lblPosition].Caption;
    int32_t value = 0;
    std::from_chars(caption.data(), caption.data() + caption.size(), value);
    return value;
}

}  // namespace

std::optional<std::string> ReplayRun(const KeyScript& script, RunResult& result) {
    result = {};
    Common::ResetRun();
    Random::FixSeed(script.Seed.value_or(0));
    MainForm::RepaintHandler = nullptr;
    MainForm::Load();

    const std::vector<KeyEvent>& events = script.Events;
    const int64_t end = script.End.value_or(0);
    bool playing = false;
    bool counted = false;  // the position label has moved since the game began
    std::string stale;     // what it showed then: the game before's distance
    Game game;
    size_t next = 0;
    int64_t tick = 1;
    for (; tick <= end && !MainForm::Ended; ++tick) {
        bool closed = false;
        for (; next < events.size() && events[next].Tick == tick && !closed; ++next) {
            const KeyEvent& event = events[next];
            if (event.What == KeyEvent::Down) {
                MainForm::KeyDown(event.KeyCode, 0);
            } else if (event.What == KeyEvent::Up) {
                MainForm::KeyUp(event.KeyCode, 0);
            } else {
                closed = true;
            }
        }
        if (closed) {
            break;  // the window closed before this tick
        }
        MainForm::Tick();
        const bool title = Common::Scene == SCENE_TITLE::Number;
        if (!playing && !title) {
            if (result.Games.size() == MostGames) {
                return "the run plays more than " + std::to_string(MostGames) + " games";
            }
            playing = true;
            game = {};
            counted = false;
            stale = MainForm::Labels[MainForm::lblPosition].Caption;
            continue;  // the title's tick: no flight yet
        }
        if (!playing) {
            continue;
        }
        if (title) {
            // Back on the title: the labels still show the last tick of play.
            result.Games.push_back(game);
            playing = false;
            continue;
        }
        counted = counted || MainForm::Labels[MainForm::lblPosition].Caption != stale;
        if (counted) {
            game.Distance = ShownDistance();
        }
        game.Score = int32_t{Common::Collected} * 100;
        game.Goal = game.Goal || Common::Scene == SCENE_HEKIRA::Number;
    }
    if (playing) {
        result.Games.push_back(game);
    }
    result.Ticks = tick - 1;
    return std::nullopt;
}
