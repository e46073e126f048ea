/*
 * Answers the board's HTTP requests: takes in posted runs, has them replayed by the verifiers,
 * stores the outcome, and gives out ranked boards, single runs, the day's seed, a health report
 * and the page's files. Serve binds the address and listens until a signal comes. An accepted
 * connection passes through ConnectionPool to a thread, where BoardHttp reads its requests from a
 * BoundedStream and Board's routes answer them. Handlers run on several threads at once and share
 * the storage, the verifiers, the post limit and the cache. Routes and the page's address must be
 * set before listening begins.
 */
#include "board/Server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/Limits.h"
#include "host/RunBound.h"
#include "host/RunLink.h"
#include "host/Today.h"
#include "host/Words.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Given to the library as its payload bound and checked again in Post. Two refusals spell it out
// as 64 KB and must change with it.
constexpr size_t MostBody = 64 * 1024;
// A whole request: its body and room for its headers.
constexpr size_t MostRequest = MostBody + 32 * 1024;
// How long a connection may idle between requests; the wait for its first request is the longer,
// configured timeout.
constexpr int KeepAliveSeconds = 5;
constexpr size_t KeepAliveRequests = 100000;
// Also bounds the work of a board read by score, which asks the storage for a rank once per entry.
constexpr int MostLimit = 100;
constexpr int DefaultLimit = 20;
// How long a board read may be served from memory; a cache in front may keep it as long.
constexpr int FreshSeconds = 2;

// The page's own policy: its scripts, its module, its inline style, and
// nothing from elsewhere.
constexpr const char* PagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; connect-src 'self'; font-src 'self'; worker-src 'self'; "
    "manifest-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// Set once by each pool thread as it starts, and read in process_and_close_socket on the same
// thread. It carries the pool's choice past the library, whose task has no place for it.
thread_local bool Shedding = false;  // this connection is one too many

// A connection's reads and writes, each bounded as a whole: a request must
// arrive within the timeout, however slowly its bytes come, and a reply
// must leave within it.
class BoundedStream : public httplib::Stream {
public:
    // The deadline is not set yet: NextRequest must come before the first read.
    BoundedStream(int fd, std::chrono::seconds timeout) : fd_(fd), timeout_(timeout) {}

    // Starts a new request's time and count. The buffer is left alone, since it may already hold
    // the start of this request, read together with the end of the one before.
    void NextRequest() {
        deadline_ = Clock::now() + timeout_;
        writing_ = false;
        taken_ = 0;
    }

    // Bytes of the next request already read from the socket.
    bool Buffered() const { return start_ < end_; }
    // A request went past the most one may be: the connection is not worth keeping.
    bool Overflowed() const { return overflowed_; }

    // Buffered bytes count as readable: the socket may have nothing more to say, and polling it
    // would wait in vain.
    bool is_readable() const override { return Buffered() || Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }

    // Reads through a buffer: the library reads a request's lines a byte at a time.
    ssize_t read(char* ptr, size_t size) override {
        // Once the reply has begun the deadline is the reply's, so no more of the request is read
        // until NextRequest.
        if (writing_) {
            return -1;
        }
        if (!Buffered()) {
            if (!Wait(POLLIN)) {
                return -1;
            }
            ssize_t got;
            do {
                got = ::recv(fd_, buffer_, sizeof buffer_, 0);
            } while (got < 0 && errno == EINTR);
            // Zero, the client having closed its side, is passed on as it is; only a failure is
            // negative.
            if (got <= 0) {
                return got;
            }
            start_ = 0, end_ = static_cast<size_t>(got);
        }
        // Counts bytes as they are handed out, not as they arrive, so a following request's bytes
        // in the buffer are charged to that request.
        const size_t given = std::min(size, end_ - start_);
        // However many headers it has, a request is no larger than a post may be.
        if ((taken_ += given) > MostRequest) {
            // The rest of this request is still unread and would be taken for the start of
            // another, so the connection loop ends on this flag.
            overflowed_ = true;
            return -1;
        }
        std::memcpy(ptr, buffer_ + start_, given);
        start_ += given;
        return static_cast<ssize_t>(given);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // Only the first write of a reply sets the deadline; later writes share it, so a client
        // that reads slowly cannot stretch it.
        if (!writing_) {
            writing_ = true;
            deadline_ = Clock::now() + timeout_;  // the reply has its own time
        }
        size_t done = 0;
        while (done < size) {
            if (!Wait(POLLOUT)) {
                return -1;
            }
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE, which by default ends the whole process. A send may also take only part of
            // the bytes, hence the loop.
            const ssize_t sent = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent <= 0) {
                return -1;
            }
            done += static_cast<size_t>(sent);
        }
        return static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(::getsockname, ip, port);
    }
    socket_t socket() const override { return fd_; }

