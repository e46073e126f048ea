// Snapshots of the whole game: restoring one taken at a tick and running on
// gives every later trace line of the straight run, canvas hash included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Fresh.h"
#include "host/KeyScript.h"
#include "shell/GameCore.h"
#include "tools/Trace.h"

namespace {

namespace fs = std::filesystem;

struct Script {
    std::string Name;
    uint32_t Seed;
    int64_t Ticks;
    std::vector<KeyEvent> Events;
};

using Snapshot = std::vector<uint8_t>;

Snapshot Save() {
    Snapshot bytes(HekiraStateSize());
    HekiraSaveState(bytes.data());
    return bytes;
}

// Runs a script through the plain C entry from tick `from` (whose snapshot
// is the state now) to its end, a trace line for each tick, and a snapshot
// after each tick in `keep`.
class Playback {
public:
    explicit Playback(const Script& script) : script_(script) {}

    std::vector<std::string> From(int64_t from, std::vector<Snapshot>* keep = nullptr) {
        std::vector<std::string> lines;
        size_t next = 0;
        while (next < script_.Events.size() && script_.Events[next].Tick <= from) {
            ++next;
        }
        for (int64_t tick = from + 1; tick <= script_.Ticks && !HekiraEnded(); ++tick) {
            bool closed = false;
            for (; next < script_.Events.size() && script_.Events[next].Tick == tick; ++next) {
                const KeyEvent& event = script_.Events[next];
                if (event.What == KeyEvent::Close) {
                    closed = true;
                    break;
                }
                event.What == KeyEvent::Down ? HekiraKeyDown(event.KeyCode, 0)
                                             : HekiraKeyUp(event.KeyCode, 0);
            }
            if (closed) {
                break;
            }
            const BubbleSnapshot before = TakeBubbles();
            const uint32_t repaints = HekiraRepaints();
            HekiraTick();
            lines.emplace_back(TraceLine({tick, static_cast<int>(HekiraRepaints() - repaints),
                                          HekiraEnded() != 0, &before}));
            if (keep) {
                keep->push_back(Save());
            }
        }
        return lines;
    }

private:
    const Script& script_;
};

std::vector<Script> Scenarios() {
    std::vector<Script> scripts;
    for (const auto& entry : fs::directory_iterator(HEKIRA_SCENARIOS)) {
        if (entry.path().extension() != ".keys") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        KeyScript parsed;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(text.str(), parsed, error)) << entry.path() << ": " << error;
        std::smatch ticks;
        const std::string all = text.str();
        std::regex_search(all, ticks, std::regex("--ticks ([0-9]+)"));
        scripts.push_back({entry.path().stem().string(), parsed.Seed.value_or(1),
                           ticks.empty() ? 0 : std::stoll(ticks[1]), parsed.Events});
    }
    return scripts;
}

// A player that starts a game and then climbs, jumps and now and then
// leaves for the title, for `ticks` ticks: misses, blasts and goals come of it.
Script RandomScript(uint32_t seed, int64_t ticks) {
    std::mt19937 random(seed);
    Script script{"random " + std::to_string(seed), seed, ticks, {}};
    bool held[2] = {false, false};
    const int16_t codes[2] = {38, 32};
    for (int64_t tick = 1; tick <= ticks; ++tick) {
        for (int k = 0; k < 2; ++k) {
            if (random() % 6 == 0) {
                held[k] = !held[k];
                script.Events.push_back(
                    {tick, held[k] ? KeyEvent::Down : KeyEvent::Up, codes[k], 0});
            } else if (held[k] && random() % 10 == 0) {  // an auto-repeat
                script.Events.push_back({tick, KeyEvent::Down, codes[k], 0});
            }
        }
        if (random() % 700 == 0) {
            script.Events.push_back({tick, KeyEvent::Down, 27, 0});
            script.Events.push_back({tick + 1, KeyEvent::Up, 27, 0});
        }
    }
    return script;
}

using Snapshots = FreshRun;

TEST_F(Snapshots, RestoredAtManyTicksTheRunGoesOnUnchanged) {
    std::vector<Script> scripts = Scenarios();
    ASSERT_FALSE(scripts.empty());
    scripts.push_back(RandomScript(5, 2000));
    scripts.push_back(RandomScript(8, 2000));
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.Name);
        Playback run(script);
        HekiraStart(script.Seed);
        std::vector<Snapshot> after{Save()};  // after tick t, from the load step on
        const std::vector<std::string> straight = run.From(0, &after);
        const int64_t last = static_cast<int64_t>(straight.size());
        const int64_t step = std::max<int64_t>(1, last / 16);
        for (int64_t t = 0; t < last; t += step) {
            // Another course and another scene first: the restore must put back all of it.
            HekiraStart(script.Seed + 1);
            HekiraKeyDown(32, 0);
            HekiraTick();
            ASSERT_TRUE(
                HekiraRestoreState(after[t].data(), static_cast<uint32_t>(after[t].size())));
            ASSERT_EQ(Save(), after[t]) << "the snapshot of tick " << t << " saved again";
            const std::vector<std::string> lines = run.From(t);
            ASSERT_EQ(lines.size(), straight.size() - t) << "restored at tick " << t;
            for (size_t i = 0; i < lines.size(); ++i) {
                ASSERT_EQ(lines[i], straight[t + i]) << "restored at tick " << t;
            }
        }
    }
}

TEST_F(Snapshots, APlayedFrameTakesTensOfKilobytes) {
    HekiraStart(2);
    HekiraKeyDown(32, 0);
    for (int tick = 0; tick < 40; ++tick) {
        HekiraTick();
    }
    EXPECT_LT(HekiraStateSize(), 100'000u);
}

TEST_F(Snapshots, BrokenOnesAreRefusedAndChangeNothing) {
    HekiraStart(4);
    HekiraKeyDown(32, 0);
    for (int tick = 0; tick < 30; ++tick) {
        HekiraTick();
    }
    const Snapshot good = Save();
    HekiraTick();
    const Snapshot now = Save();
    struct Case {
        const char* What;
        Snapshot Bytes;
    };
    std::vector<Case> cases = {{"nothing", {}}, {"one byte more", good}};
    cases[1].Bytes.push_back(0);
    for (size_t at : {size_t{0}, size_t{4}}) {  // the mark, the layout
        cases.push_back({at == 0 ? "another mark" : "another layout", good});
        cases.back().Bytes[at] ^= 1;
    }
    // Cut anywhere: in the header, the course, the canvas's runs, the labels.
    for (size_t size = 1; size < good.size(); size += good.size() / 97 + 1) {
        cases.push_back({"cut short", Snapshot(good.begin(), good.begin() + size)});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(HekiraRestoreState(c.Bytes.data(), static_cast<uint32_t>(c.Bytes.size())))
            << c.What << ", " << c.Bytes.size() << " bytes";
        ASSERT_EQ(Save(), now) << c.What << ": the state changed";
    }
    EXPECT_FALSE(HekiraRestoreState(nullptr, 0));
    EXPECT_TRUE(HekiraRestoreState(good.data(), static_cast<uint32_t>(good.size())));
}

}  // namespace
