// Watching a record: its events reach the game tick by tick, and the
// viewer's keys pause, step and change the speed.
#include "host/Playback.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fresh.h"
#include "host/RunLink.h"
#include "shell/GameCore.h"
#include "shell/MainForm.h"

namespace {

using Watching = FreshRun;

// Runs a seek to its end, slice by slice, as a host does between events.
void Settle(Playback& playback) {
    for (int i = 0; i < 1000000 && !playback.Continue(Playback::Slice); ++i) {
    }
    ASSERT_FALSE(playback.Seeking());
}

KeyScript Record(std::vector<KeyEvent> events, std::optional<int64_t> end = std::nullopt) {
    KeyScript record;
    record.Seed = 3;
    record.Events = std::move(events);
    record.End = end;
    return record;
}

TEST_F(Watching, TheRecordsKeysReachTheGameBeforeTheirTick) {
    HekiraStart(3);
    Playback playback(Record({{1, KeyEvent::Down, 32, 0}, {3, KeyEvent::Up, 32, 0}}, 5));
    playback.Next();
    EXPECT_EQ(Common::Scene, 1);  // Space started a game in tick 1
    EXPECT_TRUE(Common::SpaceKey);
    playback.Next();
    playback.Next();
    EXPECT_FALSE(Common::SpaceKey);
    EXPECT_EQ(playback.Ticks(), 3);
    playback.Next();
    playback.Next();
    EXPECT_TRUE(playback.Over());  // its end line
    EXPECT_FALSE(playback.Playing());
}

TEST_F(Watching, ACloseOrTheGamesEndIsTheEndOfThePlayback) {
    HekiraStart(3);
    Playback closed(Record({{2, KeyEvent::Close, 0, 0}}));
    closed.Next();
    EXPECT_FALSE(closed.Over());
    closed.Next();  // the window closed before tick 2: it never runs
    EXPECT_TRUE(closed.Over());
    EXPECT_EQ(closed.Ticks(), 1);

    HekiraStart(3);
    Playback ended(Record({{1, KeyEvent::Down, 27, 0}}, 10));
    ended.Next();  // Esc on the title ends the game
    EXPECT_TRUE(ended.Over());
}

TEST_F(Watching, TheViewersKeys) {
    using std::chrono::microseconds;
    HekiraStart(3);
    Playback playback(Record({}, 100));
    EXPECT_EQ(playback.Period(), microseconds(60000));
    const struct {
        int16_t Key;
        Playback::Control Does;
        int64_t Period;  // µs afterwards
    } presses[] = {
        {187, Playback::Control::Speed, 30000},  // + (main keys)
        {107, Playback::Control::Speed, 15000},  // + (keypad)
        {187, Playback::Control::Speed, 7500},   // 8 times
        {187, Playback::Control::Speed, 7500},   // and no faster
        {189, Playback::Control::Speed, 15000},  // - (main keys)
        {109, Playback::Control::Speed, 30000},  // - (keypad)
        {189, Playback::Control::Speed, 60000},  {189, Playback::Control::Speed, 120000},
        {189, Playback::Control::Speed, 240000},  // 1/4
        {189, Playback::Control::Speed, 240000},  // and no slower
        {65, Playback::Control::None, 240000},    // another key: nothing
        {27, Playback::Control::Quit, 240000},
    };
    for (const auto& p : presses) {
        EXPECT_EQ(playback.Press(p.Key), p.Does) << p.Key;
        EXPECT_EQ(playback.Period(), microseconds(p.Period)) << p.Key;
    }
    // Space pauses and goes on; Right pauses and runs one tick.
    EXPECT_EQ(playback.Press(32), Playback::Control::Paused);
    EXPECT_FALSE(playback.Playing());
    EXPECT_EQ(playback.Press(32), Playback::Control::Paused);
    EXPECT_TRUE(playback.Playing());
    EXPECT_EQ(playback.Press(39), Playback::Control::Stepped);
    EXPECT_TRUE(playback.Paused());
    EXPECT_EQ(playback.Ticks(), 1);
    playback.Press(39);
    EXPECT_EQ(playback.Ticks(), 2);
}

std::vector<uint8_t> State() {
    std::vector<uint8_t> state(HekiraStateSize());
    HekiraSaveState(state.data());
    return state;
}

// Left goes back one tick at a time, across the snapshots kept on the way,
// to the very state the straight run had there; Right goes on from it.
TEST_F(Watching, LeftGoesBackToTheStateOfTheTickBefore) {
    std::vector<KeyEvent> events{{1, KeyEvent::Down, 32, 0}};
    for (int64_t tick = 5; tick < 400; tick += 7) {
        events.push_back({tick, tick % 2 ? KeyEvent::Down : KeyEvent::Up, 38, 0});
    }
    const KeyScript record = Record(events, 400);
    HekiraStart(3);
    Playback straight(record);
    std::vector<std::vector<uint8_t>> after{State()};
    for (int tick = 1; tick <= 350; ++tick) {
        straight.Next();
        after.push_back(State());
    }
    HekiraStart(3);
    Playback watched(record);
    for (int tick = 1; tick <= 350; ++tick) {
        watched.Next();
    }
    for (int64_t tick = 349; tick >= 230; --tick) {
        EXPECT_EQ(watched.Press(37), Playback::Control::Seeking);
        Settle(watched);
        ASSERT_EQ(watched.Ticks(), tick);
        ASSERT_EQ(State(), after[static_cast<size_t>(tick)]) << "back at tick " << tick;
    }
    EXPECT_TRUE(watched.Paused());
    watched.Press(39);
    EXPECT_EQ(State(), after[231]);
    // All the way back, and no further.
    for (int i = 0; i < 240; ++i) {
        watched.Press(37);
        Settle(watched);
    }
    EXPECT_EQ(watched.Ticks(), 0);
    EXPECT_EQ(State(), after[0]);
}

// A key held down repeats, and only its first press steers the playback.
TEST_F(Watching, AutoRepeatedKeysDoNothing) {
    HekiraStart(3);
    Playback playback(Record({}, 100));
    for (const int16_t key : {32, 37, 39, 36, 35, 187, 189, 27}) {
        EXPECT_EQ(playback.Press(key, true), Playback::Control::None) << key;
    }
    EXPECT_TRUE(playback.Playing());
    EXPECT_EQ(playback.Period(), std::chrono::microseconds(60000));
    EXPECT_EQ(playback.Press(32), Playback::Control::Paused);  // a held Space pauses once
    for (int i = 0; i < 20; ++i) {
        playback.Press(32, true);
    }
    EXPECT_TRUE(playback.Paused());
}

// Home goes to the tick before the first key, End to the run's end; the
// status line says where the playback is, and how it ended.
TEST_F(Watching, HomeEndAndTheStatus) {
    HekiraStart(3);
    Playback playback(Record({{40, KeyEvent::Down, 32, 0}, {41, KeyEvent::Up, 32, 0}}, 90));
    EXPECT_EQ(playback.FirstKey(), 39);
    EXPECT_EQ(playback.Status(), "tick 0 of 90, playing at 1x");
    EXPECT_EQ(playback.Press(36), Playback::Control::Seeking);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 39);
    EXPECT_EQ(Common::Scene, 0);  // the title, the Space of tick 40 still to come
    playback.Press(32);
    playback.Press(187);
    EXPECT_EQ(playback.Status(), "tick 39 of 90, paused at 2x");
    playback.Press(189);
    playback.Press(189);
    playback.Press(189);
    EXPECT_EQ(playback.Status(), "tick 39 of 90, paused at 1/4x");
    playback.Press(35);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 90);
    EXPECT_TRUE(playback.Over());
    EXPECT_EQ(playback.Status(), "the end at tick 90 of 90: distance " +
                                     std::string(MainForm::Labels[MainForm::lblPosition].Caption) +
                                     ", score " + MainForm::Labels[MainForm::lblScore].Caption);
    EXPECT_NE(MainForm::Labels[MainForm::lblPosition].Caption, "");
    // Space at the end plays it again from the start.
    EXPECT_EQ(playback.Press(32), Playback::Control::Seeking);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 0);
    EXPECT_TRUE(playback.Playing());
}

