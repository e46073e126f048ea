#include "board/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "host/KeyScript.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The most a verifier reads as one run: the largest key script any reader takes.
constexpr size_t MostRecord = KeyScriptLimit;
// The most a verifier may take to start.
constexpr std::chrono::seconds StartBound{60};
// Its answer: a line per game at most.
constexpr size_t MostAnswer = 64 + MostGames * 40;

bool WriteAll(int fd, const char* data, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote, size -= static_cast<size_t>(wrote);
    }
    return true;
}

// Reads one line of at most `most` bytes before the deadline; false on EOF,
// a timeout or a line too long.
// The processor time a process has had, in seconds; -1 when it cannot be read.
double ProcessorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    // After the name: state (3rd field) ... utime is the 14th, stime the 15th.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::atoll(field.c_str());
        } else if (i == 15) {
            system = std::atoll(field.c_str());
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads one line of at most `most` bytes before the deadline, and before
// `overdue` says so (asked every tenth of a second); false on EOF, either
// of those, or a line too long.
bool ReadLine(int fd, std::string& buffer, std::string& line, size_t most,
              Clock::time_point deadline, bool& late,
              const std::function<bool()>& overdue = nullptr) {
    late = false;
    for (;;) {
        if (const auto newline = buffer.find('\n'); newline != std::string::npos) {
            line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            return true;
        }
        if (buffer.size() > most) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            late = true;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return false;
        }
        if (ready == 0) {
            if (overdue && overdue()) {
                late = true;
                return false;
            }
            continue;
        }
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(got));
    }
}

template <typename Number>
bool Word(std::string_view& text, Number& value) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

// A verifier keeps to what one replay needs: no files written, no core
// files, few descriptors, bounded memory (but under a sanitizer, whose
// shadow memory is address space it reserves up front).
void Confine() {
    const auto limit = [](int resource, rlim_t value) {
        const rlimit bound{value, value};
        setrlimit(resource, &bound);
    };
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_NOFILE, 8);
#ifndef __SANITIZE_ADDRESS__
    limit(RLIMIT_AS, rlim_t{1} << 30);
#endif
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // Replays take whatever the cores have left once the board has answered its reads.
    setpriority(PRIO_PROCESS, 0, 19);
}

}  // namespace

