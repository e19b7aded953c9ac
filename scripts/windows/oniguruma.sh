#!/usr/bin/env bash
# Oniguruma for Windows, from Debian's source package: a DLL (bin/libonig.dll), which
# the program opens on first use as it opens libonig.so.5 on Linux, and its import library.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_oniguruma() {
  local prefix="$1" work="$2" src
  src="$(debian_source libonig 6.9.8 "$work")"
  cross_cmake "$src" "$prefix" "" -DBUILD_SHARED_LIBS=ON -DINSTALL_DOCUMENTATION=OFF
}
cached_build oniguruma 6.9.8 build_oniguruma
