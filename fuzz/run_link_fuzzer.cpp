// Any bytes as a run link's text, as a payload of the first version, as the
// body of a whole link of the current one, and as a key script: each is
// refused, or read into a record that holds and that goes round unchanged:
// record to link to record, record to text to record, and the link made
// again from what it read is the same link.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/KeyScript.h"
#include "host/RunBound.h"
#include "host/RunLink.h"
#include "tests/LinkBytes.h"

namespace {

void Expect(bool holds, const char* what, const std::string& detail) {
    if (!holds) {
        std::fprintf(stderr, "run link fuzzer: %s: %s\n", what, detail.c_str());
        std::abort();
    }
}

// `body` sealed as a whole link of version 4: its length and CRC-32 (bit by
// bit, as the standard has it), so that the reader's decoding is what is
// fuzzed, not its check.
std::string Sealed(std::string_view body) {
    return SealedLink(4, std::vector<uint8_t>(body.begin(), body.end()));
}

bool SameRun(const KeyScript& a, const KeyScript& b) {
    if (a.Seed != b.Seed || a.End != b.End || a.Events.size() != b.Events.size()) {
        return false;
    }
    for (size_t i = 0; i < a.Events.size(); ++i) {
        const KeyEvent &x = a.Events[i], &y = b.Events[i];
        if (x.Tick != y.Tick || x.What != y.What ||
            (x.What != KeyEvent::Close && x.KeyCode != y.KeyCode)) {
            return false;
        }
    }
    return true;
}

void ExpectShortRefusal(const std::string& error, const char* subject) {
    Expect(error.starts_with(subject), "a refusal without its subject", error);
    Expect(error.size() < 200, "a long refusal", std::to_string(error.size()) + " bytes");
    for (unsigned char c : error) {
        Expect(c >= 0x20 && c < 0x7F, "a refusal holds an unprintable byte", error);
    }
}

// A record that a reader accepted: within the bound, in order, and the same
// after every round trip.
void ExpectRoundTrips(const KeyScript& record, const char* from) {
    int64_t tick = 1;
    for (const KeyEvent& e : record.Events) {
        Expect(e.Tick >= tick && e.Tick <= MostRunTicks + 1,
               "an event's tick out of order or bound",
               std::string(from) + ": " + std::to_string(e.Tick));
        Expect(e.What == KeyEvent::Close || (e.KeyCode >= 0 && e.KeyCode <= 255),
               "a key code outside 0-255", from);
        tick = e.Tick;
    }
    Expect(!record.End || (*record.End >= 0 && *record.End <= MostRunTicks &&
                           (record.Events.empty() || *record.End >= tick - 1)),
           "an end out of bound or before the last event", from);

    // Record to text to record.
    const std::string text = KeyScriptText(record);
    Expect(text.size() <= KeyScriptLimit, "a record whose text is past a key script's cap", from);
    KeyScript fromText;
    std::string error;
    Expect(ParseKeyScript(text, fromText, error), "a record's text that does not read",
           std::string(from) + ": " + error);
    Expect(SameRun(record, fromText), "a record's text that reads as another run", from);

    // Record to link to record, and the link made again is the same.
    if (!record.Seed) {
        return;  // a record without a seed makes no link, as it names no course
    }
    std::string link;
    if (auto problem = MakeRunLink(record, DefaultSite, link)) {
        Expect(problem->find("a browser opens") != std::string::npos,
               "an accepted record that makes no link", std::string(from) + ": " + *problem);
        return;
    }
    KeyScript fromLink;
    Expect(ParseRunLink(link, fromLink, error), "a made link that does not read",
           std::string(from) + ": " + error);
    Expect(SameRun(record, fromLink), "a made link that reads as another run", from);
    std::string again;
    Expect(!MakeRunLink(fromLink, DefaultSite, again) && again == link,
           "a link made again from what it read differs", from);
}

void CheckLink(const std::string& link, const char* from) {
    KeyScript record;
    std::string error;
    if (!ParseRunLink(link, record, error)) {
        ExpectShortRefusal(error, "the run link: ");
        return;
    }
    ExpectRoundTrips(record, from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLink("#run=" + std::string(bytes), "a link's text");
    std::vector<uint8_t> first = {1};
    first.insert(first.end(), data, data + size);
    CheckLink("#run=" + Base64Url(first), "a payload of the first version");
    CheckLink(Sealed(bytes), "a whole link's body");

    KeyScript record;
    std::string error;
    if (!ParseKeyScript(bytes, record, error)) {
        ExpectShortRefusal(error, "line ");
        return 0;
    }
    if (!record.Seed) {
        record.Seed = 0;
    }
    ExpectRoundTrips(record, "a key script");
    return 0;
}
