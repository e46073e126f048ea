// The board in a PostgreSQL database that several board processes share:
// the same queries as SQLite's, prepared once a connection; a post waits at
// most a few seconds for a lock another holds.
#include <libpq-fe.h>

#include <cstring>

#include "board/Pool.h"
#include "board/Storage.h"

namespace {

// The pool holds this many connections, so sixteen storage calls run at once and a seventeenth
// waits in Take until one is given back. Each board process sharing the database opens its own
// sixteen, which count against the server's limit.
constexpr int Connections = 16;

// A step's place is its version: the step at index 0 takes a database from version 0 to 1. New
// steps go at the end; a database that has recorded version 1 does not run that step again, so
// editing or reordering old steps would leave it different from a new one.
const char* const Migrations[] = {
    // 1: the entries, and the two orders a board is read in.
    "CREATE TABLE entries ("
    " id TEXT PRIMARY KEY, seed BIGINT NOT NULL, ticks BIGINT NOT NULL,"
    " name TEXT NOT NULL, link TEXT NOT NULL, games TEXT NOT NULL,"
    " best_distance INTEGER NOT NULL, best_score INTEGER NOT NULL, best_goal BOOLEAN NOT NULL,"
    " top_score INTEGER NOT NULL, posted BIGINT NOT NULL);"
    "CREATE INDEX entries_by_distance ON entries"
    " (seed, best_distance DESC, best_score DESC, posted, id);"
    "CREATE INDEX entries_by_score ON entries (seed, top_score DESC, best_distance DESC, posted, "
    "id);",
};

// Three places depend on this order: the values Put binds to $1 through $11, the SELECT lists, and
// the column numbers in Rows. Change them together.
constexpr const char* Columns =
    "id, seed, ticks, name, link, games, best_distance, best_score, best_goal, top_score, posted";

// What a failed query means for a post.
Stored Kind(const PGresult* result) {
    // No SQLSTATE means the server did not report the failure: the result is null because Run
    // could not reconnect, or the error is libpq's own.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) {
        return Stored::Failed;
    }
    if (std::strcmp(state, "53100") == 0 || std::strcmp(state, "53200") == 0) {
        return Stored::Full;  // disk full, out of memory
    }
    // The kinds matter to a client: a post that meets Busy is told to try again in 5 seconds, one
    // that meets Full in 60, and a plain failure in 30.
    if (std::strcmp(state, "55P03") == 0 || std::strcmp(state, "57014") == 0 ||
        std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0) {
        return Stored::Busy;  // a lock not had in time, a deadlock
    }
    return Stored::Failed;
}

// Owns a query's result until the scope ends. A null from Run can be wrapped as well: libpq's
// status and message functions read null as a fatal error, and PQclear ignores it.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    PGresult* operator*() const { return r_; }

private:
    PGresult* r_;
};

// One session with the database. It has no lock of its own and relies on the pool lending it to
// one thread at a time. Open comes first; after that the prepared statements go through Run, which
// mends a lost session.
class Connection {
public:
    ~Connection() { PQfinish(db_); }

    bool Open(const std::string& url, std::string& error) {
        // A failed connect still returns an object: the message is read from it, and the
        // destructor frees it.
        db_ = PQconnectdb(url.c_str());
        if (PQstatus(db_) != CONNECTION_OK) {
            error = PQerrorMessage(db_);
            return false;
        }
        // The server's notices ("already exists, skipping") are no news to a player.
        PQsetNoticeProcessor(
            db_, [](void*, const char*) {}, nullptr);
        return Setup(error);
    }

    // PQexec takes several statements in one string, which the migrations and the session's
    // settings rely on. Rows count as success too, because taking the advisory lock is a SELECT.
    bool Exec(const char* sql, std::string& error) {
        Result r(PQexec(db_, sql));
        if (PQresultStatus(*r) != PGRES_COMMAND_OK && PQresultStatus(*r) != PGRES_TUPLES_OK) {
            error = PQresultErrorMessage(*r);
            return false;
        }
        return true;
    }