// A seek beyond the ticks run so far goes a slice at a time; another seek
// or Esc cuts it short where it got, and the game is the straight run's there.
TEST_F(Watching, ALongSeekRunsInSlicesAndStops) {
    std::vector<KeyEvent> events{{1, KeyEvent::Down, 32, 0}, {2, KeyEvent::Up, 32, 0}};
    const KeyScript record = Record(events, 300);
    HekiraStart(3);
    Playback straight(record);
    std::vector<std::vector<uint8_t>> after{State()};
    for (int tick = 1; tick <= 300; ++tick) {
        straight.Next();
        after.push_back(State());
    }
    HekiraStart(3);
    Playback playback(record);
    playback.Seek(200);
    EXPECT_TRUE(playback.Seeking());
    EXPECT_FALSE(playback.Playing());
    // A slice of no time still runs one tick, so that every seek gets on.
    for (int64_t tick = 1; tick <= 5; ++tick) {
        EXPECT_FALSE(playback.Continue(std::chrono::microseconds(0)));
        EXPECT_EQ(playback.Ticks(), tick);
    }
    EXPECT_EQ(playback.Status(), "seeking tick 200 of 300, at 5");
    playback.Seek(10);  // another seek takes its place
    EXPECT_EQ(playback.SeekTarget(), 10);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 10);
    EXPECT_EQ(State(), after[10]);
    playback.Seek(250);
    playback.Continue(std::chrono::microseconds(0));
    playback.Continue(std::chrono::microseconds(0));
    EXPECT_EQ(playback.Press(27),
              Playback::Control::Seeking);  // Esc stops the seek, not the playback
    EXPECT_FALSE(playback.Seeking());
    EXPECT_EQ(playback.Ticks(), 12);
    EXPECT_EQ(State(), after[12]);
    EXPECT_EQ(playback.Press(27), Playback::Control::Quit);
    // Seeks out of the run land at its ends.
    playback.Seek(-5);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 0);
    playback.Seek(1000);
    Settle(playback);
    EXPECT_EQ(playback.Ticks(), 300);
    EXPECT_EQ(State(), after[300]);
}

