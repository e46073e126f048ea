// link_facts.exe FILE.lnk: what Windows reads from a shortcut, for the Wine
// tests: its target, working folder and icon, one "name value" line each.
// Exit status 1 when the file is not a shortcut.
#include <windows.h>
// after windows.h
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

namespace {

void Print(const char* name, const wchar_t* value) {
    char utf8[MAX_PATH * 4] = {};
    WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s %s\n", name, utf8);
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        std::fputs("usage: link_facts FILE.lnk\n", stderr);
        return 2;
    }
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        FAILED(file->Load(arguments[1], STGM_READ))) {
        std::fputs("not a shortcut that Windows can read\n", stderr);
        return 1;
    }
    wchar_t text[MAX_PATH] = {};
    link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
    Print("target", text);
    link->GetWorkingDirectory(text, MAX_PATH);
    Print("folder", text);
    int index = 0;
    link->GetIconLocation(text, MAX_PATH, &index);
    Print("icon", text);
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}
