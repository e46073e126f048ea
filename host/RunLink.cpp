#include "host/RunLink.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/RunBound.h"
#include "host/Words.h"

namespace {

// Links of the first version carry nothing to check them by; they are read
// as they always were.
constexpr uint64_t FirstVersion = 1;
constexpr uint64_t Version = 4;
constexpr std::string_view Mark = "#run=";
constexpr std::string_view Blanks = " \t\r\n\v\f";

// The kinds of event tokens (see RunLink.h).
enum Kind : uint64_t {
    // For key number k of CommonKeys the kind is 2k for down and 2k + 1 for up, so Space, at index
    // 1, takes 2 and 3. Kinds 10 to 15 are unused and refused on reading.
    DownUp = 0,  // 0 to 5: down and up of the three keys the game reads
    DownOther = 6,
    UpOther = 7,
    CloseKind = 8,
    RepeatRun = 9,
    KindCount = 16,
};
// The order is part of the link format: swapping two codes would change the keys that existing
// links replay.
constexpr int16_t CommonKeys[3] = {38, 32, 27};

// A run's rhythm in 1/4096 of a tick; steps up to 4 ticks.
constexpr uint64_t Fraction = 4096;
constexpr uint64_t MaxStep = 4 * Fraction;
// A run is worth its header from this many downs on.
constexpr size_t ShortestRun = 6;
// An event may come one tick after the run's last: the close.
constexpr int64_t LastTick = MostRunTicks + 1;
// What the bound leaves of the arithmetic below: a token (delta * KindCount
// + kind), a rhythm's d * Fraction and i * Step (i below the events that a
// key script may hold) all stay far inside 63 bits.
static_assert(LastTick < (int64_t{1} << 40) && KeyScriptLimit < (size_t{1} << 30));
// The least text an event takes in a key script, "1 up 0\n": what holds a
// link's count of events to the key scripts' limit.
constexpr size_t LeastEventText = 7;

// A character's index is its six-bit value. The array also ends in a NUL, so searches stop at
// Alphabet + 64 rather than at the array's end.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string_view Trim(std::string_view text) {
    const size_t start = text.find_first_not_of(Blanks);
    // Text of blanks alone must leave here, since substr throws when it starts at npos.
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(Blanks) + 1 - start);
}

int SextetOf(char c) {
    const char* at = std::find(Alphabet, Alphabet + 64, c);
    return at == Alphabet + 64 ? -1 : static_cast<int>(at - Alphabet);
}

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02. The do loop makes zero take one byte instead of none.
void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    do {
        const auto byte = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        out.push_back(static_cast<uint8_t>(byte | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
}

// CRC-32 (the polynomial of zip and PNG): it finds every change of up to 32
// bits in a row, so every character of a link changed, whatever it becomes.
uint32_t Crc32(const uint8_t* bytes, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string Base64Url(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < n ? bytes[i + k] : 0);
        }
        for (size_t k = 0; k < n + 1; ++k) {
            out += Alphabet[group >> (18 - 6 * k) & 63];
        }
    }
    return out;
}

// `strict`: the last character's bits beyond the last byte must be zero, as
// the writer leaves them, so that no two texts read as one payload.
std::optional<std::string> FromBase64Url(std::string_view text, std::vector<uint8_t>& bytes,
                                         bool strict) {
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int sextet = SextetOf(text[i]);
        if (sextet < 0) {
            return Quoted(text.substr(i, 1)) + " at character " + std::to_string(i + 1) +
                   " of the run is not a base64url character";
        }
        group = (group << 6 | static_cast<uint32_t>(sextet)) & 0xFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    if (bits >= 6) {
        return std::string("the run's last character holds no byte");
    }
    if (strict && (group & ((1u << bits) - 1)) != 0) {
        return std::string("the run's last character holds bits of no byte");
    }
    return std::nullopt;
}

