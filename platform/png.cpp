#include "platform/png.h"

bool WritePng(const std::string&, const COLORREF*, int, int) { return false; }