// Past its bound, every other snapshot goes: the bytes stay under it, and
// going back anywhere still lands on the straight run's state.
TEST_F(Watching, TheSnapshotsStayWithinTheirBound) {
    std::vector<KeyEvent> events;
    for (int64_t tick = 1; tick < 3000; tick += 100) {
        events.push_back({tick, KeyEvent::Down, 32, 0});
        events.push_back({tick + 2, KeyEvent::Up, 32, 0});
    }
    const KeyScript record = Record(events, 3000);
    HekiraStart(3);
    Playback straight(record);
    std::vector<std::vector<uint8_t>> after{State()};
    while (straight.Playing()) {
        straight.Next();
        after.push_back(State());
    }
    size_t largest = 0;
    for (const auto& state : after) {
        largest = std::max(largest, state.size());
    }
    const size_t bound = 32 * largest;
    HekiraStart(3);
    Playback playback(record, bound);
    size_t most = 0;
    while (playback.Playing()) {
        playback.Next();
        most = std::max(most, playback.KeptBytes());
    }
    EXPECT_LE(most, bound);
    EXPECT_GE(playback.KeptCount(), 3u);
    {
        // Unbounded but for the game's own bound, the same run keeps more:
        // the bound above did thin them.
        HekiraStart(3);
        Playback roomy(record);
        while (roomy.Playing()) {
            roomy.Next();
        }
        EXPECT_GT(roomy.KeptCount(), playback.KeptCount() + 5);
        // The game back to the bounded playback's start: a restore.
        playback.Seek(0);
        Settle(playback);
    }
    for (const int64_t tick : {2999, 1500, 777, 64, 1, 0, 2345}) {
        playback.Seek(tick);
        Settle(playback);
        ASSERT_EQ(playback.Ticks(), tick);
        EXPECT_EQ(State(), after[static_cast<size_t>(tick)]) << "at tick " << tick;
    }
    EXPECT_LE(playback.KeptBytes(), bound);
    // Where the snapshots along the run lie far apart, those of the ticks
    // run last keep a step back from where a seek landed short.
    for (const int64_t tick : {2500, 1234}) {
        playback.Seek(tick);
        Settle(playback);
        for (int64_t back = tick - 1; back > tick - 6; --back) {
            playback.Press(37);
            int slices = 0;
            while (!playback.Continue(std::chrono::microseconds(0))) {
                ++slices;  // one tick each
            }
            EXPECT_LE(slices, 64) << "a step back to tick " << back;
            ASSERT_EQ(playback.Ticks(), back);
            EXPECT_EQ(State(), after[static_cast<size_t>(back)]) << "at tick " << back;
        }
    }
    EXPECT_LE(playback.KeptBytes(), bound);
}