// The steady rhythm of the downs events[from..], as long as one holds: the
// step q and phase p of the longest run (see RunLink.h), and its length.
struct Rhythm {
    size_t Count = 0;
    uint64_t Step = 0, Phase = 0;
};

// The events' ticks are within the bound (Unlinkable), which keeps every
// product here small.
Rhythm FindRhythm(const std::vector<KeyEvent>& events, size_t from) {
    const KeyEvent& first = events[from];
    const auto same = [&](size_t i) {
        return from + i < events.size() && events[from + i].What == KeyEvent::Down &&
               events[from + i].KeyCode == first.KeyCode;
    };
    size_t downs = 1;
    while (downs < ShortestRun && same(downs)) {
        ++downs;
    }
    if (downs < ShortestRun) {
        return {1, 0, 0};  // too few downs in a row for a run
    }
    // For each step still possible, the phases that fit every down so far;
    // the second down already bounds the step to two ticks' width.
    struct Fit {
        uint64_t Step, Low, High;
    };
    const auto second = static_cast<uint64_t>(events[from + 1].Tick - first.Tick);
    if (second >= MaxStep / Fraction) {
        return {1, 0, 0};  // slower than any rhythm a run holds
    }
    std::vector<Fit> fits;
    for (uint64_t q = second * Fraction > Fraction ? second * Fraction - Fraction + 1 : 0;
         q < std::min(MaxStep, second * Fraction + Fraction); ++q) {
        fits.push_back({q, 0, Fraction - 1});
    }
    constexpr auto F = static_cast<int64_t>(Fraction);
    Rhythm found{1, 0, 0};
    for (size_t i = 1; from + i < events.size() && !fits.empty(); ++i) {
        if (!same(i)) {
            break;
        }
        const KeyEvent& e = events[from + i];
        // floor((p + i q) / F) = d, that is d F - i q <= p <= d F + F - 1 - i q
        const int64_t d = e.Tick - first.Tick;
        std::vector<Fit> kept;
        for (const Fit& f : fits) {
            const auto iq = static_cast<int64_t>(i * f.Step);
            const int64_t low = std::max(static_cast<int64_t>(f.Low), d * F - iq);
            const int64_t high = std::min(static_cast<int64_t>(f.High), d * F + F - 1 - iq);
            if (low <= high) {
                kept.push_back({f.Step, static_cast<uint64_t>(low), static_cast<uint64_t>(high)});
            }
        }
        if (kept.empty()) {
            break;
        }
        fits = std::move(kept);
        found = {i + 1, fits.front().Step, fits.front().Low};
    }
    return found;
}

uint64_t KindOf(const KeyEvent& event) {
    if (event.What == KeyEvent::Close) {
        return CloseKind;
    }
    const uint64_t up = event.What == KeyEvent::Up ? 1 : 0;
    for (uint64_t k = 0; k < 3; ++k) {
        if (event.KeyCode == CommonKeys[k]) {
            return DownUp + 2 * k + up;
        }
    }
    return up ? UpOther : DownOther;
}

std::string TooManyEvents() {
    return "it holds more events than the " + std::to_string(KeyScriptLimit >> 20) +
           " MB a key script may have: not a run";
}

// What keeps a record from being a link that reads back as itself: the
// same bounds as the readers', so that every link written is read.
std::optional<std::string> Unlinkable(const KeyScript& script) {
    int64_t last = 1;
    size_t size = FrameTextSize(script);
    for (const KeyEvent& e : script.Events) {
        if (e.Tick < last) {
            return "its event of tick " + std::to_string(e.Tick) +
                   (e.Tick < 1 ? " comes before tick 1" : " comes after one of a later tick");
        }
        if (e.Tick > LastTick) {
            return RunTooLong() + " (an event of tick " + std::to_string(e.Tick) + ")";
        }
        if (e.What != KeyEvent::Close && ((e.What != KeyEvent::Down && e.What != KeyEvent::Up) ||
                                          e.KeyCode < 0 || e.KeyCode > 255)) {
            return "its event of tick " + std::to_string(e.Tick) +
                   " is no key down or up of a key code 0-255, nor a close";
        }
        size += EventTextSize(e);
        if (size > KeyScriptLimit) {
            return TooManyEvents();
        }
        last = e.Tick;
    }
    if (script.End) {
        if (*script.End < 0 || *script.End > MostRunTicks) {
            return RunTooLong() + " (its end, tick " + std::to_string(*script.End) + ")";
        }
        if (!script.Events.empty() && *script.End < script.Events.back().Tick - 1) {
            return "its end, tick " + std::to_string(*script.End) + ", comes before its last event";
        }
    }
    return std::nullopt;
}

