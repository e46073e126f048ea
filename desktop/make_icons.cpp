// hekira-make-icons DIR: writes DIR/64x64/hekiraplane.png,
// DIR/128x128/hekiraplane.png and DIR/hekiraplane.ico (16 to 256 pixels, for
// the Windows programs) from the embedded level plane picture.
// hekira-make-icons --web DIR: the web page's icons from the same picture:
// DIR/icon-64.png (its favicon), DIR/icon-192.png, DIR/icon-512.png and
// DIR/icon-maskable-512.png (on the sky's colour, inside the middle circle
// that a launcher's mask always keeps).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "desktop/Icon.h"
#include "platform/png.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "hekira-make-icons: %s\n", message.c_str());
    return 1;
}

// Returns an error message, or an empty string when the file is written whole.
std::string WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return path.string() + ": cannot write the file (" + std::strerror(errno) + ")";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        return path.string() + ": cannot write the file (" +
               std::strerror(written ? errno : writeError) + ")";
    }
    return {};
}

std::string WriteIcon(const std::filesystem::path& path, int size,
                      const std::vector<unsigned char>& rgba) {
    const std::vector<unsigned char> png = EncodePngRgba(rgba.data(), size, size);
    if (png.empty()) {
        return path.string() + ": cannot encode the picture";
    }
    return WriteFile(path, png);
}

// The stage's light blue sky.
constexpr COLORREF Sky = 0x00FFC0C0;

int WebIcons(const std::filesystem::path& dir) {
    const Pictures& pictures = BuiltInPictures();
    const Picture& plane = pictures.pctPlane;
    const Picture& mask = pictures.pctPlaneMask;
    for (int scale : {1, 3, 8}) {
        const std::string name = "icon-" + std::to_string(plane.Width * scale) + ".png";
        const std::string error =
            WriteIcon(dir / name, plane.Width * scale, MaskedIcon(plane, mask, scale));
        if (!error.empty()) {
            return Fail(error);
        }
    }
    // 256 of 512 pixels: the square's corners stay inside the circle of
    // 40 % of the size that every mask keeps.
    const std::string error =
        WriteIcon(dir / "icon-maskable-512.png", 512, MaskedIconOn(plane, mask, 4, 512, Sky));
    return error.empty() ? 0 : Fail(error);
}

// The desktop entry's icons, and the same plane at the sizes Windows asks for.
int DesktopIcons(const std::filesystem::path& dir) {
    const Pictures& pictures = BuiltInPictures();
    std::vector<IcoImage> ico;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::vector<unsigned char> rgba =
            SizedIcon(pictures.pctPlane, pictures.pctPlaneMask, size, size);
        const std::vector<unsigned char> png = EncodePngRgba(rgba.data(), size, size);
        if (png.empty()) {
            return Fail("cannot encode the icon at " + std::to_string(size) + " pixels");
        }
        if (size == 64 || size == 128) {
            const auto path =
                dir / (std::to_string(size) + "x" + std::to_string(size)) / "hekiraplane.png";
            if (const std::string error = WriteFile(path, png); !error.empty()) {
                return Fail(error);
            }
        }
        ico.push_back({size, png});
    }
    const std::string error = WriteFile(dir / "hekiraplane.ico", IcoFile(ico));
    return error.empty() ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--web") {
        return WebIcons(argv[2]);
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: hekira-make-icons DIR\n       hekira-make-icons --web DIR\n", stderr);
        return 2;
    }
    return DesktopIcons(argv[1]);
}
