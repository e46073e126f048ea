#include "app/Signals.h"

#include <signal.h>

#include "host/OutputFile.h"

namespace {

volatile sig_atomic_t caught = 0;

constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnSignal(int signal) {
    if (caught == 0) {
        caught = signal;
        return;
    }
    // Asked twice: the player means it, whatever the game may be stuck on.
    // The record is then lost, and its file beside its place goes too.
    OutputFile::RemoveTemporaries();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);  // taken as the handler returns
}

}  // namespace

namespace Signals {

void Catch() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // A write that blocks (a record on a pipe) goes on; the loop sees the
    // signal when it returns.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : Handled) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : Handled) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
    // A record on a pipe whose reader has gone, or beyond a file size limit,
    // fails its write, which is told, instead of killing the game.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int Caught() {
    return caught;
}

const char* NameOf(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace Signals
