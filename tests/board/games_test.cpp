// What the board makes of a run: each scenario's games, from the board's own
// replay, against the games its golden trace shows; and the checks of what
// a post holds (names, ids).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "board/Entry.h"
#include "board/Replay.h"
#include "host/KeyScript.h"
#include "host/RunLink.h"

namespace {

// A file that cannot be opened gives an empty string and no error of its own, so a missing trace
// or keys file shows up only in what is made of the text.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The games as the trace shows them: from the title's Space to the next
// title, the distance the position label's once it has moved in that game.
std::vector<Game> GamesOfTrace(const std::string& trace) {
    std::vector<Game> games;
    std::optional<Game> game;
    std::string stale;
    bool counted = false;
    std::istringstream lines(trace);
    std::string line;
    std::getline(lines, line);  // the load step
    while (std::getline(lines, line)) {
        const auto tick = nlohmann::json::parse(line);
        // The first line without a scene ends the ticks; nothing after it is read.
        if (!tick.contains("scene")) {
            break;
        }
        const int scene = tick["scene"];
        if (!game) {
            if (scene != 0) {
                game = Game{};
                // The position label can still show the last game's distance here, so its text is
                // kept to tell when it first moves. This tick's score is not read either: a game
                // that is back on the title at the next tick stays at 0, 0 and no goal.
                stale = tick["position"];
                counted = false;
            }
            continue;
        }
        if (scene == 0) {
            // The title's own tick adds nothing: the game keeps what the tick before it showed.
            games.push_back(*game);
            game.reset();
            continue;
        }
        // Once set, this stays set for the rest of the game. With a stale "312cm", a change to
        // "8cm" starts the count, and a later "312cm" is then read as a real 312.
        counted = counted || tick["position"] != stale;
        if (counted) {
            // stoi stops at the first character that is no digit, so "312cm" gives 312.
            game->Distance = std::stoi(tick["position"].get<std::string>());
        }
        game->Score = std::stoi(tick["score"].get<std::string>());
        game->Goal = game->Goal || scene == 3;
    }
    // A game still under way when the trace ends counts too.
    if (game) {
        games.push_back(*game);
    }
    return games;
}

// Games are compared as text, so a failed check prints both lists in full.
std::string Show(const std::vector<Game>& games) {
    return GamesText(games);
}

struct Scenario {
    std::string Name;
    KeyScript Script;
    std::string Trace;
};

Scenario Load(const std::string& name) {
    const std::filesystem::path dir = HEKIRA_SCENARIOS;
    Scenario s{name, {}, Slurp(dir / (name + ".trace"))};
    const std::string keys = Slurp(dir / (name + ".keys"));
    std::string error;
    // EXPECT, not ASSERT: gtest's ASSERT macros work only in functions that return void.
    EXPECT_TRUE(ParseKeyScript(keys, s.Script, error)) << name << ": " << error;
    std::smatch ticks;
    EXPECT_TRUE(std::regex_search(keys, ticks, std::regex("--ticks (\\d+)"))) << name;
    // The replay has to run for the number of ticks named in the keys file's `--ticks`, whatever
    // end the parser set. `ticks` points into `keys`, which therefore has to be a named string
    // that outlives the match.
    s.Script.End = std::stoll(ticks[1]);
    return s;
}

TEST(BoardGames, EveryScenarioAsItsTraceShowsIt) {
    for (const auto& file : std::filesystem::directory_iterator(HEKIRA_SCENARIOS)) {
        if (file.path().extension() != ".keys") {
            continue;
        }
        const Scenario s = Load(file.path().stem().string());
        RunResult result;
        ASSERT_EQ(ReplayRun(s.Script, result), std::nullopt) << s.Name;
        EXPECT_EQ(Show(result.Games), Show(GamesOfTrace(s.Trace))) << s.Name;
    }
}

TEST(BoardGames, WhatEachGameCameTo) {
    const struct {
        const char* Scenario;
        std::string Games;  // [[distance, score, goal], ...]
    } cases[] = {
        // Two games on one course: the first collects two bubbles.
        {"second_game", ""},
        // Misses carry the distance past 20000; the goal still shows 20000.
        {"goal_after_late_miss", "[[20000,0,1]]"},
        // A game started and the program ended in one tick: it flew nowhere.
        {"title_space_and_esc_same_tick", "[[0,0,0]]"},
        // No Space: no game.
        {"title_idle", "[]"},
    };
    for (const auto& c : cases) {
        const Scenario s = Load(c.Scenario);
        RunResult result;
        ASSERT_EQ(ReplayRun(s.Script, result), std::nullopt) << c.Scenario;
        // An empty Games marks the case checked by count and scores alone, leaving its distances
        // to the trace test.
        if (c.Games.empty()) {
            ASSERT_EQ(result.Games.size(), 2u) << c.Scenario;
            EXPECT_EQ(result.Games[0].Score, 200) << c.Scenario;
            EXPECT_EQ(result.Games[1].Score, 0) << c.Scenario;
        } else {
            EXPECT_EQ(Show(result.Games), c.Games) << c.Scenario;
        }
    }
}

TEST(BoardGames, TooManyGamesAreRefused) {
    // Space held, Esc tapped: a game every few ticks.
    KeyScript script;
    script.Seed = 3;
    script.Events.push_back({1, KeyEvent::Down, 32, 0});
    int64_t tick = 2;
    // `<=` makes one game more than MostGames. At 1000 the Esc presses fall on ticks 2, 6 and so
    // on to 4002, and the script ends at 4006.
    for (size_t i = 0; i <= MostGames; ++i, tick += 4) {
        script.Events.push_back({tick, KeyEvent::Down, 27, 0});
        script.Events.push_back({tick + 1, KeyEvent::Up, 27, 0});
    }
    script.End = tick;
    RunResult result;
    const auto problem = ReplayRun(script, result);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("more than 1000 games"), std::string::npos) << *problem;
}