int RunVerifier(long parent) {
    // A board that dies takes its verifiers with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        return 1;
    }
    // Nothing of the board's (its clients' sockets, its database) stays open here.
    close_range(3, ~0U, 0);
    Confine();
    signal(SIGPIPE, SIG_IGN);
    std::string buffer, line;
    const auto forever = Clock::time_point::max();
    // Started: a run's time is its own from here on.
    if (!WriteAll(1, "ready\n", 6, forever)) {
        return 0;
    }
    for (;;) {
        bool late = false;
        if (!ReadLine(0, buffer, line, 32, forever, late)) {
            return 0;  // the board closed our input
        }
        size_t size = 0;
        std::string_view header(line);
        if (!Word(header, size) || size > MostRecord) {
            return 1;
        }
        while (buffer.size() < size) {
            char chunk[65536];
            const ssize_t got = ::read(0, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return 1;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        const std::string record = buffer.substr(0, size);
        buffer.erase(0, size);

        std::string answer, error;
        KeyScript script;
        RunResult result;
        const auto refuse = [](std::string why) {
            for (char& c : why) {
                c = c == '\n' || c == '\r' ? ' ' : c;  // one line
            }
            return "error " + why;
        };
        if (!ParseKeyScript(record, script, error)) {
            answer = refuse(error);
        } else if (auto problem = ReplayRun(script, result)) {
            answer = refuse(*problem);
        } else {
            answer =
                "ok " + std::to_string(result.Ticks) + " " + std::to_string(result.Games.size());
            for (const Game& game : result.Games) {
                answer += "\n" + std::to_string(game.Distance) + " " + std::to_string(game.Score) +
                          " " + (game.Goal ? "1" : "0");
            }
        }
        answer += "\n";
        if (!WriteAll(1, answer.data(), answer.size(), forever)) {
            return 0;
        }
    }
}

struct VerifierPool::Job {
    std::string Record;
    std::promise<Answer> Done;
};

VerifierPool::VerifierPool(std::string program, int jobs, int queue, int seconds)
    : program_(std::move(program)), queue_(static_cast<size_t>(queue)), seconds_(seconds) {
    for (int i = 0; i < jobs; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

size_t VerifierPool::Waiting() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

size_t VerifierPool::Verifying() {
    std::lock_guard lock(mutex_);
    return verifying_;
}

VerifierPool::Answer VerifierPool::Verify(std::string record) {
    auto job = std::make_shared<Job>();
    job->Record = std::move(record);
    auto done = job->Done.get_future();
    {
        std::lock_guard lock(mutex_);
        if (jobs_.size() >= queue_) {
            return {Outcome::Full,
                    "every verifier is busy and " + std::to_string(queue_) + " runs are waiting",
                    {}};
        }
        jobs_.push_back(job);
    }
    ready_.notify_one();
    return done.get();
}

bool VerifierPool::Start(Child& child, std::string& error) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("no pipe for a verifier: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("no pipe for a verifier: ") + std::strerror(errno);
        close(in[0]), close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>("--verifier"),
                    const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int status = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]), close(out[1]);
    if (status != 0) {
        error = "cannot start a verifier " + program_ + ": " + std::strerror(status);
        close(in[1]), close(out[0]);
        return false;
    }
    child = {pid, in[1], out[0]};
    // However slowly a new process starts on a busy machine, that is not the run's time.
    std::string buffer, line;
    bool late = false;
    if (!ReadLine(child.Out, buffer, line, 16, Clock::now() + StartBound, late) ||
        line != "ready") {
        Stop(child);
        error = late
                    ? "a verifier did not start within " + std::to_string(StartBound.count()) + " s"
                    : "a verifier stopped as it started";
        return false;
    }
    return true;
}

void VerifierPool::Stop(Child& child) {
    if (child.Pid > 0) {
        kill(child.Pid, SIGKILL);
        int status = 0;
        while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (child.In >= 0) {
        close(child.In);
    }
    if (child.Out >= 0) {
        close(child.Out);
    }
    child = {};
}

VerifierPool::Answer VerifierPool::Run(Child& child, const std::string& record) {
    // A run may take --verify-timeout seconds of the processor: on a busy
    // machine its verifier, which gives way to everything, may wait far
    // longer for them, up to ten times as long.
    const auto deadline = Clock::now() + std::chrono::seconds(10 * int64_t{seconds_});
    const double start = ProcessorSeconds(child.Pid);
    const auto overdue = [&] { return ProcessorSeconds(child.Pid) - start > seconds_; };
    const std::string frame = std::to_string(record.size()) + "\n" + record;
    std::string buffer, line;
    bool late = false;
    Answer answer;
    if (!WriteAll(child.In, frame.data(), frame.size(), deadline) ||
        !ReadLine(child.Out, buffer, line, MostAnswer, deadline, late, overdue)) {
        // Whatever it was doing, this one is done with.
        Stop(child);
        answer.What = Outcome::Failed;
        answer.Error = late
                           ? "the run took longer than " + std::to_string(seconds_) + " s to verify"
                           : "the verifier stopped on this run";
        return answer;
    }
    std::string_view text(line);
    if (text.starts_with("error ")) {
        answer.What = Outcome::Refused;
        answer.Error = std::string(text.substr(6));
        return answer;
    }
    size_t games = 0;
    if (!text.starts_with("ok ") || !(text.remove_prefix(3), Word(text, answer.Result.Ticks)) ||
        !Word(text, games) || games > MostGames) {
        Stop(child);
        return {Outcome::Failed, "the verifier gave an answer it should not", {}};
    }
    for (size_t i = 0; i < games; ++i) {
        Game game;
        int goal = 0;
        std::string_view g;
        if (!ReadLine(child.Out, buffer, line, MostAnswer, deadline, late) ||
            (g = line, !Word(g, game.Distance) || !Word(g, game.Score) || !Word(g, goal))) {
            Stop(child);
            return {Outcome::Failed, "the verifier gave an answer it should not", {}};
        }
        game.Goal = goal != 0;
        answer.Result.Games.push_back(game);
    }
    answer.What = Outcome::Done;
    return answer;
}

void VerifierPool::Work() {
    Child child;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                break;
            }
            job = jobs_.front();
            jobs_.pop_front();
            ++verifying_;
        }
        Answer answer;
        std::string error;
        if (child.Pid < 0 && !Start(child, error)) {
            answer = {Outcome::Failed, error, {}};
        } else {
            answer = Run(child, job->Record);
        }
        {
            std::lock_guard lock(mutex_);
            --verifying_;
        }
        job->Done.set_value(std::move(answer));
    }
    Stop(child);
    // Posts still waiting are told the board is going.
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_) {
        job->Done.set_value({Outcome::Full, "the board is stopping", {}});
    }
    jobs_.clear();
}
