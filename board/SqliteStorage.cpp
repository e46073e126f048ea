// The board in one SQLite file: WAL, so that reads never wait for a post; a
// busy timeout, so that a post waits a while for another process's lock;
// each commit synced, so that a post answered 201 survives a crash.
#include <sqlite3.h>

#include <filesystem>

#include "board/Pool.h"
#include "board/Storage.h"

namespace {

// How long SQLite keeps retrying a held lock before a call returns SQLITE_BUSY, which Kind turns
// into Stored::Busy.
constexpr int BusyMilliseconds = 5000;
// All are opened up front by OpenSqlite, each with its own handle and prepared statements.
constexpr int Connections = 16;

// The schema, one step a version; a database is brought from its version to the last.
const char* const Migrations[] = {
    // 1: the entries, and the two orders a board is read in.
    "CREATE TABLE entries ("
    " id TEXT PRIMARY KEY, seed INTEGER NOT NULL, ticks INTEGER NOT NULL,"
    " name TEXT NOT NULL, link TEXT NOT NULL, games TEXT NOT NULL,"
    " best_distance INTEGER NOT NULL, best_score INTEGER NOT NULL, best_goal INTEGER NOT NULL,"
    " top_score INTEGER NOT NULL, posted INTEGER NOT NULL);"
    "CREATE INDEX entries_by_distance ON entries"
    " (seed, best_distance DESC, best_score DESC, posted, id);"
    "CREATE INDEX entries_by_score ON entries (seed, top_score DESC, best_distance DESC, posted, "
    "id);",
};

// The order here is a contract: Put binds its values in this order counting from 1, and Rows reads
// them back counting from 0, so seed is parameter 2 but column 1. A new column needs a change in
// all three places, and one more placeholder in the INSERT.
constexpr const char* Columns =
    "id, seed, ticks, name, link, games, best_distance, best_score, best_goal, top_score, posted";

Stored Kind(int code) {
    // Extended result codes are on, and they keep the primary code in the low byte:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY. Without the mask such codes
    // would fall through to Failed.
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return Stored::Full;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Stored::Busy;
        default:
            return Stored::Failed;
    }
}

// Owns one prepared statement. A copy would finalize the same handle twice, so Connection holds
// these as members and Prepare fills them through pointers.
struct Statement {
    sqlite3_stmt* S = nullptr;
    ~Statement() { sqlite3_finalize(S); }
};

// One database handle with its statements. Open comes first, then Migrate where the schema may be
// old, then Prepare; the queries step statements that Prepare made. The handle is opened without
// SQLite's mutex, so two threads must not use one Connection at the same time.
class Connection {
public:
    ~Connection() {
        for (auto* s : {&insert_, &get_, &byDistance_, &byScore_, &rank_, &ping_}) {
            // The members' own destructors run after this body, so the pointer is cleared to make
            // their finalize a no-op instead of a second free.
            sqlite3_finalize(s->S), s->S = nullptr;
        }
        sqlite3_close_v2(db_);
    }

