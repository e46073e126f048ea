# What the Windows build takes from the build machine: the header-only stb
# (its own folder) and xxHash's header, copied apart so that no other Linux
# header is ever on the Windows include path.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(HEKIRA_XXHASH_HEADER xxhash.h NO_CMAKE_FIND_ROOT_PATH REQUIRED)
configure_file(${HEKIRA_XXHASH_HEADER} ${CMAKE_BINARY_DIR}/xxhash/xxhash.h COPYONLY)
set(HEKIRA_XXHASH_INCLUDE_DIR ${CMAKE_BINARY_DIR}/xxhash)

# MinGW declares localtime_r, as the core's random source uses it, only on request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)

# GCC 12 warns of overlapping copies in std::string's operator+ where there
# are none (a false alarm of its own, at -O2 and above).
add_compile_options(-Wno-restrict)
