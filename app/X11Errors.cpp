/*
 * Puts two handlers in front of Xlib's process-wide ones, each keeping the handler it displaced to
 * pass errors on to.
 */
#include "app/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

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

int LostDisplay(Display* display) {
    std::fprintf(stderr,
                 "hekiraplane: lost the connection to the display %s (its X server has ended or "
                 "closed it); the game ends here. Xlib says: ",
                 DisplayString(display));
    std::fflush(stderr);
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
