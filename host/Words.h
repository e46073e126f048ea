// The words of the command line and of key scripts: whole numbers, and words
// as a message may show them.
#pragma once

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// `text` with every byte but printable ASCII escaped, so that no control code
// reaches the terminal, and cut to `limit` characters ("..." marks the cut).
inline std::string Printable(std::string_view text, size_t limit = std::string::npos) {
    std::string out;
    for (unsigned char c : text) {
        char piece[8] = {static_cast<char>(c), 0};
        if (c < 0x20 || c > 0x7E) {
            std::snprintf(piece, sizeof piece, "\\x%02x", c);
        }
        if (out.size() + std::char_traits<char>::length(piece) > limit) {
            return out + "...";
        }
        out += piece;
    }
    return out;
}

// A word quoted for a message: printable and at most 60 characters.
inline std::string Quoted(std::string_view word) {
    return "'" + Printable(word, 60) + "'";
}

// Reads `text` as a whole number from `low` to `high` into `value`. Returns
// nothing when it is one, else what is wrong with it.
template <typename Number>
std::optional<std::string> ParseNumber(std::string_view text, Number low, Number high,
                                       Number& value) {
    const char* end = text.data() + text.size();
    Number parsed{};
    auto [stop, problem] = std::from_chars(text.data(), end, parsed);
    const bool digits = !text.empty() && stop == end && text.front() != '-';
    if (digits &&
        (problem == std::errc::result_out_of_range || (problem == std::errc() && parsed > high))) {
        return "too large (at most " + std::to_string(high) + ")";
    }
    if (!digits || problem != std::errc() || parsed < low) {
        return "expected a whole number " +
               (std::cmp_equal(high, std::numeric_limits<int64_t>::max())
                    ? "of " + std::to_string(low) + " or more"
                    : "from " + std::to_string(low) + " to " + std::to_string(high));
    }
    value = parsed;
    return std::nullopt;
}