// The body of a payload: seed, end, the count of events (from the version
// that has one on), then the events' tokens.
std::vector<uint8_t> Body(const KeyScript& script) {
    std::vector<uint8_t> out;
    PutVarint(out, *script.Seed);
    PutVarint(out, script.End ? static_cast<uint64_t>(*script.End) + 1 : 0);
    PutVarint(out, script.Events.size());
    int64_t last = 0;
    const auto& events = script.Events;
    for (size_t i = 0; i < events.size();) {
        const KeyEvent& e = events[i];
        const auto delta = static_cast<uint64_t>(e.Tick - last);
        if (e.What == KeyEvent::Down) {
            if (const Rhythm run = FindRhythm(events, i); run.Count >= ShortestRun) {
                PutVarint(out, delta * KindCount + RepeatRun);
                PutVarint(out, static_cast<uint64_t>(e.KeyCode));
                PutVarint(out, run.Count);
                PutVarint(out, run.Step);
                PutVarint(out, run.Phase);
                i += run.Count;
                last = events[i - 1].Tick;
                continue;
            }
        }
        const uint64_t kind = KindOf(e);
        PutVarint(out, delta * KindCount + kind);
        if (kind == DownOther || kind == UpOther) {
            PutVarint(out, static_cast<uint64_t>(e.KeyCode));
        }
        last = e.Tick;
        ++i;
    }
    return out;
}

// The whole payload: version, the length of the rest, the body, and the
// CRC-32 of all before it, least significant byte first.
std::vector<uint8_t> Payload(const KeyScript& script) {
    const std::vector<uint8_t> body = Body(script);
    std::vector<uint8_t> out;
    PutVarint(out, Version);
    PutVarint(out, body.size() + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = Crc32(out.data(), out.size());
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<uint8_t>(crc >> (8 * k)));
    }
    return out;
}

// Reads a payload's varints; false at a varint cut short or too long.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool AtEnd() const { return at_ == size_; }
    size_t At() const { return at_; }
    bool Next(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == size_) {
                return false;
            }
            const uint8_t byte = bytes_[at_++];
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return shift < 63 || byte <= 1;
            }
        }
        return false;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// The events' tokens up to the reader's end; `count`, when the link says how
