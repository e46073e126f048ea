// Run links: record -> link -> record is the identity, a played run fits a
// short link, every broken link says what is wrong with it, a link cut or
// changed anywhere is refused, and no tick, however large, wraps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "LinkBytes.h"
#include "PlayedRun.h"
#include "host/RunBound.h"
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

// Links made here byte by byte, as the format in RunLink.h describes them,
// so that a link no writer of the game would make can be read.
struct Bytes {
    std::vector<uint8_t> B;
    Bytes& V(uint64_t value) {
        PutVarint(B, value);
        return *this;
    }
};

// A link of the first version: the body as it is.
std::string V1(const Bytes& body) {
    Bytes all;
    all.V(1);
    all.B.insert(all.B.end(), body.B.begin(), body.B.end());
    return "#run=" + Base64Url(all.B);
}

std::string Sealed(uint64_t version, const Bytes& body) {
    return SealedLink(version, body.B);
}

std::string ReadError(const std::string& link) {
    KeyScript script;
    std::string error;
    return ParseRunLink(link, script, error) ? "read" : error;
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
        {"#run=", "the run link: this link is incomplete or damaged"},
        {"#run=AQ*", "the run link: malformed: '*' at character 3 of the run is not a base64url"},
        {"#run=AQcAA", "the run link: malformed: the run's last character holds no byte"},
        {"#run=garbage", "the run link: what follows '#run=' is not a run of this game"},
        {"#run=Ag", "the run link: what follows '#run=' is not a run of this game"},
        {"#run=A*", "the run link: what follows '#run=' is not a run of this game"},
        {"#run=B*", "the run link: this link is incomplete or damaged"},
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
        const std::string error = ReadError(c.Text);
        EXPECT_EQ(error.substr(0, c.Message.size()), c.Message) << c.Text;
    }
    // Whole links that no writer of this version makes, each as its body:
    // seed, end + 1, count, tokens.
    const struct {
        uint64_t Version;
        Bytes Body;
        std::string Message;
    } sealed[] = {
        {6, Bytes().V(7).V(0).V(0), "the run link: of version 6; this game reads versions 1 and 4"},
        {4, Bytes().V(7).V(0).V(2).V(16 + 2),
         "the run link: malformed: it holds another number of events"},
        {4, Bytes().V(7).V(0).V(0).V(16 + 2),
         "the run link: malformed: it holds another number of events"},
        {4, Bytes().V(7).V(0).V(uint64_t{1} << 40),
         "the run link: it holds more events than the 16 MB"},
        {4, Bytes().V(7).V(0), "the run link: malformed: it ends before its count of events"},
        {4, Bytes().V(1ull << 32).V(0).V(0), "the run link: its seed 4294967296 is out of range"},
        {4, Bytes().V(7).V(0).V(1).V(16 + 10),
         "the run link: malformed: an event of unknown kind 10"},
        {4, Bytes().V(7).V(3).V(1).V(4 * 16),
         "the run link: malformed: its end, tick 2, comes before"},
    };
    for (const auto& c : sealed) {
        const std::string link = Sealed(c.Version, c.Body);
        const std::string error = ReadError(link);
        EXPECT_EQ(error.substr(0, c.Message.size()), c.Message) << link;
    }
    // The same body sealed as version 4 reads.
    EXPECT_EQ(ReadError(Sealed(4, Bytes().V(7).V(4).V(1).V(3 * 16 + 2))), "read");
    // Beyond the cap before a byte is decoded.
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseRunLink("#run=" + std::string(KeyScriptLimit, 'A'), script, error));
    EXPECT_EQ(error, "the run link: longer than 16 MB: not a run");
    // What makes no link.
    std::string link;
    EXPECT_EQ(MakeRunLink(KeyScript{}, DefaultSite, link),
              "the record names no seed (its first line '# replay: --seed N')");
    script.Seed = 1;
    for (const char* site : {"ftp://x/", "http://x/#a", "http://x/ y", "javascript:alert(1)"}) {
        EXPECT_NE(MakeRunLink(script, site, link), std::nullopt) << site;
    }
}

