#include "app/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

XErrorHandler previous = nullptr;
XIOErrorHandler previousIo = nullptr;

int Handle(Display* display, XErrorEvent* error) {
    // Both must match: a BadWindow from another request still reaches the earlier handler.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return previous(display, error);
}

// Xlib's words as its handler writes them, kept apart from stderr until the
// program ends: they may take two lines, and the game's messages take one.
int caught = -1;
int savedStderr = -1;
bool catching = false;

// At exit: stderr back, and Xlib's words on the game's line, each line break
// and the indent after it one blank. What Xlib wrote past 1 KiB is left out.
void WriteCaught() {
    if (!catching) {
        return;
    }
    std::fflush(stderr);
    char text[1024];
    const ssize_t got = pread(caught, text, sizeof text, 0);
    dup2(savedStderr, STDERR_FILENO);
    std::string line;
    bool broken = false;
    for (ssize_t i = 0; i < got; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            broken = true;
        } else if (!broken || (c != ' ' && c != '\t')) {
            if (broken && !line.empty()) {
                line += ' ';
            }
            broken = false;
            line += c;
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Sends stderr to a file in memory until the program ends; where that cannot
// be had, stderr stays as it is and Xlib's words go there as they are.
void CatchStderr() {
    caught = memfd_create("xlib-says", MFD_CLOEXEC);
    savedStderr = caught < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStderr >= 0 && std::atexit(WriteCaught) == 0) {
        catching = dup2(caught, STDERR_FILENO) >= 0;
    }
}

int LostDisplay(Display* display) {
    std::fprintf(stderr,
                 "hekiraplane: lost the connection to the display %s (its X server has ended or "
                 "closed it); the game ends here. Xlib says: ",
                 DisplayString(display));
    std::fflush(stderr);
    if (caught < 0) {
        CatchStderr();
    }
    return previousIo(display);  // Xlib's own message, then the end of the program
}

}  // namespace

void IgnoreLateWakeups() {
    // A second install would store Handle as its own predecessor, and passing an error on would
    // recurse without end.
    if (!previous) {
        previous = XSetErrorHandler(Handle);
    }
}

void ExplainLostDisplay() {
    if (!previousIo) {
        previousIo = XSetIOErrorHandler(LostDisplay);
    }
}
