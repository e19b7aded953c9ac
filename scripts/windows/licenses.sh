#!/usr/bin/env bash
# The licence texts of what the Windows program ships, into share/licenses/<library>/:
# the upstream licence files and Debian's copyright file of each source package the
# scripts beside this one build from (in the versions they name), GNU libiconv's LGPL
# (the npm package carries only its notice), ONNX Runtime's MIT licence (its npm package
# carries none; the text is the one packaging/copyright gives the Linux package), and
# Debian's copyright files of MinGW-w64's zlib and runtime, which the program links in.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
libraries=(oniguruma icu freetype poppler curl)

build_licenses() {
  local prefix="$1" work="$2" lib _ srcpkg version src dest
  for lib in "${libraries[@]}"; do
    read -r _ srcpkg version < <(grep -o 'debian_source [a-z0-9]* [0-9.]*' "$windows_scripts/$lib.sh")
    src="$(debian_source "$srcpkg" "$version" "$work")"
    dest="$prefix/share/licenses/$lib"
    mkdir -p "$dest"
    find "$src" -maxdepth 2 -type f -not -path '*/debian/*' \
      \( -iname 'COPYING*' -o -iname 'LICEN[CS]E*' -o -name FTL.TXT -o -name GPLv2.TXT \) \
      -exec cp {} "$dest/" \;
    cp "$src/debian/copyright" "$dest/debian-copyright"
    rm -rf "$src" "$work/download"
  done

  mkdir -p "$prefix/share/licenses/libiconv" "$prefix/share/licenses/onnxruntime" \
    "$prefix/share/licenses/zlib" "$prefix/share/licenses/mingw-w64"
  cp /usr/share/common-licenses/LGPL-2 "$prefix/share/licenses/libiconv/COPYING.LIB"
  { printf 'MIT License\n\nCopyright (c) Microsoft Corporation\n\n'
    sed -n '/^License: Expat/,/^$/{/^License:/d;s/^ \.$//;s/^ //;p}' "$repo_root/packaging/copyright"
  } > "$prefix/share/licenses/onnxruntime/LICENSE"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/share/licenses/zlib/debian-copyright"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/share/licenses/mingw-w64/debian-copyright"
}
recipe_inputs=("$repo_root/packaging/copyright")
for lib in "${libraries[@]}"; do recipe_inputs+=("$windows_scripts/$lib.sh"); done
cached_build licenses 1 build_licenses "${recipe_inputs[@]}"
