/*
 * Turns the games of one run into a board entry's figures, stored text and reply JSON, and checks
 * the name and makes the id that go with it. Rate picks the best game through Better, GamesText
 * and ReadGames are the two directions of one storage format, and CheckName takes code points from
 * NextCharacter and tests them with Refused. The functions share no state. EntryJson prints Best
 * as it finds it, so Rate must run after the last change to Games.
 */
#include "board/Entry.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

namespace {

// Decodes one UTF-8 character at `i`, moving past it; -1 for a malformed one
// (overlong forms, surrogates and values past U+10FFFF included).
int32_t NextCharacter(std::string_view text, size_t& i) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative and pass the
    // ASCII test below.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int length = 0;
    int32_t code = 0, least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives its low bits and `least`, the smallest value that needs this length.
        // C3 A9 starts with 3 and ends as (3 << 6) | 0x29 = 0xE9.
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    if (i + length > text.size()) {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return -1;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    // C0 80 decodes to 0, under its least of 0x80, so it is refused as overlong. `i` has moved by
    // now but not on the earlier failures, so a caller must stop at -1 instead of trying again.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return -1;
    }
    return code;
}

bool Refused(int32_t c) {
    // The mask test catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)                        // controls
           || c == 0x061C || c == 0x200E || c == 0x200F                // bidi marks
           || (c >= 0x202A && c <= 0x202E)                             // bidi embeddings, overrides
           || (c >= 0x2066 && c <= 0x2069)                             // bidi isolates
           || c == 0x2028 || c == 0x2029                               // line, paragraph separators
           || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)              // invisible format marks
           || (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF);  // noncharacters
}

}  // namespace

// Goal does not count. Equal games give false both ways, so in Rate the earlier one stays Best.
bool Better(const Game& a, const Game& b) {
    return a.Distance != b.Distance ? a.Distance > b.Distance : a.Score > b.Score;
}

void Rate(Entry& entry) {
    entry.Best = {};
    entry.TopScore = 0;
    for (size_t i = 0; i < entry.Games.size(); ++i) {
        // The first game is taken without comparing, so it replaces the zeroed Best even when it
        // is no better than zeros. For (500, 10), (500, 30), (200, 90), Best is the second while
        // TopScore is 90, from the third.
        if (i == 0 || Better(entry.Games[i], entry.Best)) {
            entry.Best = entry.Games[i];
        }
        entry.TopScore = std::max(entry.TopScore, entry.Games[i].Score);
    }
}

std::string GamesText(const std::vector<Game>& games) {
    std::string text = "[";
    for (const Game& game : games) {
        if (text.size() > 1) {
            text += ',';
        }
        text += "[" + std::to_string(game.Distance) + "," + std::to_string(game.Score) + "," +
                (game.Goal ? "1" : "0") + "]";
    }
    return text + "]";
}

bool ReadGames(std::string_view text, std::vector<Game>& games) {
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // fails the next test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array() || json.size() > MostGames) {
        return false;
    }
    games.clear();
    for (const auto& item : json) {
        // A goal must be 1 or 0 as GamesText writes it; true or 1.0 is not an integer here. On a
        // bad item, `games` keeps those read before it.
        if (!item.is_array() || item.size() != 3 || !item[0].is_number_integer() ||
            !item[1].is_number_integer() || !item[2].is_number_integer()) {
            return false;
        }
        games.push_back({item[0].get<int32_t>(), item[1].get<int32_t>(), item[2].get<int>() != 0});
    }
    return true;
}

std::string EntryJson(const Entry& entry) {
    using nlohmann::json;
    const auto game = [](const Game& g) {
        return json{{"distance", g.Distance}, {"score", g.Score}, {"goal", g.Goal}};
    };
    json games = json::array();
    for (const Game& g : entry.Games) {
        games.push_back(game(g));
    }
    json out = {{"id", entry.Id},
                {"rank", entry.Rank},
                {"seed", entry.Seed},
                {"ticks", entry.Ticks},
                {"name", entry.Name.empty() ? json(nullptr) : json(entry.Name)},
                {"link", entry.Link},
                {"posted", entry.Posted},
                {"best", game(entry.Best)},
                {"games", games}};
    // Names were checked on the way in; a stored one that is not UTF-8 is shown mended.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> CheckName(std::string_view name) {
    constexpr size_t Most = 24;
    size_t count = 0;
    // NextCharacter advances `i`. The limit counts code points, not bytes, so 24 characters may
    // take 96 bytes; an empty name passes.
    for (size_t i = 0; i < name.size();) {
        const int32_t c = NextCharacter(name, i);
        if (c < 0) {
            return "the name is not UTF-8";
        }
        if (Refused(c)) {
            return "the name holds a control or bidi character (U+" + [&] {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
                return std::string(hex);
            }() + ")";
        }
        if (++count > Most) {
            return "the name is longer than " + std::to_string(Most) + " characters";
        }
    }
    return std::nullopt;
}

std::string RunId(std::string_view canonicalRecord) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(canonicalRecord.data(), canonicalRecord.size(), digest, &length, EVP_sha256(),
               nullptr);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    // Half of the 32-byte digest is kept, two digits a byte, high half first: 0xAF adds "af".
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        id += Hex[digest[i] >> 4];
        id += Hex[digest[i] & 15];
    }
    return id;
}