private:
    // Waits for the socket within what is left of the deadline, worked out anew each time. With a
    // timeout of 10 seconds and a byte every 3, the waits allowed are 10, 7, 4 and 1 seconds, and
    // then the request fails, though no single pause was long.
    bool Wait(short events) const {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{fd_, events, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // An error or a hang-up also makes poll return above zero; the recv or send that
            // follows reports it.
            return ready > 0;
        }
    }

    // One body for getpeername and getsockname, which take the same arguments. If the call fails
    // the address stays empty and the port 0.
    template <typename Get>
    void Address(Get get, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear(), port = 0;
        if (get(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        char text[INET6_ADDRSTRLEN] = "";
        if (address.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    const int fd_;
    const std::chrono::seconds timeout_;
    Clock::time_point deadline_;
    bool writing_ = false;
    size_t taken_ = 0;  // bytes of this request
    bool overflowed_ = false;
    char buffer_[4096];
    size_t start_ = 0, end_ = 0;
};

// A fixed number of connections served at once, as many more waiting; any
// beyond are answered 503 at once by a thread of their own.
class ConnectionPool : public httplib::TaskQueue {
public:
    // Starts one thread more than asked: the last one only answers the connections turned away.
    explicit ConnectionPool(int threads) : most_(static_cast<size_t>(threads)) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { Work(false); });
        }
        threads_.emplace_back([this] { Work(true); });
    }

    // With 256 threads, the waiting queue takes a connection while fewer than 512 are being served
    // or waiting; the next one goes to the shedder.
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            // Served and waiting together, so that the cap does not hang on how soon a thread
            // wakes.
            (active_ + waiting_.size() < 2 * most_ ? waiting_ : shed_).push_back(std::move(fn));
        }
        // Both queues share one condition variable. Waking a single thread might wake one that
        // watches the other queue, and the new connection would be left lying.
        ready_.notify_all();
    }

    // Threads leave only when their queue is empty, so connections already accepted are still
    // dealt with before the joins return.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

private:
    // Each thread watches one queue for its whole life: the shedder the connections over the cap,
    // the others the waiting ones.
    void Work(bool shedder) {
        Shedding = shedder;
        auto& queue = shedder ? shed_ : waiting_;
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !queue.empty(); });
                // Woken with an empty queue: the pool is stopping.
                if (queue.empty()) {
                    return;
                }
                fn = std::move(queue.front());
                queue.pop_front();
                // Raised under the same lock that takes the connection off the queue, so enqueue
                // cannot see it missing from both counts. The shedder's connections are not
                // counted.
                active_ += shedder ? 0 : 1;
            }
            // Runs without the lock, since a connection may last as long as its client keeps it
            // alive.
            fn();
            if (!shedder) {
                std::lock_guard lock(mutex_);
                --active_;
            }
        }
    }

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> waiting_, shed_;
    size_t active_ = 0;  // connections being served
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Replaces the library's handling of an accepted socket, so that each connection gets a
// BoundedStream and is closed only after Linger.
class BoardHttp : public httplib::Server {
public:
    explicit BoardHttp(int timeoutSeconds) : timeout_(timeoutSeconds) {}

