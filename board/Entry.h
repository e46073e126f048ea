// A board entry: what the game made of one posted run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Game {
    int32_t Distance = 0;  // cm, as the game showed it when the game ended
    int32_t Score = 0;
    bool Goal = false;
};

struct Entry {
    std::string Id;  // 32 hex digits of the SHA-256 of the canonical record
    uint32_t Seed = 0;
    int64_t Ticks = 0;
    std::string Name;  // empty: none given
    std::string Link;
    std::vector<Game> Games;
    Game Best;             // the best game: the longest, then the highest score
    int32_t TopScore = 0;  // the highest score of any game
    int64_t Posted = 0;    // Unix time in milliseconds
    int64_t Rank = 0;      // on its seed's board by distance; 0: not known here
};

// The most games one run may hold: more is not a run worth a board.
inline constexpr size_t MostGames = 1000;

// Best, TopScore from Games.
void Rate(Entry& entry);

// Whether `a` ranks above `b` on a board by distance.
bool Better(const Game& a, const Game& b);

// The games as stored: [[distance,score,goal],...].
std::string GamesText(const std::vector<Game>& games);
bool ReadGames(std::string_view text, std::vector<Game>& games);

// The entry as the API gives it.
std::string EntryJson(const Entry& entry);

// What is wrong with a player's name, or nothing: valid UTF-8, at most 24
// characters, none of them a control, a bidi control or a line separator.
std::optional<std::string> CheckName(std::string_view name);

// The id of a run: the record as its canonical text, hashed.
std::string RunId(std::string_view canonicalRecord);
