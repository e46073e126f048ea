// The board's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Arguments.h"

extern const char* const Usage;

struct Options {
    Request What = Request::Run;
    std::string Host = "127.0.0.1";
    int Port = 8090;
    std::string Database;     // a file's path, or a postgresql:// URL; empty: the default file
    std::string Site;         // the page's folder, served too; empty: none
    std::string PageUrl;      // the page's address in the links the board gives
    bool PageServed = false;  // no address given or built in, and --site: this board's own
    int Jobs = 0;             // verifiers; 0: one a core
    int Queue = 0;            // runs waiting for a verifier; 0: four a verifier
    double PostsPerMinute = 30;
    int PostBurst = 10;
    int Connections = 256;
    int TimeoutSeconds = 10;           // a whole request, and a whole reply
    int VerifySeconds = 60;            // one run's replay
    int64_t MaxDatabaseMegabytes = 0;  // SQLite's file; 0: no bound but the disk's
    std::vector<std::string> Origins;  // CORS for these alone
    bool Forwarded = false;            // the client is X-Forwarded-For's last address
    std::optional<long> VerifierOf;    // internal: run as a verifier of this parent
};

// Returns what is wrong, naming the argument, or nothing.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options);

// Whether --db names a PostgreSQL database rather than a file.
bool IsPostgres(const std::string& database);

// The default database file: $XDG_DATA_HOME/hekiraplane/board.sqlite3, else
// under ~/.local/share.
std::optional<std::string> DefaultDatabase(std::string& error);
