// The board's HTTP side: the API, the page when a folder is given, and the
// limits that keep it answering.
#pragma once

#include "board/Options.h"
#include "board/Storage.h"
#include "board/Verifier.h"

// Serves until SIGINT or SIGTERM; returns the exit status.
int Serve(const Options& options, Storage& storage, VerifierPool& verifiers);
