/*
 * Reads the arguments once from left to right, writing into the caller's line as it goes: a
 * repeated option's last value wins, and an error leaves earlier fields set.
 */
#include "app/CommandLine.h"

std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            line.What = CommandLine::Help;
        } else if (name == "--version") {
            line.What = CommandLine::Version;
        } else if (name == "--record") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return "--record: missing FILE";
            }
            line.RecordPath = argv[++i];
        } else if (name == "--scale") {
            const std::string value = i + 1 < argc ? argv[++i] : "";
            // The two-character limit and the digit test come before std::stoi, which throws on
            // text or overflow: "16" passes, "0" and "17" fail the range, "016" is too long.
            if (value.empty() || value.size() > 2 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) < 1 || std::stoi(value) > MaxScale) {
                return "--scale: N must be a whole number from 1 to " + std::to_string(MaxScale);
            }
            line.Scale = std::stoi(value);
        } else {
            return "unknown argument " + name;
        }
    }
    return std::nullopt;
}