    // All steps run in one transaction, so a failure leaves the schema as it was. The advisory
    // lock belongs to the transaction and goes with its COMMIT or ROLLBACK. On an empty database
    // the version reads 0 and last is 1: step 0 runs and records version 1. At the next start the
    // loop has nothing to do.
    bool Migrate(std::string& error) {
        // One board at a time brings the schema up; the others wait on the lock.
        if (!Exec("BEGIN", error) || !Exec("SELECT pg_advisory_xact_lock(4857001)", error) ||
            !Exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)", error)) {
            return Abandon(error);
        }
        // Read only once the lock is held: a board that waited for another must see the version
        // that one committed, or it would create the tables a second time.
        Result r(PQexec(db_, "SELECT COALESCE(MAX(version), 0) FROM board_schema"));
        if (PQresultStatus(*r) != PGRES_TUPLES_OK) {
            error = PQresultErrorMessage(*r);
            return Abandon(error);
        }
        int64_t version = std::strtoll(PQgetvalue(*r, 0, 0), nullptr, 10);
        const int64_t last = std::size(Migrations);
        // A database brought up by a newer board is refused rather than read with queries that may
        // not fit its tables.
        if (version > last) {
            error = "the database's schema (version " + std::to_string(version) +
                    ") is newer than this board's (" + std::to_string(last) + ")";
            return Abandon(error);
        }
        for (; version < last; ++version) {
            // The step and its version row go in together. Old rows stay in the table, which is
            // why the version is read as the MAX.
            const std::string step = std::string(Migrations[version]) +
                                     "INSERT INTO board_schema (version) VALUES (" +
                                     std::to_string(version + 1) + ");";
            if (!Exec(step.c_str(), error)) {
                error = "schema version " + std::to_string(version + 1) + ": " + error;
                return Abandon(error);
            }
        }
        return Exec("COMMIT", error);
    }

    // Only says that an entry exists, without reading it back: PooledStorage::Put does that with
    // Get on the same connection.
    Stored Put(const Entry& e, std::string& error) {
        // These strings must live until Run returns, since the array below only points into them.
        // All parameters travel as text.
        const std::string seed = std::to_string(e.Seed), ticks = std::to_string(e.Ticks),
                          games = GamesText(e.Games), distance = std::to_string(e.Best.Distance),
                          score = std::to_string(e.Best.Score), goal = e.Best.Goal ? "t" : "f",
                          top = std::to_string(e.TopScore), posted = std::to_string(e.Posted);
        const char* values[] = {e.Id.c_str(),   seed.c_str(),  ticks.c_str(),    e.Name.c_str(),
                                e.Link.c_str(), games.c_str(), distance.c_str(), score.c_str(),
                                goal.c_str(),   top.c_str(),   posted.c_str()};
        Result r(Run("put", 11, values));
        if (PQresultStatus(*r) != PGRES_COMMAND_OK) {
            error = PQresultErrorMessage(*r);
            return Kind(*r);
        }
        // ON CONFLICT DO NOTHING is no error: the insert succeeds with "0" rows when the id is
        // already there, and with "1" when this call stored it.
        return std::strcmp(PQcmdTuples(*r), "1") == 0 ? Stored::Ok : Stored::Existing;
    }

    // Fills `entry` only on Ok. Post in the server counts on this: it sets the id, name and seed
    // before its lookup and goes on using them after NotFound.
    Stored Get(const std::string& id, Entry& entry, std::string& error) {
        const char* values[] = {id.c_str()};
        std::vector<Entry> found;
        Result r(Run("get", 1, values));
        const Stored stored = Rows(*r, found, error);
        if (stored != Stored::Ok) {
            return stored;
        }
        if (found.empty()) {
            return Stored::NotFound;
        }
        entry = std::move(found.front());
        return Stored::Ok;
    }

    // Rows are added to the end of `entries`, so the caller passes an empty vector.
    Stored Top(uint32_t seed, Order order, int limit, std::vector<Entry>& entries,
               std::string& error) {
        const std::string s = std::to_string(seed), l = std::to_string(limit);
        const char* values[] = {s.c_str(), l.c_str()};
        Result r(Run(order == Order::Distance ? "by_distance" : "by_score", 2, values));
        return Rows(*r, entries, error);
    }

    // Counts the entries strictly better by distance, then score, and adds one, so equals share a
    // place. With bests 500/300, 500/200, 500/200 and 400/900, both 500/200 entries have one above
    // them and rank 2, and 400/900 ranks 4.
    Stored Rank(uint32_t seed, const Game& best, int64_t& rank, std::string& error) {
        const std::string s = std::to_string(seed), d = std::to_string(best.Distance),
                          sc = std::to_string(best.Score);
        const char* values[] = {s.c_str(), d.c_str(), sc.c_str()};
        Result r(Run("rank", 3, values));
        if (PQresultStatus(*r) != PGRES_TUPLES_OK || PQntuples(*r) != 1) {
            error = PQresultErrorMessage(*r);
            return Kind(*r);
        }
        rank = std::strtoll(PQgetvalue(*r, 0, 0), nullptr, 10) + 1;
        return Stored::Ok;
    }

    // Goes through Run like the other statements, so a health check also reconnects a session that
    // was lost.
    bool Ping(std::string& error) {
        Result r(Run("ping", 0, nullptr));
        if (PQresultStatus(*r) != PGRES_TUPLES_OK) {
            error = PQresultErrorMessage(*r);
            return false;
        }
        return true;
    }

    // The session's bounds, and the statements, once a connection.
    bool Setup(std::string& error);