    // The library listens with a backlog of 5: clients that connect at
    // once would wait a second for their SYN to be sent again.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    // Each connection, with its requests' bounds.
    bool process_and_close_socket(socket_t sock) override {
        if (Shedding) {
            // Sent without reading the request. Content-Length counts the last line, its newline
            // included, so the two must change together. MSG_DONTWAIT keeps one slow client from
            // holding up the single shedding thread.
            static constexpr char Busy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                "Retry-After: 1\r\nConnection: close\r\nContent-Length: 47\r\n\r\n"
                "{\"error\":\"the board has too many connections\"}\n";
            ::send(sock, Busy, sizeof Busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else {
            // A reply goes out in a few writes: none of them waits for the last one's ACK.
            const int on = 1;
            ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // One stream for the whole connection: its buffer carries over what a client sent
            // ahead of its next request.
            BoundedStream stream(sock, timeout_);
            for (size_t count = KeepAliveRequests; count > 0; --count) {
                // Between two requests a connection may idle a while, no more.
                pollfd p{sock, POLLIN, 0};
                const int wait = count == KeepAliveRequests ? static_cast<int>(timeout_.count())
                                                            : KeepAliveSeconds;
                // A request already in the buffer is served at once; poll sees only the socket and
                // could time out while one is waiting here.
                if (!stream.Buffered() && ::poll(&p, 1, wait * 1000) <= 0) {
                    break;
                }
                // Called after the idle wait, so that waiting does not eat into the request's own
                // time.
                stream.NextRequest();
                bool closed = false;
                // The last request allowed, at count 1, tells the library to close the connection.
                // A failed, closing or oversized request ends the loop too.
                if (!process_request(stream, count == 1, closed, [](httplib::Request&) {}) ||
                    closed || stream.Overflowed()) {
                    break;
                }
            }
        }
        Linger(sock);
        ::close(sock);
        return true;
    }

    // A client still sending (a body too large, a request refused half
    // read) would see its connection reset before it read the answer: its
    // bytes are taken and dropped a moment first.
    static void Linger(int sock) {
        ::shutdown(sock, SHUT_WR);
        pollfd p{sock, POLLIN, 0};
        // Most of the cost is avoided here: with nothing waiting to be read, the connection closes
        // without delay.
        if (::poll(&p, 1, 0) <= 0) {
            return;
        }
        // Three bounds end the draining: one second in all, about a megabyte, or 100 milliseconds
        // without a byte.
        const auto until = Clock::now() + std::chrono::seconds(1);
        char sink[16384];
        for (size_t dropped = 0; dropped < (1 << 20) && Clock::now() < until;) {
            if (::poll(&p, 1, 100) <= 0) {
                break;
            }
            const ssize_t got = ::recv(sock, sink, sizeof sink, 0);
            if (got <= 0) {
                break;
            }
            dropped += static_cast<size_t>(got);
        }
    }

    const std::chrono::seconds timeout_;
};

// Board reads served from memory for a moment: a board read many times a
// second is made once.
class BoardCache {
public:
    // Whether `body` holds the board to give: a fresh one, or the one kept
    // while another thread makes it anew. False: this thread makes it.
    bool Find(const std::string& key, std::string& body) {
        // Three outcomes: an absent key makes the caller read the database, a fresh one is served,
        // and a stale one goes to the first caller to renew while the others get the old body. A
        // caller told false is expected to call Keep when it has the board.
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        const auto it = kept_.find(key);
        if (it == kept_.end()) {
            // Nothing old to give, so every thread asking before the first Keep makes the board
            // itself.
            return false;
        }
        Kept& kept = it->second;
        if (now >= kept.Until) {
            // One thread reads the database; the others give what was kept meanwhile.
            if (kept.Making == Clock::time_point{} || now - kept.Making > MakingBound) {
                // Marks the board as being made. If the maker fails and never calls Keep, the mark
                // lapses after MakingBound and another caller takes over.
                kept.Making = now;
                return false;
            }
        }
        body = kept.Body;
        return true;
    }
    void Keep(const std::string& key, const std::string& body) {
        std::lock_guard lock(mutex_);
        // Seeds and limits come from the request, so the number of keys must be bounded. Emptying
        // the cache costs only the next reads.
        if (kept_.size() >= MostKept) {
            kept_.clear();
        }
        // Also clears Making, which ends the turn of the thread that made the board.
        kept_[key] = {Clock::now() + std::chrono::seconds(FreshSeconds), {}, body};
    }
    // A new entry on the seed's board: the next read of it makes it anew.
    void Forget(uint32_t seed) {
        std::lock_guard lock(mutex_);
        // The slash ends the seed, so that forgetting 12 leaves "123/d/20" alone. The map is
        // sorted, so all orders and limits of one seed lie together from the prefix on.
        const std::string prefix = std::to_string(seed) + "/";
        for (auto it = kept_.lower_bound(prefix);
             it != kept_.end() && it->first.starts_with(prefix); ++it) {
            // Expires the board but keeps its body, which other threads can still be given while
            // one makes it anew.
            it->second.Until = {};
        }
    }

private:
    static constexpr size_t MostKept = 4096;
    // A thread that has not made its board by then has failed: another tries.
    static constexpr auto MakingBound = std::chrono::seconds(5);
    struct Kept {
        Clock::time_point Until;
        Clock::time_point Making;  // since when a thread makes it anew; zero: none
        std::string Body;
    };
    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

// Wall-clock time, because it is stored and compared across restarts; the deadlines here use the
// steady clock instead.
int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", "application/json");
}

// Sends a reason as JSON. It must not be cached, since the same request may succeed a moment
// later. A retryAfter of 0 sends no Retry-After header.
void Refuse(httplib::Response& res, int status, const std::string& reason, int retryAfter = 0) {
    if (retryAfter > 0) {
        res.set_header("Retry-After", std::to_string(retryAfter));
    }
    res.set_header("Cache-Control", "no-store");
    // A reason may carry text taken from the request. With `replace`, bytes that are not valid
    // UTF-8 are substituted, where the default would throw.
    Reply(res, status,
          json{{"error", reason}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The deepest nesting of a JSON text outside its strings: a body is refused
// before it is parsed when it nests deeper than a post ever does.
int Depth(std::string_view text) {
    // Counts brackets without matching them; whether the text is JSON is the parser's to say.
    // {"run":"[[","a":[1]} gives 2, since the brackets inside the string are passed over.
    int depth = 0, most = 0;
    bool quoted = false, escaped = false;
    for (char c : text) {
        if (quoted) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '{' || c == '[') {
            most = std::max(most, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return most;
}

// Removes spaces and tabs only; other white space stays. A text of nothing but blanks becomes
// empty.
std::string Trim(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && blank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

class Board {
public:
    // Keeps references to all three arguments, which must outlive the board.
    Board(const Options& options, Storage& storage, VerifierPool& verifiers)
        : options_(options),
          storage_(storage),
          verifiers_(verifiers),
          limit_(options.PostsPerMinute, options.PostBurst),
          pageUrl_(options.PageUrl) {}

    // Links name the page this board serves, at the address it answers on.
    void ServePageAt(const std::string& host, int port) {
        const bool any = host == "0.0.0.0" || host == "::" || host.empty();
        const std::string shown = any ? "127.0.0.1" : host;
        pageUrl_ = "http://" + (shown.find(':') != std::string::npos ? "[" + shown + "]" : shown) +
                   ":" + std::to_string(port) + "/";
    }

    // The handlers hold `this`, so the board must stay where it is for as long as the server
    // answers.
    void Route(httplib::Server& http) {
        // Runs before each route and lets routing go on. Refusals therefore carry the CORS headers
        // as well, and a page from an allowed origin can read the reason.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            Common(req, res);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.Post("/api/runs",
                  [this](const httplib::Request& req, httplib::Response& res) { Post(req, res); });
        http.Get("/api/board",
                 [this](const httplib::Request& req, httplib::Response& res) { Read(req, res); });
        // Takes any text without a slash as an id; One checks its form.
        http.Get(R"(/api/runs/([^/]*))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     One(req.matches[1], res);
                 });
        http.Get("/api/today", [](const httplib::Request&, httplib::Response& res) { Today(res); });
        http.Get("/healthz",
                 [this](const httplib::Request&, httplib::Response& res) { Health(res); });
        http.Options(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // A browser's preflight: Common has already put in the CORS headers, so only the
            // status is left to say.
            res.status = Allowed(req) ? 204 : 403;
        });
        // Added after the other GET routes, because the library tries them in order and this
        // pattern matches every path.
        if (!options_.Site.empty()) {
            http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
                Page(req, res);
            });
        }
        // What the library answers by itself (a body too large, no such
        // path) gets a reason too.
        http.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                // The library comes here for refusals made by the routes too. Those already have
                // their JSON reason, which must not be overwritten.
                if (!res.body.empty()) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                const int status = res.status;
                const char* why = status == 413   ? "the body is larger than 64 KB"
                                  : status == 404 ? "no such thing here"
                                  : status == 414 ? "the address is too long"
                                  : status == 405 ? "not a method this path takes"
                                                  : "the request is not one the board reads";
                Refuse(res, status, why);
                return httplib::Server::HandlerResponse::Handled;
            }));
    }

private:
    // Headers every answer has, and CORS for the origins allowed.
    void Common(const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (!req.path.starts_with("/api/")) {
            return;
        }
        // Sent whether or not the origin is allowed: the answer's headers depend on Origin, and a
        // cache must not hand one origin's answer to another.
        res.set_header("Vary", "Origin");
        if (Allowed(req) && req.has_header("Origin")) {
            // Names the asking origin alone, because the header has room for one origin and not a
            // list.
            res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
            res.set_header("Access-Control-Allow-Methods", "GET, POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Access-Control-Expose-Headers", "Retry-After");
            res.set_header("Access-Control-Max-Age", "600");
        }
    }

