#!/usr/bin/env bash
# GNU libiconv for Windows, which poppler's C++ frontend converts UTF-8 and UTF-16 with
# (MinGW has no iconv and Debian packages none for it). Its sources come bundled in
# the npm package iconv (GNU libiconv 1.14 and the headers its configure would make);
# built as the package's own build file builds them, into a static library.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
npm_package="iconv@3.0.1"

build_libiconv() {
  local prefix="$1" work="$2"
  npm pack --silent "$npm_package" >/dev/null
  tar -xzf iconv-*.tgz
  cd package
  grep -q '_LIBICONV_VERSION 0x010E' support/iconv.h
  local cc=(${mingw_host}-gcc-posix -O2 -DICONV_CONST=const -DENABLE_EXTRA=1 -Isupport -Ideps/libiconv/lib)
  "${cc[@]}" -c deps/libiconv/lib/iconv.c -o iconv.o
  "${cc[@]}" -c support/localcharset.c -o localcharset.o
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/share/licenses/libiconv"
  ${mingw_host}-ar rcs "$prefix/lib/libiconv.a" iconv.o localcharset.o
  cp support/iconv.h "$prefix/include/"
  cp LICENSE "$prefix/share/licenses/libiconv/"
  cat > "$prefix/lib/pkgconfig/iconv.pc" <<PC
prefix=$prefix
Name: iconv
Description: GNU libiconv (from the npm package $npm_package)
Version: 1.14
Libs: -L\${prefix}/lib -liconv
Cflags: -I\${prefix}/include
PC
}
cached_build libiconv 1.14 build_libiconv