private:
    // Returns false so that a caller can end with it. The rollback's own error is dropped, leaving
    // the first failure as the one reported.
    bool Abandon(const std::string& why) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        (void)why;
        return false;
    }

    bool SetupNow(std::string& error) {
        // These settings belong to the session and are lost with it, so Setup must run again after
        // each PQreset.
        if (!Exec("SET lock_timeout = '5s'; SET statement_timeout = '10s'", error)) {
            return false;
        }
        // Both board orders follow an index's columns, seed first, so the first rows can be read
        // without sorting the whole board. Ties go to the earlier post, then to the id, which
        // keeps the order the same from one read to the next.
        const std::string select = std::string("SELECT ") + Columns + " FROM entries ";
        const std::pair<const char*, std::string> all[] = {
            {"put",
             std::string("INSERT INTO entries (") + Columns +
                 ") VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11) ON CONFLICT (id) DO NOTHING"},
            {"get", select + "WHERE id = $1"},
            {"by_distance", select + "WHERE seed = $1 ORDER BY best_distance DESC,"
                                     " best_score DESC, posted, id LIMIT $2"},
            {"by_score", select + "WHERE seed = $1 ORDER BY top_score DESC, best_distance DESC,"
                                  " posted, id LIMIT $2"},
            {"rank",
             "SELECT COUNT(*) FROM entries WHERE seed = $1 AND (best_distance > $2"
             " OR (best_distance = $2 AND best_score > $3))"},
            {"ping", "SELECT 1"},
        };
        for (const auto& [name, sql] : all) {
            Result r(PQprepare(db_, name, sql.c_str(), 0, nullptr));
            if (PQresultStatus(*r) != PGRES_COMMAND_OK) {
                // The table may not be there yet, before the first migration.
                prepared_ = false;
                return true;
            }
        }
        prepared_ = true;
        return true;
    }

    // Runs a prepared statement, reconnecting once to a database that went away.
    PGresult* Run(const char* name, int count, const char* const* values) {
        // Statements live in the session, so one that is down or has none prepared is renewed
        // before use.
        if (PQstatus(db_) != CONNECTION_OK || !prepared_) {
            PQreset(db_);
            std::string ignored;
            if (PQstatus(db_) == CONNECTION_OK) {
                Setup(ignored);
            }
        }
        PGresult* r = PQexecPrepared(db_, name, count, values, nullptr, nullptr, 0);
        // The connection was lost during the statement, which may or may not have taken effect.
        // Sending it again is harmless: a put that had been stored comes back as Existing, and the
        // others only read.
        if (PQstatus(db_) != CONNECTION_OK) {
            PQclear(r);
            PQreset(db_);
            std::string ignored;
            if (PQstatus(db_) == CONNECTION_OK && Setup(ignored)) {
                r = PQexecPrepared(db_, name, count, values, nullptr, nullptr, 0);
            } else {
                r = nullptr;
            }
        }
        return r;
    }

    // The result stays the caller's to clear. Column numbers follow Columns.
    Stored Rows(PGresult* r, std::vector<Entry>& entries, std::string& error) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // A null result carries no message, so the connection's last one is given.
            error = r ? PQresultErrorMessage(r) : PQerrorMessage(db_);
            return Kind(r);
        }
        const auto number = [&](int row, int column) {
            return std::strtoll(PQgetvalue(r, row, column), nullptr, 10);
        };
        for (int row = 0; row < PQntuples(r); ++row) {
            Entry& e = entries.emplace_back();
            e.Id = PQgetvalue(r, row, 0);
            e.Seed = static_cast<uint32_t>(number(row, 1));
            e.Ticks = number(row, 2);
            e.Name = PQgetvalue(r, row, 3);
            e.Link = PQgetvalue(r, row, 4);
            ReadGames(PQgetvalue(r, row, 5), e.Games);
            e.Best = {static_cast<int32_t>(number(row, 6)), static_cast<int32_t>(number(row, 7)),
                      PQgetvalue(r, row, 8)[0] == 't'};
            e.TopScore = static_cast<int32_t>(number(row, 9));
            e.Posted = number(row, 10);
        }
        return Stored::Ok;
    }

    PGconn* db_ = nullptr;
    bool prepared_ = false;
};

bool Connection::Setup(std::string& error) {
    return SetupNow(error);
}

}  // namespace

std::unique_ptr<Storage> OpenPostgres(const std::string& url, std::string& error) {
    auto storage = std::make_unique<PooledStorage<Connection>>();
    // The first connection brings the schema up before the others open, so that theirs find the
    // tables. One failure gives up the whole storage, and the connections already opened close
    // with it.
    for (int i = 0; i < Connections; ++i) {
        auto connection = std::make_unique<Connection>();
        if (!connection->Open(url, error) ||
            (i == 0 && (!connection->Migrate(error) || !connection->Setup(error)))) {
            // libpq ends its messages with a newline, which would break the one-line report.
            while (!error.empty() && error.back() == '\n') {
                error.pop_back();
            }
            error = "the PostgreSQL database: " + error;
            return nullptr;
        }
        storage->Connections.Add(std::move(connection));
    }
    return storage;
}