// many events it holds, is checked too.
std::optional<std::string> ReadEvents(Reader& reader, std::optional<uint64_t> count,
                                      KeyScript& script) {
    const std::string tooLarge = TooManyEvents();
    const std::string tooLong = RunTooLong();
    const std::string miscounted = "malformed: it holds another number of events than it says";
    // The record's text, as the game writes it, stays within a key script's cap.
    size_t size = FrameTextSize(script);
    int64_t last = 0;
    const auto add = [&](KeyEvent event) {
        size += EventTextSize(event);
        script.Events.push_back(event);
        return size <= KeyScriptLimit;
    };
    uint64_t token = 0;
    while (!reader.AtEnd()) {
        if (!reader.Next(token)) {
            return "malformed: it ends in the middle of an event";
        }
        const uint64_t kind = token % KindCount;
        const uint64_t delta = token / KindCount;
        if (delta > static_cast<uint64_t>(LastTick - last)) {
            return tooLong;
        }
        const int64_t tick = last + static_cast<int64_t>(delta);
        if (tick < 1) {
            return std::string("malformed: an event before tick 1");
        }
        KeyEvent event{tick, KeyEvent::Down, 0, 0};
        uint64_t code = 0;
        if ((kind == DownOther || kind == UpOther || kind == RepeatRun) &&
            (!reader.Next(code) || code > 255)) {
            return std::string("malformed: a key code cut short or past 255");
        }
        if (kind < DownOther) {
            event.What = kind % 2 ? KeyEvent::Up : KeyEvent::Down;
            event.KeyCode = CommonKeys[kind / 2];
        } else if (kind == DownOther || kind == UpOther) {
            event.What = kind == UpOther ? KeyEvent::Up : KeyEvent::Down;
            event.KeyCode = static_cast<int16_t>(code);
        } else if (kind == CloseKind) {
            event.What = KeyEvent::Close;
        } else if (kind == RepeatRun) {
            uint64_t downs = 0, step = 0, phase = 0;
            if (!reader.Next(downs) || !reader.Next(step) || !reader.Next(phase) || downs == 0 ||
                step >= MaxStep || phase >= Fraction) {
                return std::string("malformed: a run of key-downs cut short or out of bounds");
            }
            event.KeyCode = static_cast<int16_t>(code);
            // Each down takes at least "1 down 0\n": a run past the cap is
            // refused before it takes any memory.
            if (downs > (KeyScriptLimit - size) / 9) {
                return tooLarge;
            }
            if (count && script.Events.size() + downs > *count) {
                return miscounted;
            }
            // downs < 2^21 and step < 2^14: the product is far from wrapping.
            for (uint64_t i = 0; i < downs; ++i) {
                const uint64_t later = (phase + i * step) / Fraction;
                if (later > static_cast<uint64_t>(LastTick - tick)) {
                    return tooLong;
                }
                event.Tick = tick + static_cast<int64_t>(later);
                if (!add(event)) {
                    return tooLarge;
                }
            }
            last = event.Tick;
            continue;
        } else {
            return "malformed: an event of unknown kind " + std::to_string(kind);
        }
        if (count && script.Events.size() >= *count) {
            return miscounted;
        }
        if (!add(event)) {
            return tooLarge;
        }
        last = tick;
    }
    if (count && script.Events.size() != *count) {
        return miscounted;
    }
    // As in a key script, only the close comes after the last tick.
    if (script.End && !script.Events.empty() && *script.End < script.Events.back().Tick - 1) {
        return "malformed: its end, tick " + std::to_string(*script.End) +
               ", comes before its last event";
    }
    return std::nullopt;
}

// A run's seed and end, as every version has them.
std::optional<std::string> ReadHead(Reader& reader, KeyScript& script) {
    uint64_t seed = 0, end = 0;
    if (!reader.Next(seed) || !reader.Next(end)) {
        return std::string("malformed: it ends before its seed and end");
    }
    if (seed > UINT32_MAX) {
        return "its seed " + std::to_string(seed) + " is out of range (0 to 4294967295)";
    }
    if (end > static_cast<uint64_t>(MostRunTicks) + 1) {
        return RunTooLong();
    }
    script.Seed = static_cast<uint32_t>(seed);
    if (end > 0) {
        script.End = static_cast<int64_t>(end - 1);
    }
    return std::nullopt;
}

// A link of the first version starts with the byte 1: "A", then one of "Q"
// to "f". Every later version's first byte is at least one character's
// change away from that in both of the characters it spans (4 is "B" then
// one of "A" to "P"), so that no changed character makes a checked link
// read as one that has no check.
bool OfFirstVersion(std::string_view run) {
    return run.size() >= 2 && run[0] == 'A' && SextetOf(run[1]) >> 4 == 1;
}

