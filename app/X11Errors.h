// Errors of the X connection that need not end the program.
#pragma once

// SDL 2.26 wakes its own event wait with a message sent to the game's window
// over a second connection. When the window closes at once, the X server may
// take that message after the window has gone, and Xlib's default handler
// would then end the program with status 1 as SDL closes its connections.
// Call before SDL starts its video: SDL chains its own handler to this one
// and puts this one back when it quits. That one error is ignored; every
// other goes to the handler that was there.
void IgnoreLateWakeups();

// Xlib ends the program when the connection to the X server breaks (the
// server ended, or killed the game's connection), with a message of its own
// that does not name the game. Call before SDL starts its video: the game's
// message then comes first, Xlib's after it, on the one line (Xlib's own
// takes two lines when it tells of a fatal IO error).
void ExplainLostDisplay();
