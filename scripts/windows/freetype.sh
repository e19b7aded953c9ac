#!/usr/bin/env bash
# FreeType for Windows (poppler's font engine): a static library from Debian's source
# package, with zlib as on Linux and without the optional bzip2, PNG, HarfBuzz and Brotli.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_freetype() {
  local prefix="$1" work="$2" src
  src="$(debian_source freetype 2.12.1 "$work")"
  cross_cmake "$src" "$prefix" "" -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
cached_build freetype 2.12.1 build_freetype
