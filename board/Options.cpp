/*
 * Turns the command line into a filled Options. ParseOptions hands ParseArguments a table whose
 * handlers check and store one value each, then works out the settings that depend on others: the
 * jobs, the queue and the page's address. Problems come back as text and an empty optional means
 * success; after a problem, Options may be partly filled. IsPostgres and DefaultDatabase stand
 * apart, as ParseOptions calls neither and leaves the database as given.
 */
#include "board/Options.h"

#include <cstdlib>
#include <thread>

#include "host/RunLink.h"
#include "host/Site.h"
#include "host/Words.h"

// Defaults and limits are written out by hand here, so a change to one in the code, such as the
// queue of four a job below, needs the same change in this text.
const char* const Usage =
    "usage: hekiraplane-board [--listen ADDR:PORT] [--db PATH|postgresql://...] [--site DIR]\n"
    "                         [--jobs N] [options]\n"
    "       hekiraplane-board -h | --help | --version\n"
    "Keeps a board of runs: each posted run is replayed in the game and ranked by\n"
    "what the game made of it.\n"
    "  --listen ADDR:PORT   where to answer (default 127.0.0.1:8090)\n"
    "  --db PATH|URL        an SQLite file (default $XDG_DATA_HOME/hekiraplane/board.sqlite3)\n"
    "                       or a PostgreSQL database, postgresql://...\n"
    "  --site DIR           also serve the page in DIR\n"
    "  --page-url URL       the page's address in the links the board gives (default\n"
    "                       the built site, else this board's with --site, else\n"
    "                       http://127.0.0.1:8080/)\n"
    "  --jobs N             runs verified at once, one process each (default: the cores)\n"
    "  --queue N            runs waiting for a verifier before posts get 503 (default 4 a job)\n"
    "  --post-rate N        posts a minute from one client (default 30)\n"
    "  --post-burst N       posts one client may make at once (default 10)\n"
    "  --connections N      connections served at once; more get 503 (default 256)\n"
    "  --timeout SECONDS    the most a request may take to arrive, or a reply to leave\n"
    "                       (default 10)\n"
    "  --verify-timeout SECONDS\n"
    "                       the most processor time one run's replay may take, ten times\n"
    "                       that by the clock (default 60)\n"
    "  --max-db-size MB     the most the SQLite file may grow to (default: the disk's room)\n"
    "  --allow-origin ORIGIN\n"
    "                       a page elsewhere that may post and read (repeatable)\n"
    "  --client-from peer|forwarded\n"
    "                       whom the post limit counts: the connection's address (default),\n"
    "                       or the last address of X-Forwarded-For (behind a proxy)\n"
    "  -h, --help           show this help\n"
    "  --version            show the version\n"
    "An option's value may also follow an '=' (--jobs=4).\n"
    "Exit status: 0 stopped by SIGINT or SIGTERM, 1 could not start (the address, the\n"
    "database), 2 bad arguments.\n";

namespace {

std::optional<std::string> ParseListen(const std::string& value, Options& options) {
    // The last colon splits the value, since an IPv6 address has colons of its own: [::1]:8090
    // gives the host ::1, without its brackets, and the port 8090. A value that starts with its
    // only colon has no host and is refused.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return "expected ADDR:PORT";
    }
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    options.Host = host;
    // Host is already stored when the port is checked, so a bad port leaves the new host in
    // `options`. Port 0 is within the range.
    if (auto problem =
            ParseNumber<int>(std::string_view(value).substr(colon + 1), 0, 65535, options.Port)) {
        return "the port: " + *problem;
    }
    return std::nullopt;
}

}  // namespace

// The match is on the exact lower-case prefix; any other text counts as not PostgreSQL.
bool IsPostgres(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::optional<std::string> DefaultDatabase(std::string& error) {
    std::string base;
    // Only an absolute path counts, so an empty or relative XDG_DATA_HOME falls through to HOME.
    // With HOME=/home/user the result is /home/user/.local/share/hekiraplane/board.sqlite3. The
    // path is only put together here; no directory is made. `error` is written only when nothing
    // is returned.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        error = "no $XDG_DATA_HOME or $HOME to keep the board in: give --db";
        return std::nullopt;
    }
    return base + "/hekiraplane/board.sqlite3";
}