// From version 4 on, every payload is "varint version, varint length of
// what follows, ..., CRC-32": whole when the length and the CRC hold.
struct Whole {
    uint64_t Version = 0;
    size_t BodyStart = 0, BodyEnd = 0;
};

std::optional<Whole> WholePayload(std::string_view run) {
    std::vector<uint8_t> bytes;
    if (FromBase64Url(run, bytes, true)) {
        return std::nullopt;
    }
    Reader reader(bytes.data(), bytes.size());
    Whole whole;
    uint64_t length = 0;
    if (!reader.Next(whole.Version) || !reader.Next(length) || length < 4 ||
        length != bytes.size() - reader.At()) {
        return std::nullopt;
    }
    const size_t n = bytes.size() - 4;
    const uint32_t stored =
        static_cast<uint32_t>(bytes[n]) | static_cast<uint32_t>(bytes[n + 1]) << 8 |
        static_cast<uint32_t>(bytes[n + 2]) << 16 | static_cast<uint32_t>(bytes[n + 3]) << 24;
    if (Crc32(bytes.data(), n) != stored) {
        return std::nullopt;
    }
    whole.BodyStart = reader.At();
    whole.BodyEnd = n;
    return whole;
}

bool ReadFirstVersion(std::string_view run, KeyScript& read, std::string& why) {
    std::vector<uint8_t> bytes;
    if (auto problem = FromBase64Url(run, bytes, false)) {
        why = "malformed: " + *problem;
        return false;
    }
    Reader reader(bytes.data(), bytes.size());
    uint64_t version = 0;
    reader.Next(version);  // 1, as OfFirstVersion found
    if (auto problem = ReadHead(reader, read)) {
        why = *problem;
        return false;
    }
    if (auto problem = ReadEvents(reader, std::nullopt, read)) {
        why = *problem;
        return false;
    }
    return true;
}

}  // namespace

bool LooksLikeLink(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://") || text.starts_with(Mark);
}

// Trimming first lets a file end in a newline and still count as one line. A key script of several
// lines that mentions "#run=" stays a key script.
bool HoldsLink(std::string_view text) {
    const std::string_view line = Trim(text);
    return line.find(Mark) != std::string_view::npos &&
           line.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::string> MakeRunLink(const KeyScript& script, std::string_view site,
                                       std::string& link) {
    if (!(site.starts_with("http://") || site.starts_with("https://")) ||
        site.find_first_of("# \"<>\\^`{|}") != std::string_view::npos ||
        std::any_of(site.begin(), site.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x21 || c == 0x7F; })) {
        return "the site " + Quoted(site) +
               " is not a page's address (http:// or https://, with no '#', blank or quote)";
    }
    if (!script.Seed) {
        return std::string("the record names no seed (its first line '# replay: --seed N')");
    }
    if (auto problem = Unlinkable(script)) {
        return "the record makes no link: " + *problem;
    }
    const std::vector<uint8_t> payload = Payload(script);
    const size_t length = site.size() + Mark.size() + (payload.size() * 4 + 2) / 3;
    if (length > MostLinkLength) {
        return "the record's link would be " + std::to_string(length) +
               " characters long, more than the " + std::to_string(MostLinkLength) +
               " a browser opens: share the record itself";
    }
    std::string made = std::string(site) + std::string(Mark) + Base64Url(payload);
    // Read back before it is handed out: a link that would replay another
    // run is never written.
    KeyScript back;
    std::string error;
    const auto same = [](const KeyEvent& a, const KeyEvent& b) {
        return a.Tick == b.Tick && a.What == b.What &&
               (a.What == KeyEvent::Close || a.KeyCode == b.KeyCode);
    };
    if (!ParseRunLink(made, back, error) || back.Seed != script.Seed || back.End != script.End ||
        !std::equal(back.Events.begin(), back.Events.end(), script.Events.begin(),
                    script.Events.end(), same)) {
        return std::string("the record makes no link that reads back as itself");
    }
    link = std::move(made);
    return std::nullopt;
}

