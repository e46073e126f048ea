# Cross-building the Windows program on Debian with MinGW-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=win/mingw-w64-x86_64.cmake
# The -posix compilers: the default win32-threads GCC has no std::thread or
# std::async. Everything is linked statically, so the .exe needs no DLL of ours.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HEKIRA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HEKIRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HEKIRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HEKIRA_MINGW}-windres)
set(CMAKE_AR ${HEKIRA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${HEKIRA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${HEKIRA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# pkg-config looks among the Windows libraries only (there are none), never
# at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${HEKIRA_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
