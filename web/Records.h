// What the page's two record entries share: the record last read, which
// watching takes over.
#pragma once

#include "host/KeyScript.h"

// The record the page last read (HekiraRecordRead), whole.
KeyScript& RecordRead();
