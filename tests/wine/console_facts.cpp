// console_facts.exe PROGRAM [ARGS...]: runs PROGRAM as cmd.exe runs a
// program of the window subsystem, in a console (made here) and with no
// standard handles, then prints what that console shows, a line each with
// its trailing blanks cut, and last "status N". A program that has not
// ended within 60 s (a message box waiting for a click, say) is ended, and
// the last line is "status unended".
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                            size, nullptr, nullptr);
    }
    return narrow;
}

// The arguments after this program's own, quoted for a command line.
std::wstring ChildCommandLine() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring line;
    for (int i = 1; argv && i < count; ++i) {
        const std::wstring argument = argv[i];
        if (!line.empty()) {
            line += L' ';
        }
        line += argument.find_first_of(L" \t") == std::wstring::npos ? argument
                                                                     : L"\"" + argument + L"\"";
    }
    LocalFree(argv);
    return line;
}

}  // namespace

int main() {
    std::wstring command = ChildCommandLine();
    if (command.empty()) {
        std::fputs("usage: console_facts.exe PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    // Our results go to the standard output we were given; the console is
    // a new one, the program's only way out.
    const HANDLE results = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "cannot make a console (error %lu)\n", GetLastError());
        return 1;
    }
    // Rows wide enough that no message wraps.
    SetConsoleScreenBufferSize(GetStdHandle(STD_OUTPUT_HANDLE), {400, 200});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three null
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", Narrow(command).c_str(),
                     GetLastError());
        return 1;
    }
    std::string status = "unended";
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = std::to_string(code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string shown;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console, &info)) {
        std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
        for (SHORT y = 0; y <= info.dwCursorPosition.Y && y < info.dwSize.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), {0, y},
                                        &read);
            std::wstring line(row.data(), read);
            line.erase(line.find_last_not_of(L' ') + 1);
            shown += Narrow(line) + "\n";
        }
    }
    // The last row is where the cursor waits: empty after a whole line.
    while (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "\n\n") == 0) {
        shown.pop_back();
    }
    if (shown == "\n") {
        shown.clear();
    }
    shown += "status " + status + "\n";
    DWORD written = 0;
    WriteFile(results, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    return 0;
}