bool ParseRunLink(std::string_view link, KeyScript& script, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = "the run link: " + why;
        return false;
    };
    link = Trim(link);
    if (link.size() > KeyScriptLimit) {
        return fail("longer than " + std::to_string(KeyScriptLimit >> 20) + " MB: not a run");
    }
    const size_t mark = link.find(Mark);
    if (mark == std::string_view::npos) {
        return fail("no '#run=' in it");
    }
    std::string_view run = link.substr(mark + Mark.size());
    // Other parameters of a fragment may follow: "#run=...&x=...".
    run = run.substr(0, std::min(run.find('&'), run.size()));
    if (run.empty()) {
        return fail(std::string(LinkDamaged));
    }
    KeyScript read;
    std::string why;
    if (OfFirstVersion(run)) {
        if (!ReadFirstVersion(run, read, why)) {
            return fail(why);
        }
        script = std::move(read);
        return true;
    }
    const std::optional<Whole> whole = WholePayload(run);
    if (!whole) {
        // A link of this version with a character changed or cut off; or,
        // with its first character changed, one that is whole again once
        // that character is put back.
        if (run[0] == 'B' || WholePayload("B" + std::string(run.substr(1)))) {
            return fail(std::string(LinkDamaged));
        }
        return fail("what follows '#run=' is not a run of this game");
    }
    if (whole->Version != Version) {
        return fail("of version " + std::to_string(whole->Version) + "; this game reads versions " +
                    std::to_string(FirstVersion) + " and " + std::to_string(Version) +
                    " (made by a newer version of the game?)");
    }
    std::vector<uint8_t> bytes;
    FromBase64Url(run, bytes, true);
    Reader reader(bytes.data() + whole->BodyStart, whole->BodyEnd - whole->BodyStart);
    uint64_t count = 0;
    if (auto problem = ReadHead(reader, read)) {
        return fail(*problem);
    }
    if (!reader.Next(count)) {
        return fail("malformed: it ends before its count of events");
    }
    if (count > KeyScriptLimit / LeastEventText) {
        return fail(TooManyEvents());
    }
    if (auto problem = ReadEvents(reader, count, read)) {
        return fail(*problem);
    }
    script = std::move(read);
    return true;
}

// Lines come out as "12 close" or "100 end", in the order the events are held.
std::string KeyScriptText(const KeyScript& script) {
    std::string text;
    if (script.Seed) {
        text += "# replay: --seed " + std::to_string(*script.Seed) + "\n";
    }
    for (const KeyEvent& e : script.Events) {
        text += std::to_string(e.Tick);
        text += e.What == KeyEvent::Close
                    ? " close"
                    : (e.What == KeyEvent::Down ? " down " : " up ") + KeyName(e.KeyCode);
        text += "\n";
    }
    if (script.End) {
        text += std::to_string(*script.End) + " end\n";
    }
    return text;
}

bool ParseRecord(std::string_view text, KeyScript& script, std::string& error) {
    return HoldsLink(text) ? ParseRunLink(text, script, error)
                           : ParseKeyScript(text, script, error);
}

std::optional<std::string> LoadRecord(const std::string& option, const std::string& value,
                                      KeyScript& script) {
    std::string error;
    // The value is tested untrimmed, so a link with a blank in front is taken for a file's name.
    if (LooksLikeLink(value)) {
        if (!ParseRunLink(value, script, error)) {
            return option + " " + Printable(value, 60) + ": " + error;
        }
        return std::nullopt;
    }
    const std::string name = option + " " + Printable(value);
    std::string text;
    if (!ReadKeyScript(value, text, error)) {
        return name + ": " + error;
    }
    if (!ParseRecord(text, script, error)) {
        // Asks the same question as ParseRecord did, to learn which parser wrote the message and
        // join it to the name to suit.
        return name + (HoldsLink(text) ? ": " : " ") + error;
    }
    return std::nullopt;
}