std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
    // The handlers in the table write to these locals by reference, so they must outlive the
    // ParseArguments call. The page's address waits here because later steps need to know whether
    // one was given.
    std::string clientFrom, origin, pageUrl;
    int64_t verifier = 0;
    const ValueOption table[] = {
        {"--listen", "ADDR:PORT", ValueOption::Once,
         [&](const std::string& value) { return ParseListen(value, options); }},
        {"--db", "PATH|URL", ValueOption::Once, Store(options.Database)},
        {"--site", "DIR", ValueOption::Once, Store(options.Site)},
        {"--page-url", "URL", ValueOption::Once, Store(pageUrl)},
        {"--jobs", "N", ValueOption::Once, StoreNumber<int>(options.Jobs, 1, 1024)},
        {"--queue", "N", ValueOption::Once, StoreNumber<int>(options.Queue, 1, 100000)},
        {"--post-rate", "N", ValueOption::Once,
         [&](const std::string& value) -> std::optional<std::string> {
             // The number goes to a local first, so a refused value leaves PostsPerMinute as it
             // was. The range starts at 1; PostLimit divides by its rate, which must not be zero.
             int rate = 0;
             if (auto problem = ParseNumber<int>(value, 1, 1000000, rate)) {
                 return problem;
             }
             options.PostsPerMinute = rate;
             return std::nullopt;
         }},
        {"--post-burst", "N", ValueOption::Once, StoreNumber<int>(options.PostBurst, 1, 1000000)},
        {"--connections", "N", ValueOption::Once, StoreNumber<int>(options.Connections, 1, 100000)},
        {"--timeout", "SECONDS", ValueOption::Once,
         StoreNumber<int>(options.TimeoutSeconds, 1, 3600)},
        {"--verify-timeout", "SECONDS", ValueOption::Once,
         StoreNumber<int>(options.VerifySeconds, 1, 86400)},
        {"--max-db-size", "MB", ValueOption::Once,
         StoreNumber<int64_t>(options.MaxDatabaseMegabytes, 1, int64_t{1} << 30)},
        {"--allow-origin", "ORIGIN", ValueOption::Repeatable,
         [&](const std::string& value) -> std::optional<std::string> {
             // The prefix test comes first for a reason: it fails on an empty value, for which
             // back() would be undefined. A closing slash is refused because the Origin header a
             // browser sends has none.
             if (!(value.starts_with("http://") || value.starts_with("https://")) ||
                 value.back() == '/') {
                 return "expected an origin such as https://example.org";
             }
             options.Origins.push_back(value);
             return std::nullopt;
         }},
        {"--client-from", "peer|forwarded", ValueOption::Once,
         [&](const std::string& value) -> std::optional<std::string> {
             if (value != "peer" && value != "forwarded") {
                 return "expected peer or forwarded";
             }
             options.Forwarded = value == "forwarded";
             return std::nullopt;
         }},
        // Internal: the board starts its verifiers as itself with this option.
        {"--verifier", "PID", ValueOption::Once,
         [&](const std::string& value) -> std::optional<std::string> {
             // The upper bound makes the cast below keep its value, as a long has at least 32 bits
             // on every platform.
             if (auto problem = ParseNumber<int64_t>(value, 1, INT32_MAX, verifier)) {
                 return problem;
             }
             options.VerifierOf = static_cast<long>(verifier);
             return std::nullopt;
         }},
    };
    // Everything after this needs the whole command line read, which is why the order of the
    // options does not matter to the derived settings.
    if (auto error = ParseArguments(argc, argv, table, options.What)) {
        return error;
    }
    // The option's range starts at 1, so 0 here cannot have been typed and means not given.
    // hardware_concurrency may itself return 0 when it cannot tell, hence the floor of one job.
    if (options.Jobs == 0) {
        options.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    // This must follow the step above, or an unset job count would make the queue 0. With 8 jobs
    // the queue is 32.
    if (options.Queue == 0) {
        options.Queue = 4 * options.Jobs;
    }
    // True only when --site is the sole hint to where the page is. PageUrl still gets DefaultSite
    // in that case, so this flag is what tells the two apart.
    options.PageServed = pageUrl.empty() && BuiltSite.empty() && !options.Site.empty();
    options.PageUrl = !pageUrl.empty()     ? pageUrl
                      : !BuiltSite.empty() ? std::string(BuiltSite)
                                           : std::string(DefaultSite);
    // The link maker checks the address as it does for every host.
    if (!pageUrl.empty()) {
        // An empty script is enough to have MakeRunLink judge the address; the link it makes is
        // thrown away. Only a typed address is tried, so a bad one stops the start with a message
        // naming the option.
        KeyScript probe;
        probe.Seed = 0;
        std::string link;
        if (auto problem = MakeRunLink(probe, pageUrl, link)) {
            return "--page-url " + Quoted(pageUrl) + ": " + *problem;
        }
    }
    return std::nullopt;
}
