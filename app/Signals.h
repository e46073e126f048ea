// The signals that ask the game to end: SIGINT (Ctrl+C), SIGTERM (a system
// shutting down, kill) and SIGHUP (the terminal went away).
#pragma once

namespace Signals {

// From now on the first of them is kept for Caught(), and the loop ends the
// game at its next turn; a second one ends the program at once, as if nothing
// caught it (the files being written removed). One that was ignored when the
// program started stays ignored (nohup). A pipe whose reader has gone and a
// file size limit fail the write instead of killing the program.
void Catch();

// The number of the signal caught, or 0.
int Caught();

// "SIGINT", "SIGTERM", "SIGHUP".
const char* NameOf(int signal);

}  // namespace Signals
