// Run links: record -> link -> record is the identity, a played run fits a
// short link, and every broken link says what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "PlayedRun.h"
#include "host/RunLink.h"

namespace {

namespace fs = std::filesystem;

// The events as the game sees them: line numbers aside.
std::string Events(const KeyScript& script) {
    // A flat text of "tick:kind:key" items, so that a failed comparison prints both event lists in
    // full.
    std::string out;
    for (const KeyEvent& e : script.Events) {
        out += std::to_string(e.Tick) + ":" + std::to_string(e.What) + ":" +
               std::to_string(e.KeyCode) + " ";
    }
    return out;
}

// Takes a script to a link and back, then takes what came back through the record text too, so a
// loss in either form shows against the same original. The ASSERTs leave only this helper: the
// caller's loop goes on to its next script.
void ExpectRoundTrip(const KeyScript& script, const std::string& name) {
    std::string link, error;
    ASSERT_EQ(MakeRunLink(script, DefaultSite, link), std::nullopt) << name;
    KeyScript back;
    ASSERT_TRUE(ParseRunLink(link, back, error)) << name << ": " << error;
    EXPECT_EQ(back.Seed, script.Seed) << name;
    EXPECT_EQ(back.End, script.End) << name;
    EXPECT_EQ(Events(back), Events(script)) << name << ": " << link;
    // And through the text the game writes.
    KeyScript text;
    ASSERT_TRUE(ParseRecord(KeyScriptText(back), text, error)) << name << ": " << error;
    EXPECT_EQ(Events(text), Events(script)) << name;
    EXPECT_EQ(text.End, script.End) << name;
}

TEST(RunLink, RecordToLinkToRecordIsTheIdentity) {
    for (const auto& entry : fs::directory_iterator(HEKIRA_SCENARIOS)) {
        if (entry.path().extension() != ".keys") {
            continue;
        }
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        KeyScript script;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(text.str(), script, error)) << error;
        ExpectRoundTrip(script, entry.path().filename().string());
    }
    // Any key, any order, repeats at any rhythm, closes, an end.
    for (uint32_t seed : {1u, 2u, 3u, 4294967295u}) {
        // The standard fixes the sequence of mt19937, so a failing seed gives the same script
        // again on any platform.
        std::mt19937 random(seed);
        KeyScript script;
        script.Seed = seed;
        int64_t tick = 1;
        for (int i = 0; i < 5000; ++i) {
            // About two times in three the tick stays, so many events share one; otherwise it
            // moves on by 0 to 39. It never goes back, which keeps the events in order.
            tick += random() % 3 == 0 ? random() % 40 : 0;
            const auto what = static_cast<KeyEvent::Kind>(random() % 17 == 0 ? 2 : random() % 2);
            // Half of the events take key 38, so that one key repeats often; the others spread
            // over 0 to 255. A close carries key 0 whatever was drawn here.
            const int16_t key = random() % 2 ? 38 : static_cast<int16_t>(random() % 256);
            script.Events.push_back({tick, what, what == KeyEvent::Close ? int16_t{0} : key, 0});
        }
        // Odd seeds get an end, the even one none. The remainder sets its distance from the last
        // event: 1 for seed 1, 3 for seed 3, and 0 for 4294967295, where the run ends on the very
        // tick of its last event.
        if (seed % 2) {
            script.End = tick + seed % 5;
        }
        ExpectRoundTrip(script, "random " + std::to_string(seed));
    }
    for (uint32_t seed : {5u, 6u, 7u}) {
        ExpectRoundTrip(PlayedRun(seed, 180), "played " + std::to_string(seed));
    }
}

TEST(RunLink, AThreeMinutePlayedRunFitsInTwoThousandCharacters) {
    for (uint32_t seed : {5u, 6u, 7u}) {
        // The same seeds and length as in the round trip above, so the links measured here are
        // ones known to read back.
        const KeyScript run = PlayedRun(seed, 180);
        std::string link;
        ASSERT_EQ(MakeRunLink(run, DefaultSite, link), std::nullopt);
        EXPECT_LE(link.size(), 2000u) << run.Events.size() << " events, seed " << seed;
    }
}

TEST(RunLink, BrokenLinksAndRecordsSayWhatIsWrong) {
    const struct {
        std::string Text, Message;
    } cases[] = {
        {"http://127.0.0.1:8080/", "the run link: no '#run=' in it"},
        {"#run=", "the run link: malformed: it is empty"},
        {"#run=A*", "the run link: malformed: '*' at character 2 of the run is not a base64url"},
        {"#run=AQcAA", "the run link: malformed: the run's last character holds no byte"},
        {"#run=Ag", "the run link: of version 2; this game reads version 1"},
        {"#run=AQ", "the run link: malformed: it ends before its seed and end"},
        {"#run=AYCAgIAQAA", "the run link: its seed 4294967296 is out of range (0 to 4294967295)"},
        {"#run=AQcAGSaAgICAgAEAAA", "the run link: it holds more events than the 16 MB"},
        {"#run=AQcAGg", "the run link: malformed: an event of unknown kind 10"},
        {"#run=AQcAkQ", "the run link: malformed: it ends in the middle of an event"},
        {"#run=AQcAAA", "the run link: malformed: an event before tick 1"},
        {"#run=AQcAFg", "the run link: malformed: a key code cut short or past 255"},
        {"#run=AQcAGSYC", "the run link: malformed: a run of key-downs cut short"},
        {"#run=AQcCMA", "the run link: malformed: its end, tick 1, comes before its last event"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a message left by the case before cannot pass for this
        // one's.
        KeyScript script;
        std::string error;
        EXPECT_FALSE(ParseRunLink(c.Text, script, error)) << c.Text;
        // Only the start is compared: the table's messages may stop short of the full text, and
        // the rest can change without breaking it.
        EXPECT_EQ(error.substr(0, c.Message.size()), c.Message) << c.Text;
    }
    // Beyond the cap before a byte is decoded.
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseRunLink("#run=" + std::string(KeyScriptLimit, 'A'), script, error));
    EXPECT_EQ(error, "the run link: longer than 16 MB: not a run");
    // What makes no link.
    std::string link;
    // A returned text is the reason for refusal, and nullopt means that the link was made. An
    // empty KeyScript has no seed.
    EXPECT_EQ(MakeRunLink(KeyScript{}, DefaultSite, link),
              "the record names no seed (its first line '# replay: --seed N')");
    // With a seed set, its absence no longer explains a refusal, and the sites are what is tested:
    // a wrong scheme, a fragment of the site's own, a space, and a script in place of an address.
    script.Seed = 1;
    for (const char* site : {"ftp://x/", "http://x/#a", "http://x/ y", "javascript:alert(1)"}) {
        EXPECT_NE(MakeRunLink(script, site, link), std::nullopt) << site;
    }
}

}  // namespace
