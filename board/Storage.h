// Where the board keeps its entries: one small interface, SQLite (one file)
// or PostgreSQL (a database several boards share). Every query is a prepared
// statement; uniqueness is the database's key, never a check in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Entry.h"

enum class Stored {
    Ok,        // done; for Put, the entry is new
    Existing,  // Put: the run was there already (the stored entry is given back)
    NotFound,
    Full,    // the disk, or the database's bound, is full
    Busy,    // locked by another for longer than the board waits
    Failed,  // anything else: the error says what
};

enum class Order { Distance, Score };

class Storage {
public:
    virtual ~Storage() = default;
    // Stores a new entry, or gives back the one of the same id.
    virtual Stored Put(const Entry& entry, Entry& existing, std::string& error) = 0;
    virtual Stored Get(const std::string& id, Entry& entry, std::string& error) = 0;
    // A seed's best entries, best first (Rank left at 0).
    virtual Stored Top(uint32_t seed, Order order, int limit, std::vector<Entry>& entries,
                       std::string& error) = 0;
    // 1 + the entries of the seed whose best game is better than `best`.
    virtual Stored Rank(uint32_t seed, const Game& best, int64_t& rank, std::string& error) = 0;
    // Whether the database answers.
    virtual bool Healthy(std::string& error) = 0;
};

// Opens the database (making the file and its folder for SQLite) and brings
// its schema up to date; null, with the reason in `error`, when it cannot.
std::unique_ptr<Storage> OpenSqlite(const std::string& path, int64_t maxMegabytes,
                                    std::string& error);
std::unique_ptr<Storage> OpenPostgres(const std::string& url, std::string& error);
