// file_facts.exe FILE: what Windows reads from a program's resources, for
// the Wine tests: the sizes of its icon and its version strings, one "name
// value" line each. Exit status 1 when the file cannot be read as a program.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    // The length -1 makes the call read up to the terminating null and write one as well.
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

#pragma pack(push, 2)
// The packing keeps an entry at 14 bytes, as it is stored. Default alignment would pad it to 16,
// and entries after the first would be read from the wrong place.
struct GroupEntry {  // GRPICONDIRENTRY
    BYTE Width, Height, Colors, Reserved;
    WORD Planes, BitCount;
    DWORD Bytes;
    WORD Id;
};
#pragma pack(pop)

// The icon group's sizes, and whether each image makes an icon.
void Icons(HMODULE file) {
    HRSRC group = FindResourceW(file, L"HEKIRAPLANE", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    // The pointer leads into the loaded module, so it needs no freeing but must not be used after
    // FreeLibrary.
    const auto* data =
        group ? static_cast<const BYTE*>(LockResource(LoadResource(file, group))) : nullptr;
    std::printf("icon-sizes");
    int loaded = 0, count = 0;
    if (data) {
        // The group starts with three WORDs, the third being the number of images; the entries
        // follow at byte 6.
        count = reinterpret_cast<const WORD*>(data)[2];
        const auto* entries = reinterpret_cast<const GroupEntry*>(data + 6);
        for (int i = 0; i < count; ++i) {
            // A byte cannot hold 256, so the format stores that width as 0.
            const int side = entries[i].Width == 0 ? 256 : entries[i].Width;
            std::printf(" %d", side);
            HRSRC image = FindResourceW(file, MAKEINTRESOURCEW(entries[i].Id), MAKEINTRESOURCEW(3));
            // A missing image has its size printed but is not counted as loaded.
            if (!image) {
                continue;
            }
            auto* bits = static_cast<BYTE*>(LockResource(LoadResource(file, image)));
            HICON icon = CreateIconFromResourceEx(bits, SizeofResource(file, image), TRUE,
                                                  0x00030000, side, side, 0);
            if (icon) {
                ++loaded;
                DestroyIcon(icon);
            }
        }
    }
    // The leading newline ends the icon-sizes line. Without a group that line has no sizes and
    // this one says 0 of 0.
    std::printf("\nicons-loaded %d of %d\n", loaded, count);
}

void Versions(const wchar_t* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<BYTE> info(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, info.data())) {
        std::printf("version none\n");
        return;
    }
    for (const wchar_t* name :
         {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription", L"CompanyName",
          L"LegalCopyright", L"OriginalFilename"}) {
        // 0409 is US English and 04B0 is Unicode; strings stored under another language are not
        // found and print no line.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        UINT length = 0;
        // The value points into info and is not freed separately.
        if (VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
            std::printf("%s %s\n", Utf8(name).c_str(), Utf8(value).c_str());
        }
    }
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        std::fputs("usage: file_facts FILE\n", stderr);
        return 2;
    }
    // Mapped as data, the file's resources can be read without running its code.
    HMODULE file = LoadLibraryExW(arguments[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file) {
        std::fprintf(stderr, "cannot read %s as a program\n", Utf8(arguments[1]).c_str());
        return 1;
    }
    Icons(file);
    Versions(arguments[1]);
    // Comes after Icons, which reads straight from the mapped file.
    FreeLibrary(file);
    return 0;
}
