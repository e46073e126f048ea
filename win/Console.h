// The standard output and error of a program of the window subsystem.
#pragma once

#include <windows.h>

#include <string>

// Writes `text` whole to the standard handle `which` (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE): the one the program's starter gave it, else the console
// of the program that started it. A window program started from cmd.exe has
// no standard handles, only that console. False when there is neither, or
// the write failed.
bool WriteStandard(DWORD which, const std::string& text);