    // Compares the whole origin exactly, scheme and port included. With no origins configured,
    // none is allowed.
    bool Allowed(const httplib::Request& req) const {
        const std::string origin = req.get_header_value("Origin");
        for (const std::string& allowed : options_.Origins) {
            if (origin == allowed) {
                return true;
            }
        }
        return false;
    }

    // Gives the address the post limit counts by.
    std::string Client(const httplib::Request& req) const {
        if (options_.Forwarded) {
            // The proxy in front adds the address it saw last.
            const std::string hops = req.get_header_value("X-Forwarded-For");
            if (!hops.empty()) {
                // "a, b" gives "b". Without a comma, rfind's npos plus one wraps to 0 and the
                // whole value is used. The cut at 64 characters bounds the key kept for each
                // client.
                return Trim(hops.substr(hops.rfind(',') + 1)).substr(0, 64);
            }
        }
        return req.remote_addr;
    }

    // Checks run from cheap to dear: headers, size, rate, nesting, parsing, the lookup and last
    // the replay, which may take many seconds. Keep that order when adding one.
    void Post(const httplib::Request& req, httplib::Response& res) {
        std::string type = req.get_header_value("Content-Type");
        type = type.substr(0, type.find(';'));
        for (char& c : type) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (Trim(type) != "application/json") {
            return Refuse(res, 415, "a post is JSON: Content-Type: application/json");
        }
        if (req.body.size() > MostBody) {
            return Refuse(res, 413, "the body is larger than 64 KB");
        }
        // Taken before the body is parsed, so posts that turn out malformed count against the
        // client too. The result is the seconds to wait, 0 when the post may go on.
        if (const int wait = limit_.Take(Client(req))) {
            return Refuse(res, 429, "too many posts: try again in " + std::to_string(wait) + " s",
                          wait);
        }
        if (Depth(req.body) > 4) {
            return Refuse(res, 400, "the body is not a post: it nests too deep");
        }
        // Parses without exceptions: a bad text comes back as a discarded value.
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded()) {
            return Refuse(res, 400, "the body is not JSON");
        }
        if (!body.is_object() || !body.contains("run") || !body["run"].is_string()) {
            return Refuse(res, 400, "the body has no \"run\": a run's link or its record's text");
        }
        std::string name;
        // The name is optional: missing or null leaves it empty and unchecked.
        if (body.contains("name") && !body["name"].is_null()) {
            if (!body["name"].is_string()) {
                return Refuse(res, 400, "the name is not a string");
            }
            name = Trim(body["name"].get<std::string>());
            if (auto problem = CheckName(name)) {
                return Refuse(res, 400, *problem);
            }
        }
        KeyScript script;
        std::string error;
        if (!ParseRecord(body["run"].get<std::string>(), script, error)) {
            return Refuse(res, 400, "the run cannot be read: " + error);
        }
        if (!script.Seed) {
            return Refuse(res, 400, "the run names no seed");
        }
        if (!script.End) {
            return Refuse(res, 400, "the run has no end: a record says how many ticks it played");
        }
        if (*script.End > MostRunTicks) {
            return Refuse(res, 400, RunTooLong());
        }
        // The id comes from the script written out again, not from the text posted, so two texts
        // that read as the same script are one run. The name has no part in it.
        const std::string record = KeyScriptText(script);
        Entry entry;
        entry.Id = RunId(record);
        entry.Name = name;
        entry.Seed = *script.Seed;
        // Posted before: the run is there, whatever name comes with it now.
        switch (storage_.Get(entry.Id, entry, error)) {
            case Stored::Ok:
                // The stored entry has replaced the one begun above, so the answer shows the name
                // it was first posted under. Nothing is replayed.
                return Answer(res, 200, entry);
            case Stored::NotFound:
                break;
            case Stored::Busy:
                return Refuse(res, 503, "the board's database is busy", 5);
            default:
                Say("cannot look a run up: " + error);
                return Refuse(res, 503, "the board cannot store the run now", 30);
        }
        if (auto problem = MakeRunLink(script, pageUrl_, entry.Link)) {
            return Refuse(res, 400, "the run has no link: " + *problem);
        }
        // This thread waits for the replay to finish, so a post holds its connection's place in
        // the pool meanwhile. The verifier gets the same text the id was made from.
        VerifierPool::Answer verified = verifiers_.Verify(record);
        switch (verified.What) {
            case VerifierPool::Outcome::Done:
                break;
            case VerifierPool::Outcome::Refused:
                return Refuse(res, 400, "the run cannot be played: " + verified.Error);
            // A full queue empties soon, so the client is told to come back in 5 seconds; after a
            // failure, in 30.
            case VerifierPool::Outcome::Full:
                return Refuse(res, 503, verified.Error, 5);
            case VerifierPool::Outcome::Failed:
                return Refuse(res, 503, verified.Error, 30);
        }
        // Without a game there is no distance or score to place on a board.
        if (verified.Result.Games.empty()) {
            return Refuse(res, 400, "the run plays no game: Space on the title starts one");
        }
        entry.Ticks = verified.Result.Ticks;
        entry.Games = std::move(verified.Result.Games);
        entry.Posted = NowMilliseconds();
        Rate(entry);
        Entry existing;
        switch (storage_.Put(entry, existing, error)) {
            case Stored::Ok:
                cache_.Forget(entry.Seed);
                return Answer(res, 201, entry);
            // Another post of the same run was stored while this one was being replayed. The first
            // one stands, and this client gets it with 200 rather than 201.
            case Stored::Existing:
                return Answer(res, 200, existing);
            case Stored::Full:
                return Refuse(res, 503, "the board's disk is full", 60);
            case Stored::Busy:
                return Refuse(res, 503, "the board's database is busy", 5);
            default:
                Say("cannot store a run: " + error);
                return Refuse(res, 503, "the board cannot store the run now", 30);
        }
    }

    // The rank is asked for at reply time and not stored, since later posts change it; for the
    // same reason the answer is not cached. If it cannot be had it is 0, and the post still
    // succeeds because the run is already stored.
    void Answer(httplib::Response& res, int status, Entry& entry) {
        std::string error;
        if (storage_.Rank(entry.Seed, entry.Best, entry.Rank, error) != Stored::Ok) {
            entry.Rank = 0;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_header("Location", "/api/runs/" + entry.Id);
        Reply(res, status, EntryJson(entry));
    }

    void Read(const httplib::Request& req, httplib::Response& res) {
        uint32_t seed = 0;
        if (req.has_param("seed")) {
            if (auto problem =
                    ParseNumber<uint32_t>(req.get_param_value("seed"), 0, UINT32_MAX, seed)) {
                return Refuse(res, 400, "seed: " + *problem);
            }
        } else {
            seed = TodaysSeed();
        }
        Order order = Order::Distance;
        if (req.has_param("by")) {
            const std::string by = req.get_param_value("by");
            if (by != "distance" && by != "score") {
                return Refuse(res, 400, "by: distance or score");
            }
            order = by == "score" ? Order::Score : Order::Distance;
        }
        int limit = DefaultLimit;
        if (req.has_param("limit")) {
            if (auto problem =
                    ParseNumber<int>(req.get_param_value("limit"), 1, MostLimit, limit)) {
                return Refuse(res, 400, "limit: " + *problem);
            }
        }
        // Must begin with the seed and a slash, which Forget searches for. Defaults are written
        // in, so a request for seed 42 alone and one that adds by=distance and limit=20 share
        // "42/d/20".
        const std::string key = std::to_string(seed) + "/" + (order == Order::Score ? "s" : "d") +
                                "/" + std::to_string(limit);
        std::string body;
        if (!cache_.Find(key, body)) {
            std::vector<Entry> entries;
            std::string error;
            // Nothing is kept on failure, so an older body, if there is one, can go on serving the
            // other readers.
            if (storage_.Top(seed, order, limit, entries, error) != Stored::Ok) {
                Say("cannot read the board: " + error);
                return Refuse(res, 503, "the board cannot be read now", 5);
            }
            body = "{\"seed\":" + std::to_string(seed) + ",\"by\":\"" +
                   (order == Order::Score ? "score" : "distance") + "\",\"entries\":[";
            for (size_t i = 0; i < entries.size(); ++i) {
                Entry& e = entries[i];
                if (order == Order::Distance) {
                    // Ties share a place: the rank is one more than those above.
                    const bool tied = i > 0 && e.Best.Distance == entries[i - 1].Best.Distance &&
                                      e.Best.Score == entries[i - 1].Best.Score;
                    // Counted from the list, which is already in rank order from the first place
                    // down. Bests of 900/400, 900/400 and 700/100 get 1, 1 and 3, the same ranks
                    // the storage would count.
                    e.Rank = tied ? entries[i - 1].Rank : static_cast<int64_t>(i) + 1;
                } else if (storage_.Rank(seed, e.Best, e.Rank, error) != Stored::Ok) {
                    e.Rank = 0;
                }
                body += (i ? "," : "") + EntryJson(e);
            }
            body += "]}";
            cache_.Keep(key, body);
        }
        res.set_header("Cache-Control", "public, max-age=" + std::to_string(FreshSeconds));
        Reply(res, 200, body);
    }

    void One(const std::string& id, httplib::Response& res) {
        // Anything but 32 lower-case hex digits cannot be an id here and is answered 404 without a
        // query.
        const bool hex =
            id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
        Entry entry;
        std::string error;
        const Stored stored = hex ? storage_.Get(id, entry, error) : Stored::NotFound;
        if (stored == Stored::NotFound) {
            return Refuse(res, 404, "no run of that id on this board");
        }
        if (stored != Stored::Ok) {
            return Refuse(res, 503, "the board cannot be read now", 5);
        }
        // As in Answer, a missing rank does not hold back the run.
        if (storage_.Rank(entry.Seed, entry.Best, entry.Rank, error) != Stored::Ok) {
            entry.Rank = 0;
        }
        res.set_header("Cache-Control", "public, max-age=" + std::to_string(FreshSeconds));
        Reply(res, 200, EntryJson(entry));
    }

    static uint32_t TodaysSeed() {
        CivilDate date;
        TodayDate(date);  // a bad HEKIRA_DATE was told at start
        return TodaySeed(date.Year, date.Month, date.Day);
    }

    static void Today(httplib::Response& res) {
        CivilDate date;
        TodayDate(date);
        res.set_header("Cache-Control", "public, max-age=60");
        Reply(res, 200,
              json{{"date", FormatDate(date)}, {"seed", TodaySeed(date.Year, date.Month, date.Day)}}
                  .dump());
    }

    void Health(httplib::Response& res) {
        std::string error;
        res.set_header("Cache-Control", "no-store");
        // Only the database decides the status. The verifiers' counts are for information, and a
        // full queue still reports ok.
        if (!storage_.Healthy(error)) {
            return Refuse(res, 503, "the database does not answer");
        }
        Reply(res, 200,
              json{{"ok", true},
                   {"waiting", verifiers_.Waiting()},
                   {"verifying", verifiers_.Verifying()}}
                  .dump());
    }

    // The page's files, and nothing outside its folder.
    void Page(const httplib::Request& req, httplib::Response& res) {
        namespace fs = std::filesystem;
        std::string path = req.path;
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
            path.find('\\') != std::string::npos) {
            return Refuse(res, 404, "no such page");
        }
        // A folder's address stands for the index.html in it.
        if (path.back() == '/') {
            path += "index.html";
        }
        for (size_t at = 0; (at = path.find("/..", at)) != std::string::npos; ++at) {
            // Refuses ".." only as a whole part of the path: "/a/../b" and "/a/.." are turned
            // away, while "/..a" is an ordinary name.
            if (at + 3 == path.size() || path[at + 3] == '/') {
                return Refuse(res, 404, "no such page");
            }
        }
        std::error_code problem;
        const fs::path root = fs::canonical(options_.Site, problem);
        const fs::path file = fs::canonical(fs::path(options_.Site) / path.substr(1), problem);
        // Canonical paths have their symbolic links resolved, so a link that leads out of the
        // folder fails the prefix test. The slash at the end matters: without it, a root of
        // /srv/site would also match /srv/site2/x.
        const std::string inside = root.string() + "/";
        if (problem || !file.string().starts_with(inside) || !fs::is_regular_file(file, problem)) {
            return Refuse(res, 404, "no such page");
        }
        // 64 MB: a file is read into memory whole before it is sent.
        constexpr uintmax_t MostFile = 64 << 20;
        const uintmax_t size = fs::file_size(file, problem);
        std::ifstream in(file, std::ios::binary);
        // When the size could not be read, file_size returns a huge value; the string is then left
        // empty instead of trying to allocate that much.
        std::string content(problem || size > MostFile ? 0 : size, '\0');
        if (problem || size > MostFile ||
            !in.read(content.data(), static_cast<std::streamsize>(size))) {
            return Refuse(res, 404, "no such page");
        }
        static const std::map<std::string, std::string> Types = {
            {".html", "text/html; charset=utf-8"},
            {".js", "text/javascript; charset=utf-8"},
            {".wasm", "application/wasm"},
            {".woff2", "font/woff2"},
            {".txt", "text/plain; charset=utf-8"},
            {".png", "image/png"},
            {".webmanifest", "application/manifest+json"},
            {".json", "application/json"},
            {".svg", "image/svg+xml"},
            {".css", "text/css; charset=utf-8"},
            {".ico", "image/x-icon"},
        };
        const auto type = Types.find(file.extension().string());
        // The browser may keep a file but must ask before using it again, so a changed page shows
        // at the next visit.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("Content-Security-Policy", PagePolicy);
        res.set_header("Referrer-Policy", "no-referrer");
        // Together with the next header this makes the page cross-origin isolated, which browsers
        // require before they give a page shared memory.
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        // An unknown extension is sent as plain bytes; the nosniff header from Common keeps a
        // browser from guessing a type.
        res.set_content(std::move(content),
                        type == Types.end() ? "application/octet-stream" : type->second.c_str());
    }

    // The details of a storage error go to the log here, while the client gets only a general
    // reason.
    static void Say(const std::string& message) {
        std::fprintf(stderr, "hekiraplane-board: %s\n", Printable(message, 300).c_str());
    }

    const Options& options_;
    Storage& storage_;
    VerifierPool& verifiers_;
    PostLimit limit_;
    std::string pageUrl_;
    BoardCache cache_;
};

}  // namespace

