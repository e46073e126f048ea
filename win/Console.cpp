#include "win/Console.h"

namespace {

// The starter's console, attached to once and kept for the program's life;
// INVALID_HANDLE_VALUE where there is none.
HANDLE ParentConsole() {
    static const HANDLE console = [] {
        // Access denied: the program has a console already (Wine hands a
        // window program its starter's), which CONOUT$ names all the same.
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

}  // namespace

bool WriteStandard(DWORD which, const std::string& text) {
    HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        handle = ParentConsole();
    }
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}