// Whatever a chat or a mail does to a link, cutting it anywhere or changing
// any one character to anything, the run it held is not played as another.
TEST(RunLink, ALinkCutOrChangedAnywhereIsRefused) {
    std::string link;
    ASSERT_EQ(MakeRunLink(PlayedRun(5, 20), DefaultSite, link), std::nullopt);
    const size_t start = link.find("#run=") + 5;
    const std::string damaged = "the run link: " + std::string(LinkDamaged);
    for (size_t length = start; length < link.size(); ++length) {
        EXPECT_EQ(ReadError(link.substr(0, length)), damaged) << "cut to " << length;
    }
    const std::string others =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_*%.=~!";
    for (size_t at = start; at < link.size(); ++at) {
        for (char c : others) {
            if (c == link[at]) {
                continue;
            }
            std::string changed = link;
            changed[at] = c;
            EXPECT_EQ(ReadError(changed), damaged) << "character " << at << " made " << c;
        }
    }
    // Cut at a parameter that follows it, the run is whole.
    EXPECT_EQ(ReadError(link + "&x=1"), "read");
}

// Links made before runs were checked still read as the runs they hold.
TEST(RunLink, FirstVersionLinksStillRead) {
    const std::string record =
        "# replay: --seed 9\n1 down space\n3 up space\n10 down up\n19 down up\n19 down up\n"
        "20 down up\n20 down up\n21 down up\n21 down up\n22 down up\n40 up up\n41 down 37\n"
        "42 up 37\n50 close\n49 end\n";
    KeyScript expected, linked;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(record, expected, error)) << error;
    ASSERT_TRUE(
        ParseRunLink("http://127.0.0.1:8080/#run=AQkyEiNwmQEmB-cMlhOhAhYlFyWIAQ", linked, error))
        << error;
    EXPECT_EQ(Events(linked), Events(expected));
    EXPECT_EQ(linked.Seed, expected.Seed);
    EXPECT_EQ(linked.End, expected.End);
    // And made anew, it is a link of the checked version.
    std::string link;
    ASSERT_EQ(MakeRunLink(linked, DefaultSite, link), std::nullopt);
    EXPECT_TRUE(link.starts_with(std::string(DefaultSite) + "#run=B")) << link;
}

// One bound for every reader and the writer; at it a run reads and links,
// past it (at ticks where sums and products used to wrap) none does, and
// each says so.
TEST(RunLink, NoTickWrapsAndEveryReaderHoldsTheOneBound) {
    const std::string tooLong = RunTooLong();
    const int64_t edges[] = {MostRunTicks + 2, int64_t{1} << 31, int64_t{1} << 53,
                             int64_t{1} << 60, INT64_MAX - 1,    INT64_MAX};
    for (const int64_t tick : edges) {
        const std::string at = "tick " + std::to_string(tick);
        // The writer: an event there, a run's end there, a steady rhythm
        // that ends there (the rhythm finder's products), after a close.
        KeyScript event, end, rhythm;
        event.Seed = end.Seed = rhythm.Seed = 1;
        event.Events = {{1, KeyEvent::Down, 38, 0}, {tick, KeyEvent::Up, 38, 0}};
        end.End = tick;
        for (int64_t t = 1; t <= 5; ++t) {
            rhythm.Events.push_back({t, KeyEvent::Down, 38, 0});
        }
        rhythm.Events.push_back({tick, KeyEvent::Down, 38, 0});
        for (const KeyScript* script : {&event, &end, &rhythm}) {
            std::string link = "untouched";
            const auto problem = MakeRunLink(*script, DefaultSite, link);
            ASSERT_NE(problem, std::nullopt) << at;
            EXPECT_NE(problem->find(tooLong), std::string::npos) << at << ": " << *problem;
            EXPECT_EQ(link, "untouched") << at;
        }
        // The key script reader.
        for (const std::string& text :
             {"1 down up\n" + std::to_string(tick) + " up up\n", std::to_string(tick) + " end\n"}) {
            KeyScript script;
            std::string error;
            EXPECT_FALSE(ParseKeyScript(text, script, error)) << text;
            EXPECT_NE(error.find(tooLong), std::string::npos) << text << ": " << error;
        }
        // The link reader, both versions: an event's delta, a second
        // event's, a run's end; as a token, delta * 16 + kind must not wrap.
        const auto delta = static_cast<uint64_t>(tick);
        const auto token = [](uint64_t d) {
            return d <= (UINT64_MAX >> 4) ? d * 16 + 2 : UINT64_MAX;
        };
        const std::string links[] = {
            Sealed(4, Bytes().V(1).V(0).V(1).V(token(delta))),
            Sealed(4, Bytes().V(1).V(0).V(2).V(token(1)).V(token(delta - 1))),
            Sealed(4, Bytes().V(1).V(delta + 1).V(0)),
            V1(Bytes().V(1).V(0).V(token(delta))),
            V1(Bytes().V(1).V(0).V(token(1)).V(token(delta - 1))),
            V1(Bytes().V(1).V(delta + 1)),
        };
        for (const std::string& link : links) {
            const std::string error = ReadError(link);
            EXPECT_NE(error.find(tooLong), std::string::npos) << at << " " << link << ": " << error;
        }
    }
    // A run of key-downs from the last tick on, each step nearly 4 ticks.
    const uint64_t last = MostRunTicks;
    EXPECT_NE(ReadError(Sealed(4, Bytes().V(1).V(0).V(3).V(last * 16 + 9).V(38).V(3).V(16383).V(0)))
                  .find(tooLong),
              std::string::npos);
    EXPECT_EQ(
        ReadError(Sealed(4, Bytes().V(1).V(0).V(1).V(last * 16 + 9).V(38).V(1).V(16383).V(0))),
        "read");
    // Right at the bound: the longest run, its close one tick after.
    KeyScript longest;
    longest.Seed = 1;
    longest.End = MostRunTicks;
    longest.Events = {{1, KeyEvent::Down, 38, 0}, {MostRunTicks + 1, KeyEvent::Close, 0, 0}};
    ExpectRoundTrip(longest, "the longest run");
    KeyScript text;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(KeyScriptText(longest), text, error)) << error;
}

