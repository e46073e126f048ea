/*
 * Turns a record of key events into a run link and back, and reads records in either form. Writing
 * goes from events to tokens to varint bytes to base64url text; reading undoes those steps in
 * reverse and checks the bounds at each one. Both directions carry a running tick, because a token
 * holds the distance from the event before, so events must be in tick order. Steady key-downs are
 * folded into one token when writing and unrolled when reading, under a cap on their size as key
 * script text. Problems come back as message text, and the caller's script is replaced after the
 * whole link has proved good.
 */
#include "host/RunLink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/Words.h"

namespace {

constexpr uint64_t Version = 1;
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
// An exclusive bound: the reader refuses a step of 16384 or more, and FindRhythm tries none.
constexpr uint64_t MaxStep = 4 * Fraction;
// A run is worth its header from this many downs on.
constexpr size_t ShortestRun = 6;
// No tick of a record comes near this: sums of deltas stay far from overflow.
constexpr int64_t LastTick = int64_t{1} << 53;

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

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02. The do loop makes zero take one byte instead of none.
void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    do {
        const auto byte = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        out.push_back(static_cast<uint8_t>(byte | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
}

// Three bytes make four characters. A shorter last group of n bytes is filled up with zero bits
// and gives n + 1 characters without '=' padding: the single byte 01 becomes "AQ".
std::string Base64Url(const std::vector<uint8_t>& bytes) {
    std::string out;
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

std::optional<std::string> FromBase64Url(std::string_view text, std::vector<uint8_t>& bytes) {
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* at = std::find(Alphabet, Alphabet + 64, text[i]);
        if (at == Alphabet + 64) {
            return Quoted(text.substr(i, 1)) + " at character " + std::to_string(i + 1) +
                   " of the run is not a base64url character";
        }
        // Old bits fall off the top of `group` harmlessly, since fewer than eight bits are ever
        // waiting for the next character.
        group = group << 6 | static_cast<uint32_t>(at - Alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    // Six bits are left over when the length is one more than a multiple of four. Two or three
    // last characters leave four or two filler bits, which are dropped without a look at their
    // value.
    if (bits >= 6) {
        return std::string("the run's last character holds no byte");
    }
    return std::nullopt;
}

// The steady rhythm of the downs events[from..], as long as one holds: the
// step q and phase p of the longest run (see RunLink.h), and its length.
struct Rhythm {
    size_t Count = 0;
    uint64_t Step = 0, Phase = 0;
};

// Keeps every step that could still explain the ticks, each with its range of phases, and narrows
// them down by down until none is left. A Count below ShortestRun tells Payload to write the event
// by itself.
Rhythm FindRhythm(const std::vector<KeyEvent>& events, size_t from) {
    const KeyEvent& first = events[from];
    const auto same = [&](size_t i) {
        return from + i < events.size() && events[from + i].What == KeyEvent::Down &&
               events[from + i].KeyCode == first.KeyCode;
    };
    // Counting the first few downs is cheap and spares most lone key presses the list of candidate
    // steps, which can run to thousands.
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
    // With a phase below one tick, a gap of s ticks needs a step strictly between s - 1 and s + 1
    // ticks. A gap of 2 thus tries 4097 to 12287.
    for (uint64_t q = second * Fraction > Fraction ? second * Fraction - Fraction + 1 : 0;
         q < std::min(MaxStep, second * Fraction + Fraction); ++q) {
        fits.push_back({q, 0, Fraction - 1});
    }
    Rhythm found{1, 0, 0};
    for (size_t i = 1; from + i < events.size() && !fits.empty(); ++i) {
        if (!same(i)) {
            break;
        }
        const KeyEvent& e = events[from + i];
        // floor((p + i q) / F) = d, that is d F - i q <= p <= d F + F - 1 - i q
        const auto d = static_cast<int64_t>(e.Tick - first.Tick);
        std::vector<Fit> kept;
        for (const Fit& f : fits) {
            const int64_t iq = static_cast<int64_t>(i * f.Step);
            // For downs at 0, 2 and 5 ticks and step 10240 (2.5 ticks), the second down leaves
            // phases 0 to 2047 and the third allows 0 to 4095, so 0 to 2047 remain. The sums are
            // signed because the bounds can drop below zero.
            const int64_t low = std::max<int64_t>(static_cast<int64_t>(f.Low),
                                                  d * static_cast<int64_t>(Fraction) - iq);
            const int64_t high =
                std::min<int64_t>(static_cast<int64_t>(f.High),
                                  d * static_cast<int64_t>(Fraction) + Fraction - 1 - iq);
            if (low <= high) {
                kept.push_back({f.Step, static_cast<uint64_t>(low), static_cast<uint64_t>(high)});
            }
        }
        // No step fits this down as well, so `found` stays at the run that ended before it.
        if (kept.empty()) {
            break;
        }
        fits = std::move(kept);
        // The candidates stay in ascending order, so this is the smallest step with its lowest
        // phase. Any surviving pair would rebuild the same ticks exactly.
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

// The seed must be set, as it is dereferenced here; MakeRunLink checks it first. ReadEvents must
// mirror the order of fields written here.
std::vector<uint8_t> Payload(const KeyScript& script) {
    std::vector<uint8_t> out;
    PutVarint(out, Version);
    PutVarint(out, *script.Seed);
    // Shifted by one so that 0 can mean no end line: an end at tick 100 is stored as 101.
    PutVarint(out, script.End ? static_cast<uint64_t>(*script.End) + 1 : 0);
    int64_t last = 0;
    const auto& events = script.Events;
    for (size_t i = 0; i < events.size();) {
        const KeyEvent& e = events[i];
        // A tick lower than the one before would wrap to a huge delta. Space going down 5 ticks
        // after the last event gives the token 5 * 16 + 2 = 82.
        const auto delta = static_cast<uint64_t>(e.Tick - last);
        if (e.What == KeyEvent::Down) {
            if (const Rhythm run = FindRhythm(events, i); run.Count >= ShortestRun) {
                PutVarint(out, delta * KindCount + RepeatRun);
                PutVarint(out, static_cast<uint64_t>(e.KeyCode));
                PutVarint(out, run.Count);
                PutVarint(out, run.Step);
                PutVarint(out, run.Phase);
                i += run.Count;
                // The next delta counts from the run's last down, not from its token's tick;
                // ReadEvents sets its own `last` the same way.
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

// Reads the payload's varints; false at a varint cut short or too long.
class Reader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return at_ == bytes_.size(); }
    bool Next(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == bytes_.size()) {
                return false;
            }
            const uint8_t byte = bytes_[at_++];
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                // The tenth byte has room for bit 63 alone, so a value above 1 there would not fit
                // in 64 bits.
                return shift < 63 || byte <= 1;
            }
        }
        return false;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// The bytes an event takes in a key script, for the cap that key scripts have.
size_t TextSize(const KeyEvent& event) {
    // The sizes follow the lines of KeyScriptText: " close" and the newline make 7, " down " 6 and
    // " up " 4, with the key's name and a newline after them. A change to that text must be made
    // here too.
    const size_t tick = std::to_string(event.Tick).size();
    if (event.What == KeyEvent::Close) {
        return tick + 7;
    }
    return tick + (event.What == KeyEvent::Down ? 6 : 4) + KeyName(event.KeyCode).size() + 1;
}

std::optional<std::string> ReadEvents(Reader& reader, KeyScript& script) {
    const std::string tooLarge = "it holds more events than the " +
                                 std::to_string(KeyScriptLimit >> 20) +
                                 " MB a key script may have: not a run";
    size_t size = 0;
    int64_t last = 0;
    // The event is stored before the cap is tested, so a refused script holds one too many;
    // ParseRunLink then discards it.
    const auto add = [&](KeyEvent event) {
        size += TextSize(event);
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
        // Compared by subtraction, before the addition, so that a huge delta cannot overflow the
        // tick. `last` stays between 0 and LastTick, which keeps the difference from going
        // negative.
        if (delta > static_cast<uint64_t>(LastTick - last)) {
            return "malformed: a tick past " + std::to_string(LastTick);
        }
        const int64_t tick = last + static_cast<int64_t>(delta);
        if (tick < 1) {
            return std::string("malformed: an event before tick 1");
        }
        KeyEvent event{tick, KeyEvent::Down, 0, 0};
        uint64_t code = 0;
        // The code comes right after the token for these three kinds, ahead of a run's count, step
        // and phase.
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
            uint64_t count = 0, step = 0, phase = 0;
            if (!reader.Next(count) || !reader.Next(step) || !reader.Next(phase) || count == 0 ||
                step >= MaxStep || phase >= Fraction) {
                return std::string("malformed: a run of key-downs cut short or out of bounds");
            }
            event.KeyCode = static_cast<int16_t>(code);
            // Each down takes at least "1 down 0\n": a run past the cap is
            // refused before it takes any memory.
            if (count > (KeyScriptLimit - size) / 9) {
                return tooLarge;
            }
            for (uint64_t i = 0; i < count; ++i) {
                // Phase 0 and step 10240 put the downs 0, 2, 5 and 7 ticks after the token's tick,
                // the fractions being cut off.
                event.Tick = tick + static_cast<int64_t>((phase + i * step) / Fraction);
                if (event.Tick > LastTick) {
                    return "malformed: a tick past " + std::to_string(LastTick);
                }
                if (!add(event)) {
                    return tooLarge;
                }
            }
            // The run has added its own events; going on to the shared code below would add its
            // last down twice.
            last = event.Tick;
            continue;
        } else {
            return "malformed: an event of unknown kind " + std::to_string(kind);
        }
        if (!add(event)) {
            return tooLarge;
        }
        last = tick;
    }
    // As in a key script, only the close comes after the last tick.
    if (script.End && !script.Events.empty() && *script.End < script.Events.back().Tick - 1) {
        return "malformed: its end, tick " + std::to_string(*script.End) +
               ", comes before its last event";
    }
    return std::nullopt;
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
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative and be refused as control characters. A '#' is barred because the link adds its own
    // fragment.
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
    link = std::string(site) + std::string(Mark) + Base64Url(Payload(script));
    return std::nullopt;
}

// Checks run from the outside in: size, mark, characters, version, then the fields whose layout
// depends on that version. `script` is left as it was on failure.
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
    std::vector<uint8_t> bytes;
    if (auto problem = FromBase64Url(run, bytes)) {
        return fail("malformed: " + *problem);
    }
    Reader reader(bytes);
    uint64_t version = 0, seed = 0, end = 0;
    if (!reader.Next(version)) {
        return fail("malformed: it is empty");
    }
    if (version != Version) {
        return fail("of version " + std::to_string(version) + "; this game reads version " +
                    std::to_string(Version) + " (made by another version of the game?)");
    }
    if (!reader.Next(seed) || !reader.Next(end)) {
        return fail("malformed: it ends before its seed and end");
    }
    // Read as 64 bits and checked before the cast, so a seed too large is reported instead of
    // being cut to another seed.
    if (seed > UINT32_MAX) {
        return fail("its seed " + std::to_string(seed) + " is out of range (0 to 4294967295)");
    }
    // The stored end is one above the real one, hence the + 1; past this check the cast to a
    // signed tick is sure to fit.
    if (end > static_cast<uint64_t>(LastTick) + 1) {
        return fail("malformed: its end lies past tick " + std::to_string(LastTick));
    }
    KeyScript read;
    read.Seed = static_cast<uint32_t>(seed);
    if (end > 0) {
        read.End = static_cast<int64_t>(end - 1);
    }
    if (auto problem = ReadEvents(reader, read)) {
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
