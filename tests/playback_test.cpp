// Watching a record: its events reach the game tick by tick, and the
// viewer's keys pause, step and change the speed.
#include "host/Playback.h"

#include <chrono>

#include "Fresh.h"
#include "shell/GameCore.h"

namespace {

using Watching = FreshRun;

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
        EXPECT_EQ(watched.Press(37), Playback::Control::Stepped);
        ASSERT_EQ(watched.Ticks(), tick);
        ASSERT_EQ(State(), after[static_cast<size_t>(tick)]) << "back at tick " << tick;
    }
    EXPECT_TRUE(watched.Paused());
    watched.Press(39);
    EXPECT_EQ(State(), after[231]);
    // All the way back, and no further.
    for (int i = 0; i < 240; ++i) {
        watched.Press(37);
    }
    EXPECT_EQ(watched.Ticks(), 0);
    EXPECT_EQ(State(), after[0]);
}

}  // namespace