// A record too large for a link that a browser opens is refused, saying
// so, where the page can offer the record instead.
TEST(RunLink, NoLinkLongerThanABrowserOpens) {
    std::mt19937 random(3);
    KeyScript script;
    script.Seed = 3;
    int64_t tick = 1;
    // Keys with two-byte codes and two-byte deltas: four bytes an event.
    for (int i = 0; i < 600000; ++i) {
        tick += 8 + random() % 8;
        script.Events.push_back({tick, i % 2 ? KeyEvent::Up : KeyEvent::Down,
                                 static_cast<int16_t>(128 + random() % 128), 0});
    }
    std::string link;
    const auto problem = MakeRunLink(script, DefaultSite, link);
    ASSERT_NE(problem, std::nullopt);
    EXPECT_NE(problem->find("a browser opens: share the record itself"), std::string::npos)
        << *problem;
    EXPECT_TRUE(link.empty());
    script.Events.resize(200000);
    EXPECT_EQ(MakeRunLink(script, DefaultSite, link), std::nullopt);
    EXPECT_LE(link.size(), MostLinkLength);
}

// The 16 MB cap holds for a record's text as the game writes it, whatever it
// was read from: a link's events exactly fill it, or it is refused, and a
// file within the cap whose text is not ("032" is written "space") too.
TEST(RunLink, TheCapHoldsForTheTextTheGameWrites) {
    // "# replay: --seed 7\n" and 1864133 lines "1 down 0\n": 16 MB exactly.
    const uint64_t most = (KeyScriptLimit - 19) / 9;
    for (const uint64_t downs : {most, most + 1}) {
        const std::string link =
            Sealed(4, Bytes().V(7).V(0).V(downs).V(16 + 9).V(0).V(downs).V(0).V(0));
        KeyScript read;
        std::string error;
        if (downs == most) {
            ASSERT_TRUE(ParseRunLink(link, read, error)) << error;
            const std::string text = KeyScriptText(read);
            EXPECT_EQ(text.size(), KeyScriptLimit);
            KeyScript again;
            EXPECT_TRUE(ParseKeyScript(text, again, error)) << error;
            EXPECT_EQ(again.Events.size(), most);
        } else {
            EXPECT_FALSE(ParseRunLink(link, read, error));
            EXPECT_EQ(error,
                      "the run link: it holds more events than the 16 MB a key script may "
                      "have: not a run");
        }
    }
    std::string file;
    while (file.size() < KeyScriptLimit - 11) {
        file += "1 down 032\n";
    }
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(file, script, error));
    EXPECT_TRUE(error.ends_with(": the record, as the game writes it, is larger than 16 MB"))
        << error;
}

}  // namespace
