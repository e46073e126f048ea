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
        } else {
            return "unknown argument " + name;
        }
    }
    return std::nullopt;
}
