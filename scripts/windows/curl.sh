#!/usr/bin/env bash
# libcurl for Windows, from Debian's source package: a DLL (bin/libcurl.dll), which the
# program opens on first use as it opens libcurl.so.4 on Linux, and its import library.
# TLS through Windows' own Schannel and certificate store; zlib for compressed bodies.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_curl() {
  local prefix="$1" work="$2" src
  src="$(debian_source curl 7.88.1 "$work")"
  cross_cmake "$src" "$prefix" "" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_DISABLE_LDAP=ON
}
cached_build curl 7.88.1 build_curl