// Returns the process's exit status: 0 after a signal or an orderly end, 1 when it cannot bind or
// listening fails. SIGINT and SIGTERM must already be blocked in every thread when it is called,
// or they would take their default action instead of reaching sigwait.
int Serve(const Options& options, Storage& storage, VerifierPool& verifiers) {
    BoardHttp http(options.TimeoutSeconds);
    const int connections = options.Connections;
    // The library calls this when it begins to listen, and deletes the queue itself.
    http.new_task_queue = [connections] { return new ConnectionPool(connections); };
    http.set_payload_max_length(MostBody);
    http.set_read_timeout(options.TimeoutSeconds);
    http.set_write_timeout(options.TimeoutSeconds);
    http.set_keep_alive_timeout(KeepAliveSeconds);
    http.set_keep_alive_max_count(KeepAliveRequests);
    Board board(options, storage, verifiers);
    board.Route(http);

    int port = options.Port;
    // With port 0 the system picks a free one; the page's links and the line printed below use the
    // port it gave.
    if (port == 0) {
        port = http.bind_to_any_port(options.Host);
    } else if (!http.bind_to_port(options.Host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "hekiraplane-board: cannot listen on %s:%d: %s\n",
                     Printable(options.Host).c_str(), options.Port, std::strerror(errno));
        return 1;
    }
    http.WidenBacklog();
    if (options.PageServed) {
        // Done before listening starts, because the handlers read the page's address without a
        // lock.
        board.ServePageAt(options.Host, port);
    }
    // SIGINT and SIGTERM stop the server between requests: one thread waits for them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    std::atomic<bool> signalled = false, finished = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stop, &signal);
        // Set before the server is stopped, so that once listening ends the main thread can tell a
        // signal from a failure.
        signalled = true;
        // A signal that comes before the server has begun to listen would
        // find nothing to stop: ask until it has stopped.
        while (!finished) {
            http.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool v6 = options.Host.find(':') != std::string::npos;
    std::printf("hekiraplane-board: listening on http://%s%s%s:%d/ (%d verifiers)\n", v6 ? "[" : "",
                Printable(options.Host).c_str(), v6 ? "]" : "", port, options.Jobs);
    std::fflush(stdout);
    // Blocks here until the server is stopped or fails.
    const bool served = http.listen_after_bind();
    finished = true;
    if (!signalled) {
        kill(getpid(), SIGTERM);  // the waiter's signal, so that it ends too
    }
    // The waiter uses locals of this function by reference, so it must end before they do.
    waiter.join();
    if (!served && !signalled) {
        std::fprintf(stderr, "hekiraplane-board: stopped answering: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
