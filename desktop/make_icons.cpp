// hekira-make-icons DIR: writes DIR/64x64/hekiraplane.png and
// DIR/128x128/hekiraplane.png from the embedded level plane picture.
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
std::string WriteIcon(const std::filesystem::path& path, int size,
                      const std::vector<unsigned char>& rgba) {
    const std::vector<unsigned char> png = EncodePngRgba(rgba.data(), size, size);
    if (png.empty()) {
        return path.string() + ": cannot encode the picture";
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return path.string() + ": cannot write the file (" + std::strerror(errno) + ")";
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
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
    for (int scale : {1, 2}) {
        const int size = pictures.pctPlane.Width * scale;
        const auto path = std::filesystem::path(argv[1]) /
                          (std::to_string(size) + "x" + std::to_string(size)) / "hekiraplane.png";
        const std::string error =
            WriteIcon(path, size, MaskedIcon(pictures.pctPlane, pictures.pctPlaneMask, scale));
        if (!error.empty()) {
            return Fail(error);
        }
    }
    return 0;
}
