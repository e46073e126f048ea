// hekira-make-icons DIR: writes DIR/64x64/hekiraplane.png,
// DIR/128x128/hekiraplane.png and DIR/hekiraplane.ico (16 to 256 pixels, for
// the Windows programs) from the embedded level plane picture.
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: hekira-make-icons DIR\n", stderr);
        return 2;
    }
    const Pictures& pictures = BuiltInPictures();
    const std::filesystem::path dir = argv[1];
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
    if (const std::string error = WriteFile(dir / "hekiraplane.ico", IcoFile(ico));
        !error.empty()) {
        return Fail(error);
    }
    return 0;
}
