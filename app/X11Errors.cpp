#include "app/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous = nullptr;

int Handle(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return previous(display, error);
}

}  // namespace

void IgnoreLateWakeups() {
    if (!previous) {
        previous = XSetErrorHandler(Handle);
    }
}