// Every scenario's record, those that end with a close among them: at its
// end, one tick back and on again plays out exactly as the straight play
// did, and so does a seek from the start to the end.
TEST_F(Watching, BackAndOnAtTheEndOfEveryScenario) {
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HEKIRA_SCENARIOS)) {
        if (entry.path().extension() != ".keys") {
            continue;
        }
        ++records;
        SCOPED_TRACE(entry.path().filename().string());
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        KeyScript record;
        std::string error;
        ASSERT_TRUE(ParseRecord(text.str(), record, error)) << error;
        ASSERT_TRUE(record.Seed);
        const uint32_t seed = *record.Seed;

        Common::ResetRun();
        HekiraStart(seed);
        Playback straight(record);
        std::vector<std::vector<uint8_t>> after{State()};
        while (straight.Playing()) {
            straight.Next();
            if (straight.Ticks() == static_cast<int64_t>(after.size())) {
                after.push_back(State());
            }
        }
        ASSERT_TRUE(straight.Over());
        const std::vector<uint8_t> end = State();
        const int64_t ticks = straight.Ticks();
        EXPECT_EQ(straight.Length(), ticks);
        if (ticks == 0) {
            continue;
        }

        Common::ResetRun();
        HekiraStart(seed);
        Playback watched(record);
        while (watched.Playing()) {
            watched.Next();
        }
        watched.Press(37);
        Settle(watched);
        ASSERT_EQ(watched.Ticks(), ticks - 1);
        EXPECT_FALSE(watched.Over());
        EXPECT_EQ(State(), after[static_cast<size_t>(ticks - 1)]);
        watched.Press(39);
        EXPECT_EQ(watched.Ticks(), ticks);
        EXPECT_EQ(State(), after[static_cast<size_t>(ticks)]);
        if (!watched.Over()) {
            watched.Press(32);  // playing on hands over the close, as the straight play did
            while (watched.Playing()) {
                watched.Next();
            }
        }
        EXPECT_TRUE(watched.Over());
        EXPECT_EQ(watched.Ticks(), ticks);
        EXPECT_EQ(State(), end) << "the end after one tick back and on";
        // Home, from the end, to the tick before the first key.
        watched.Press(36);
        Settle(watched);
        EXPECT_EQ(watched.Ticks(), watched.FirstKey());
        EXPECT_EQ(State(), after[static_cast<size_t>(watched.FirstKey())]);
        EXPECT_EQ(watched.Status().substr(0, 5), "tick ");

        Common::ResetRun();
        HekiraStart(seed);
        Playback sought(record);
        sought.Press(35);
        Settle(sought);
        EXPECT_TRUE(sought.Over());
        EXPECT_EQ(sought.Ticks(), ticks);
        EXPECT_EQ(State(), end) << "the end after a seek to it";
    }
    EXPECT_GT(records, 10);
}

}  // namespace
