/*
 * Walks the arguments once from left to right, matching each to a row of the caller's table and
 * handing its value to that row's Take. The first problem ends the walk and comes back as text,
 * while values taken before it stay stored. `request` is written only for help, for version or
 * after a complete walk, so on a problem it keeps what the caller put there.
 */
#include "host/Arguments.h"

#include <set>
#include <string_view>

std::optional<std::string> ParseArguments(int argc, char** argv,
                                          std::span<const ValueOption> options, Request& request) {
    // Holds views of the table's own names; a view of the local `name` would dangle after its
    // iteration.
    std::set<std::string_view> given;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            request = Request::Help;
            return std::nullopt;
        }
        if (argument == "--version") {
            request = Request::Version;
            return std::nullopt;
        }
        const size_t equals = argument.find('=');
        // Without an '=', npos makes this the whole argument. Only the first '=' splits:
        // "--record=a=b" gives "--record" and "a=b".
        const std::string name = argument.substr(0, equals);
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : options) {
            if (name == candidate.Name) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            // Only forms such as "--help=x" get here, as the bare ones returned above.
            if (name == "-h" || name == "--help" || name == "--version") {
                return Quoted(argument) + ": " + name + " takes no value";
            }
            return "unknown argument " + Quoted(argument) + " (see --help)";
        }
        if (option->Value == nullptr) {
            if (equals != std::string::npos) {
                return Quoted(argument) + ": " + name + " takes no value";
            }
            if (option->Times == ValueOption::Once && !given.insert(option->Name).second) {
                return name + " is given twice";
            }
            if (auto problem = option->Take("")) {
                return name + ": " + *problem;
            }
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next argument is the value whatever it starts with; stepping `i` keeps it from
            // being read as an option.
            value = argv[++i];
        } else {
            return name + ": missing " + option->Value;
        }
        if (value.empty()) {
            return name + ": an empty value";
        }
        const std::string shown = name + " " + Printable(value);
        if (option->Times == ValueOption::Once && !given.insert(option->Name).second) {
            return shown + ": " + name + " is given twice";
        }
        if (auto problem = option->Take(value)) {
            return shown + ": " + *problem;
        }
    }
    request = Request::Run;
    return std::nullopt;
}
