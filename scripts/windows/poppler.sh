#!/usr/bin/env bash
# poppler for Windows: the core and its C++ frontend as static libraries, from Debian's
# source package, with FreeType, zlib and GNU libiconv from the scripts beside this one.
# Only what text extraction needs: no utilities, no Qt/GLib frontends, no colour
# management, no network; images (which text extraction skips) through poppler's own
# decoders instead of libjpeg and OpenJPEG.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
freetype="$(windows_prefix freetype 2.12.1)"
libiconv="$(windows_prefix libiconv 1.14)"

build_poppler() {
  local prefix="$1" work="$2" src
  src="$(debian_source poppler 22.12.0 "$work")"
  cross_cmake "$src" "$prefix" "$freetype;$libiconv" \
    -DENABLE_CPP=ON -DENABLE_UTILS=OFF -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
    -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DENABLE_BOOST=OFF -DENABLE_LIBCURL=OFF -DENABLE_CMS=none \
    -DENABLE_DCTDECODER=unmaintained -DENABLE_LIBOPENJPEG=unmaintained -DENABLE_RELOCATABLE=OFF \
    -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF \
    -DBUILD_MANUAL_TESTS=OFF -DRUN_GPERF_IF_PRESENT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_NSS3=ON
  # What a static link needs beyond the libraries themselves, for pkg-config --static;
  # the C++ frontend's headers import from a DLL unless told that the library is static.
  local pc="$prefix/lib/pkgconfig"
  printf 'Requires.private: freetype2 zlib\nLibs.private: -lgdi32\n' >> "$pc/poppler.pc"
  sed -i 's/^Requires.private: poppler.*/&, iconv/; s/^Cflags: .*/& -DPOPPLER_CPP_STATIC_DEFINE/' "$pc/poppler-cpp.pc"
}
cached_build poppler 22.12.0 build_poppler "$windows_scripts/freetype.sh" "$windows_scripts/libiconv.sh"
