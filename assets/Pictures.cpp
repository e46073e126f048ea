#include "assets/Pictures.h"

const Pictures& BuiltInPictures() {
    static const Pictures pictures;
    return pictures;
}

std::span<const EmbeddedBitmap> EmbeddedBitmaps() { return {}; }
