# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers (POSIX threads),
# and run what is built under Wine:
#   cmake -S . -B build-windows --toolchain cmake/toolchain-mingw64.cmake \
#         -DTALVORINE_WINDOWS_DEPS=<prefix of scripts/windows/deps.sh>
# TALVORINE_WINDOWS_DEPS may list several prefixes (;-separated).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVORINE_WINDOWS_DEPS "" CACHE STRING "Prefixes of the cross-built Windows dependencies")
# try_compile projects read this file again and need the same value.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALVORINE_WINDOWS_DEPS)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Programs stand alone: libgcc, libstdc++ and winpthread linked in, no MinGW DLL to ship.
# No link time stamped into the files, so the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")

# Headers and libraries come from MinGW's own tree and the dependency prefixes only;
# programs (compilers, code generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${TALVORINE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# MinGW's zlib (libz-mingw-w64-dev) comes as an archive and an import library: take the archive.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config reads the .pc files of MinGW's tree and of the dependency prefixes, none of
# the build machine's.
set(_pc_dirs "/usr/${_mingw}/lib/pkgconfig")
foreach(_prefix IN LISTS TALVORINE_WINDOWS_DEPS)
  list(APPEND _pc_dirs "${_prefix}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" _pc_dirs "${_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# What is built runs under Wine, in a Wine prefix of the build tree's own, without
# Wine's debug chatter (the test programs through tests/support/wine_run.sh instead).
# Wine makes the prefix on first use (about 10 s) and says so on standard error: make
# it before any test that compares its output.
find_program(TALVORINE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TALVORINE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${TALVORINE_WINE})
endif()