    bool Open(const std::string& path, int64_t maxMegabytes, std::string& error) {
        const int code = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it holds the fuller
            // message; the destructor closes it. With no handle at all, only the code can be put
            // into words.
            error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
            return false;
        }
        sqlite3_busy_timeout(db_, BusyMilliseconds);
        sqlite3_extended_result_codes(db_, 1);
        std::string pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
        // Zero or less sets no bound. The page limit belongs to the connection and is not kept in
        // the file, so each Open sets it again; 100 megabytes comes to 25600 pages of 4096 bytes.
        if (maxMegabytes > 0) {
            // A bound the board keeps below the disk's: past it, posts get 503 as on a full disk.
            pragmas +=
                "PRAGMA max_page_count=" + std::to_string(maxMegabytes * 1024 * 1024 / 4096) + ";";
        }
        return Exec(pragmas.c_str(), error);
    }

    // Runs one or more statements separated by semicolons, stopping at the first that fails. The
    // message is allocated by SQLite and has to be freed here once copied.
    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Compiling a statement looks up its tables, so entries must already exist. The ORDER BY lists
    // repeat the column order of the two indexes, which lets SQLite walk an index and stop at the
    // limit; change them together.
    bool Prepare(std::string& error) {
        const std::string select = std::string("SELECT ") + Columns + " FROM entries ";
        const std::pair<Statement*, std::string> all[] = {
            {&insert_, std::string("INSERT INTO entries (") + Columns +
                           ") VALUES (?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT (id) DO NOTHING"},
            {&get_, select + "WHERE id = ?"},
            {&byDistance_, select + "WHERE seed = ? ORDER BY best_distance DESC, best_score DESC,"
                                    " posted, id LIMIT ?"},
            {&byScore_, select + "WHERE seed = ? ORDER BY top_score DESC, best_distance DESC,"
                                 " posted, id LIMIT ?"},
            {&rank_,
             "SELECT COUNT(*) FROM entries WHERE seed = ? AND (best_distance > ?"
             " OR (best_distance = ? AND best_score > ?))"},
            {&ping_, "SELECT 1"},
        };
        for (const auto& [statement, sql] : all) {
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement->S,
                                   nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    // Brings the schema to the last version, one transaction a step.
    bool Migrate(std::string& error) {
        if (!Exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)", error)) {
            return false;
        }
        for (;;) {
            // Takes the write lock before the version is read, so two processes starting together
            // cannot both apply the same step: the second waits, then reads the version the first
            // left.
            if (!Exec("BEGIN IMMEDIATE", error)) {
                return false;
            }
            int64_t version = 0;
            sqlite3_stmt* s = nullptr;
            // Each step adds a row, so the highest is the current version; an empty table counts
            // as 0.
            sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(version), 0) FROM board_schema", -1, &s,
                               nullptr);
            if (s && sqlite3_step(s) == SQLITE_ROW) {
                version = sqlite3_column_int64(s, 0);
            }
            sqlite3_finalize(s);
            const int64_t last = std::size(Migrations);
            if (version > last) {
                Exec("ROLLBACK", error);
                error = "the database's schema (version " + std::to_string(version) +
                        ") is newer than this board's (" + std::to_string(last) + ")";
                return false;
            }
            if (version == last) {
                return Exec("COMMIT", error);
            }
            // Version n is brought forward by Migrations[n]: a new file at 0 runs the first entry
            // and records 1, and the next pass finds nothing left to do. The step and its version
            // row share a transaction, so a crash leaves both or neither. Each migration must end
            // with a semicolon, because the INSERT is appended to it.
            const std::string step = std::string(Migrations[version]) +
                                     "INSERT INTO board_schema (version) VALUES (" +
                                     std::to_string(version + 1) + ");";
            if (!Exec(step.c_str(), error) || !Exec("COMMIT", error)) {
                // The rollback gets its own string so that it cannot overwrite the error that
                // caused it.
                std::string ignored;
                Exec("ROLLBACK", ignored);
                error = "schema version " + std::to_string(version + 1) + ": " + error;
                return false;
            }
        }
    }

    Stored Put(const Entry& e, std::string& error) {
        sqlite3_stmt* s = insert_.S;
        // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the entry and the
        // games string must stay alive until the bindings are cleared below.
        sqlite3_bind_text(s, 1, e.Id.data(), static_cast<int>(e.Id.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, e.Seed);
        sqlite3_bind_int64(s, 3, e.Ticks);
        sqlite3_bind_text(s, 4, e.Name.data(), static_cast<int>(e.Name.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 5, e.Link.data(), static_cast<int>(e.Link.size()), SQLITE_STATIC);
        const std::string games = GamesText(e.Games);
        sqlite3_bind_text(s, 6, games.data(), static_cast<int>(games.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 7, e.Best.Distance);
        sqlite3_bind_int64(s, 8, e.Best.Score);
        sqlite3_bind_int(s, 9, e.Best.Goal ? 1 : 0);
        sqlite3_bind_int64(s, 10, e.TopScore);
        sqlite3_bind_int64(s, 11, e.Posted);
        const int code = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (code != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            return Kind(code);
        }
        // A duplicate id is no error: ON CONFLICT DO NOTHING finishes normally with no row
        // changed, and the entry already stored stays as it was.
        return sqlite3_changes(db_) == 1 ? Stored::Ok : Stored::Existing;
    }

    Stored Get(const std::string& id, Entry& entry, std::string& error) {
        sqlite3_stmt* s = get_.S;
        sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        std::vector<Entry> found;
        // The id is the primary key, so at most one row comes back. The caller's entry is written
        // only when one is found.
        const Stored stored = Rows(s, found, error);
        if (stored != Stored::Ok) {
            return stored;
        }
        if (found.empty()) {
            return Stored::NotFound;
        }
        entry = std::move(found.front());
        return Stored::Ok;
    }

    Stored Top(uint32_t seed, Order order, int limit, std::vector<Entry>& entries,
               std::string& error) {
        sqlite3_stmt* s = order == Order::Distance ? byDistance_.S : byScore_.S;
        sqlite3_bind_int64(s, 1, seed);
        sqlite3_bind_int(s, 2, limit);
        return Rows(s, entries, error);
    }

    // Counts the entries strictly better by distance, then by score, and adds one. For a best of
    // 120 and 40, against 130 and 5, 120 and 50, and 120 and 40, two are better, so the rank is 3;
    // equal games share a rank.
    Stored Rank(uint32_t seed, const Game& best, int64_t& rank, std::string& error) {
        sqlite3_stmt* s = rank_.S;
        sqlite3_bind_int64(s, 1, seed);
        sqlite3_bind_int64(s, 2, best.Distance);
        sqlite3_bind_int64(s, 3, best.Distance);
        sqlite3_bind_int64(s, 4, best.Score);
        const int code = sqlite3_step(s);
        if (code == SQLITE_ROW) {
            rank = sqlite3_column_int64(s, 0) + 1;
        } else {
            error = sqlite3_errmsg(db_);
        }
        // The step stopped on a row, so the statement is still open; the reset ends its read
        // transaction, which would otherwise hold back WAL checkpoints.
        sqlite3_reset(s);
        return code == SQLITE_ROW ? Stored::Ok : Kind(code);
    }

    bool Ping(std::string& error) {
        const int code = sqlite3_step(ping_.S);
        sqlite3_reset(ping_.S);
        if (code != SQLITE_ROW) {
            error = sqlite3_errmsg(db_);
        }
        return code == SQLITE_ROW;
    }

private:
    static std::string Text(sqlite3_stmt* s, int column) {
        const auto* text = sqlite3_column_text(s, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(s, column)))
                    : std::string();
    }

    // Runs a bound statement that selects Columns and appends its rows to entries. It also resets
    // the statement and drops its bindings, so callers only bind. After a failure midway, the rows
    // already read remain in entries.
    Stored Rows(sqlite3_stmt* s, std::vector<Entry>& entries, std::string& error) {
        int code;
        while ((code = sqlite3_step(s)) == SQLITE_ROW) {
            Entry& e = entries.emplace_back();
            e.Id = Text(s, 0);
            e.Seed = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
            e.Ticks = sqlite3_column_int64(s, 2);
            e.Name = Text(s, 3);
            e.Link = Text(s, 4);
            ReadGames(Text(s, 5), e.Games);
            e.Best = {static_cast<int32_t>(sqlite3_column_int64(s, 6)),
                      static_cast<int32_t>(sqlite3_column_int64(s, 7)),
                      sqlite3_column_int(s, 8) != 0};
            e.TopScore = static_cast<int32_t>(sqlite3_column_int64(s, 9));
            e.Posted = sqlite3_column_int64(s, 10);
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (code != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            return Kind(code);
        }
        return Stored::Ok;
    }

    sqlite3* db_ = nullptr;
    Statement insert_, get_, byDistance_, byScore_, rank_, ping_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqlite(const std::string& path, int64_t maxMegabytes,
                                    std::string& error) {
    std::error_code problem;
    const auto folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path, and there is no folder to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, problem);
        if (problem) {
            error = folder.string() + ": " + problem.message();
            return nullptr;
        }
    }
    auto storage = std::make_unique<PooledStorage<Connection>>();
    for (int i = 0; i < Connections; ++i) {
        auto connection = std::make_unique<Connection>();
        if (!connection->Open(path, maxMegabytes, error) ||
            (i == 0 && !connection->Migrate(error)) || !connection->Prepare(error)) {
            error = path + ": " + error;
            return nullptr;
        }
        storage->Connections.Add(std::move(connection));
    }
    return storage;
}
