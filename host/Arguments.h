// The command line of the game and of the replay tool, read by the same rules:
// "-h" and "--help", "--version", options that take a value as "--name VALUE"
// or "--name=VALUE", switches that take none, and a single-valued option
// refused when given twice.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/Words.h"

// Takes an option's value (stores it); returns what is wrong with it, or nothing.
using TakeValue = std::function<std::optional<std::string>(const std::string& value)>;

struct ValueOption {
    const char* Name;   // "--record"
    const char* Value;  // how messages name its value: "FILE"; null: a switch, which takes none
    enum Count { Once, Repeatable } Times;
    TakeValue Take;
};

enum class Request { Run, Help, Version };

// Reads argv[1] on. "-h", "--help" and "--version" end the reading and set
// `request`. Returns what is wrong, naming the argument: one that is unknown,
// a value that is missing or empty, an option given twice that may be given
// once, or what its Take found.
std::optional<std::string> ParseArguments(int argc, char** argv,
                                          std::span<const ValueOption> options, Request& request);

// The value as it is.
inline TakeValue Store(std::string& into) {
    return [&into](const std::string& value) -> std::optional<std::string> {
        into = value;
        return std::nullopt;
    };
}

// A switch: set when given.
inline TakeValue Set(bool& into) {
    return [&into](const std::string&) -> std::optional<std::string> {
        into = true;
        return std::nullopt;
    };
}

// A whole number from `low` to `high`.
template <typename Number>
TakeValue StoreNumber(Number& into, Number low, Number high) {
    return [&into, low, high](const std::string& value) {
        return ParseNumber<Number>(value, low, high, into);
    };
}
