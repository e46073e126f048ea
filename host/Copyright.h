// What every program's --version prints after its name and version.
#pragma once

inline constexpr const char* Copyright =
    "Copyright (c) 2026 The HekiraPlane authors\n"
    "MIT licence: see LICENSE\n";
