// Runs are replayed in verifier processes, one run at a time each: the
// game's state is global, so two replays cannot share a process. A verifier
// is the board program itself, started with --verifier, fed over pipes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/Replay.h"

// The verifier's side: reads runs from standard input and answers on
// standard output until its input closes. Returns the exit status.
int RunVerifier(long parent);

class VerifierPool {
public:
    enum class Outcome {
        Done,     // Result holds the games
        Refused,  // the run is at fault: Error says why
        Full,     // the queue is full: try again later
        Failed,   // the verifier crashed or took too long: Error says which
    };
    struct Answer {
        Outcome What = Outcome::Failed;
        std::string Error;
        RunResult Result;
    };

    // `program`: the board's own executable.
    VerifierPool(std::string program, int jobs, int queue, int seconds);
    ~VerifierPool();

    // Replays a record's canonical text; blocks until it is done.
    Answer Verify(std::string record);

    // Runs waiting for a verifier, and runs being verified, for /healthz.
    size_t Waiting();
    size_t Verifying();

private:
    struct Job;
    struct Child {
        int Pid = -1;
        int In = -1;   // its standard input
        int Out = -1;  // its standard output
    };
    void Work();
    bool Start(Child& child, std::string& error);
    static void Stop(Child& child);
    Answer Run(Child& child, const std::string& record);

    const std::string program_;
    const size_t queue_;
    const int seconds_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    size_t verifying_ = 0;
    std::vector<std::thread> workers_;
};
