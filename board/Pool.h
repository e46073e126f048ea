// A few database connections, each used by one thread at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "board/Storage.h"

template <typename Connection>
class Pool {
public:
    void Add(std::unique_ptr<Connection> connection) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
        ready_.notify_one();
    }

    // Borrowed for a scope; given back when it ends.
    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.Add(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() { return connection_.get(); }
        Connection& operator*() { return *connection_; }

    private:
        Pool& pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease Take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !idle_.empty(); });
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// The storage over a pool of one database's connections: each call borrows
// one, and an entry already stored is read back on the connection that found it.
template <typename Connection>
class PooledStorage : public Storage {
public:
    Pool<Connection> Connections;

    Stored Put(const Entry& entry, Entry& existing, std::string& error) override {
        auto c = Connections.Take();
        const Stored stored = c->Put(entry, error);
        if (stored == Stored::Existing && c->Get(entry.Id, existing, error) != Stored::Ok) {
            return Stored::Failed;
        }
        return stored;
    }
    Stored Get(const std::string& id, Entry& entry, std::string& error) override {
        return Connections.Take()->Get(id, entry, error);
    }
    Stored Top(uint32_t seed, Order order, int limit, std::vector<Entry>& entries,
               std::string& error) override {
        return Connections.Take()->Top(seed, order, limit, entries, error);
    }
    Stored Rank(uint32_t seed, const Game& best, int64_t& rank, std::string& error) override {
        return Connections.Take()->Rank(seed, best, rank, error);
    }
    bool Healthy(std::string& error) override { return Connections.Take()->Ping(error); }
};
