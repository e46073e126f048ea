// XXH3-64 with seed 0, on x86 through the widest vector unit this processor
// has (chosen at run time by libxxhash; the result is the same everywhere).
// Where there is no libxxhash (the Windows build), its header alone serves.
#pragma once

#ifdef HEKIRA_XXH_INLINE
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include <cstddef>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(HEKIRA_XXH_INLINE)
#include <xxh_x86dispatch.h>
inline uint64_t Xxh3(const void* data, size_t size) {
    return XXH3_64bits_dispatch(data, size);
}
#else
inline uint64_t Xxh3(const void* data, size_t size) {
    return XXH3_64bits(data, size);
}
#endif
