// hekiraplane-board: a board of runs, each verified by replaying it in the game.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "board/Options.h"
#include "board/Server.h"
#include "board/Storage.h"
#include "board/Verifier.h"
#include "host/Copyright.h"
#include "host/Today.h"
#include "host/Words.h"

namespace {

// Hands `status` back so that a caller can report and return in one statement: 2 for bad options
// or an unusable date, 1 for what fails later.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "hekiraplane-board: %s\n", message.c_str());
    return status;
}

int Print(const std::string& text) {
    // Standard output is buffered, so a full disk may show only at the flush; without it the
    // program would exit with 0.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        return Fail(1, "cannot write standard output");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = ParseOptions(argc, argv, options)) {
        return Fail(2, *error);
    }
    // Comes before anything is printed or opened: a verifier's standard output is the pipe its
    // pool reads, and the first line there must be "ready".
    if (options.VerifierOf) {
        return RunVerifier(*options.VerifierOf);
    }
    switch (options.What) {
        case Request::Help:
            return Print(Usage);
        case Request::Version:
            return Print("hekiraplane-board " HEKIRA_VERSION "\n" + std::string(Copyright));
        case Request::Run:
            break;
    }
    CivilDate today;
    if (auto problem = TodayDate(today)) {
        return Fail(2, *problem);
    }
    // The verifiers are this very program.
    char self[PATH_MAX];
    // readlink adds no terminator; the byte held back leaves room for the one written below, even
    // when the path fills the rest.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return Fail(1, "cannot find this program's own file to start verifiers from");
    }
    self[length] = '\0';

    // Only the server's own waiter takes SIGINT and SIGTERM; a verifier gone
    // is seen on its pipe, not as SIGPIPE.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Threads and spawned processes inherit this mask, so it must be set before the pool below
    // starts its workers.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<Storage> storage;
    if (IsPostgres(options.Database)) {
        storage = OpenPostgres(options.Database, error);
    } else {
        std::string path = options.Database;
        if (path.empty()) {
            auto found = DefaultDatabase(error);
            if (!found) {
                return Fail(1, error);
            }
            path = *found;
        }
        storage = OpenSqlite(path, options.MaxDatabaseMegabytes, error);
    }
    if (!storage) {
        return Fail(1, Printable(error, 400));
    }
    // Declared after `storage`, so it is destroyed first: its workers are joined before the
    // database closes.
    VerifierPool verifiers(self, options.Jobs, options.Queue, options.VerifySeconds);
    return Serve(options, *storage, verifiers);
}