TEST(BoardGames, ReplaysAgainFromAFreshStart) {
    const Scenario s = Load("second_game");
    RunResult first, again;
    ASSERT_EQ(ReplayRun(s.Script, first), std::nullopt);
    // Another scenario runs in between to leave its state behind. `again` still holds that run's
    // games at the next call, so ReplayRun must also replace the old result, not add to it.
    ASSERT_EQ(ReplayRun(Load("goal_after_late_miss").Script, again), std::nullopt);
    ASSERT_EQ(ReplayRun(s.Script, again), std::nullopt);
    EXPECT_EQ(Show(again.Games), Show(first.Games));
    EXPECT_EQ(again.Ticks, first.Ticks);
}

// Each refusal must give its own reason, so a name turned down by the wrong rule fails too.
// Lengths are tried on both sides of the limit: 24 characters pass and 25 do not.
TEST(BoardEntry, Names) {
    const struct {
        std::string Name;
        const char* Refused;  // a word of the reason; null: taken
    } cases[] = {
        {"Ann", nullptr},
        {"", nullptr},
        {std::string(24, 'x'), nullptr},
        {"\u00e9\u00e9\u6f22\U0001F600", nullptr},
        {std::string(25, 'x'), "longer"},
        {"A\tB", "control"},
        {"A\x7f", "control"},
        {"A\u0085", "control"},
        {"\u202eevil", "bidi"},
        {"\u2067x", "bidi"},
        {"\u200fx", "bidi"},
        {"a\u2028b", "control"},
        {"\xc3", "UTF-8"},
        {"\xc0\xaf", "UTF-8"},          // overlong
        {"\xed\xa0\x80", "UTF-8"},      // a surrogate
        {"\xf4\x90\x80\x80", "UTF-8"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        const auto problem = CheckName(c.Name);
        if (!c.Refused) {
            EXPECT_EQ(problem, std::nullopt) << c.Name;
        } else {
            ASSERT_TRUE(problem.has_value()) << c.Name;
            EXPECT_NE(problem->find(c.Refused), std::string::npos) << *problem;
        }
    }
}

// The id is taken from the script written out again after parsing, so a text record and a link of
// the same run agree. Moving the end from 50 to 51, with the same keys, must already change it.
TEST(BoardEntry, TheIdIsTheRunsWhateverItsForm) {
    const std::string record = "# replay: --seed 9\n1 down space\n2 up space\n50 end\n";
    KeyScript fromText, fromLink;
    std::string error, link;
    ASSERT_TRUE(ParseRecord(record, fromText, error)) << error;
    ASSERT_EQ(MakeRunLink(fromText, "https://example.org/", link), std::nullopt);
    ASSERT_TRUE(ParseRecord(link, fromLink, error)) << error;
    EXPECT_EQ(RunId(KeyScriptText(fromText)), RunId(KeyScriptText(fromLink)));
    EXPECT_EQ(RunId(KeyScriptText(fromText)).size(), 32u);
    fromLink.End = 51;
    EXPECT_NE(RunId(KeyScriptText(fromText)), RunId(KeyScriptText(fromLink)));
}

// Two games tie at 2000, so the score of 300 decides over 100. TopScore is taken over all the
// games on its own: 1200 comes from the shortest one, not from Best.
TEST(BoardEntry, TheBestGameIsTheLongestThenTheHighestScore) {
    Entry entry;
    entry.Games = {{500, 900, false}, {2000, 100, false}, {2000, 300, false}, {100, 1200, false}};
    Rate(entry);
    EXPECT_EQ(entry.Best.Distance, 2000);
    EXPECT_EQ(entry.Best.Score, 300);
    EXPECT_EQ(entry.TopScore, 1200);
    std::vector<Game> back;
    ASSERT_TRUE(ReadGames(GamesText(entry.Games), back));
    EXPECT_EQ(GamesText(back), GamesText(entry.Games));
}

}  // namespace
