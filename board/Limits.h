// Posts from one client: a token bucket each, refilled steadily.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class PostLimit {
public:
    PostLimit(double perMinute, int burst) : perSecond_(perMinute / 60), burst_(burst) {}

    // Takes a token for `client`; returns 0 when one was there, else the
    // seconds until one will be.
    int Take(const std::string& client) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        if (buckets_.size() >= MostClients) {
            Forget(now);
        }
        auto [it, added] = buckets_.try_emplace(client, Bucket{double(burst_), now});
        Bucket& bucket = it->second;
        Refill(bucket, now);
        if (bucket.Tokens >= 1) {
            bucket.Tokens -= 1;
            return 0;
        }
        return static_cast<int>((1 - bucket.Tokens) / perSecond_) + 1;
    }

private:
    struct Bucket {
        double Tokens;
        std::chrono::steady_clock::time_point Filled;
    };
    // Clients remembered at once: past it, those whose bucket is full again
    // are forgotten (they would start full anyway), and if that is not
    // enough, all of them.
    static constexpr size_t MostClients = 100000;

    void Refill(Bucket& bucket, std::chrono::steady_clock::time_point now) const {
        const double seconds = std::chrono::duration<double>(now - bucket.Filled).count();
        bucket.Tokens = std::min<double>(burst_, bucket.Tokens + seconds * perSecond_);
        bucket.Filled = now;
    }

    void Forget(std::chrono::steady_clock::time_point now) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            Refill(it->second, now);
            it = it->second.Tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
        if (buckets_.size() >= MostClients) {
            buckets_.clear();
        }
    }

    const double perSecond_;
    const int burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};
