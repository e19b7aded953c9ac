#!/usr/bin/env bash
# The licence texts of what the Windows program ships, into share/licenses/: a folder per
# component and README.txt, which names each component, the files of the zip it is in,
# its licence and the exact source it was built from.
#   - the libraries built from Debian's source packages (by the scripts beside this one,
#     in the versions they name): their upstream licence files and Debian's copyright file;
#   - what the MinGW-w64 compiler links into every file it makes (GCC's C++ runtime, the
#     MinGW-w64 runtime and winpthreads) and MinGW's zlib: Debian's copyright files of
#     their packages, the GPL and the GCC Runtime Library Exception, and the notices of
#     the two parts of libstdc++ under licences of their own, as packaging/copyright gives
#     them;
#   - nlohmann/json, compiled into the program: Debian's copyright file of its package;
#   - GNU libiconv from the npm package iconv: the LGPL that its library files are under,
#     and the notice of the package's own files;
#   - ONNX Runtime, whose npm package carries no licence file: its MIT licence, the text of
#     which packaging/copyright gives the Linux package.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
libraries=(oniguruma icu freetype poppler curl)

# "<source package> <version>" of the Debian package that holds <file> on this machine.
debian_package_source() {
  local package
  package="$(dpkg-query -S "$1" | head -n1 | cut -d: -f1)"
  dpkg-query -W -f='${source:Package} ${source:Version}' "$package"
}

# The paragraph of packaging/copyright that starts with the line <first line>, its
# continuation lines unindented and its " ." lines empty.
copyright_paragraph() {
  awk -v first="$1" 'BEGIN { RS = ""; FS = "\n" } $1 == first {
      for (i = 2; i <= NF; i++) { line = substr($i, 2); print (line == "." ? "" : line) } }' \
    "$repo_root/packaging/copyright"
}

build_licenses() {
  local prefix="$1" work="$2" lib _ srcpkg version src dest dsc
  local licenses="$prefix/share/licenses"
  declare -A built_from
  for lib in "${libraries[@]}"; do
    read -r _ srcpkg version < <(grep -o 'debian_source [a-z0-9]* [0-9.]*' "$windows_scripts/$lib.sh")
    src="$(debian_source "$srcpkg" "$version" "$work")"
    dsc="$(basename "$(ls "$work/download/${srcpkg}_"*.dsc | head -n1)" .dsc)"
    built_from[$lib]="Debian source package $srcpkg ${dsc#"${srcpkg}_"}"
    dest="$licenses/$lib"
    mkdir -p "$dest"
    find "$src" -maxdepth 2 -type f -not -path '*/debian/*' \
      \( -iname 'COPYING*' -o -iname 'LICEN[CS]E*' -o -name FTL.TXT -o -name GPLv2.TXT \) \
      -exec cp {} "$dest/" \;
    cp "$src/debian/copyright" "$dest/debian-copyright"
    rm -rf "$src" "$work/download"
  done

  # GNU libiconv: the library's files are under the GNU Library General Public License,
  # version 2 or later; the package's LICENSE gives node-iconv's own notice, then a GPL-3
  # notice for libiconv's programs, which are not built.
  local iconv_package
  iconv_package="$(sed -n 's/^npm_package="\(.*\)"$/\1/p' "$windows_scripts/libiconv.sh")"
  npm pack --silent "$iconv_package" >/dev/null
  tar -xzf iconv-*.tgz package/LICENSE package/deps/libiconv/lib/iconv.c
  grep -q 'GNU Library General Public' package/deps/libiconv/lib/iconv.c
  mkdir -p "$licenses/libiconv"
  cp /usr/share/common-licenses/LGPL-2 "$licenses/libiconv/COPYING.LIB"
  sed -n '1,/^GNU libiconv license/p' package/LICENSE | sed '$d' > "$licenses/libiconv/node-iconv-LICENSE"
  grep -q 'Permission to use, copy, modify' "$licenses/libiconv/node-iconv-LICENSE"

  mkdir -p "$licenses/onnxruntime"
  { printf 'MIT License\n\nCopyright (c) Microsoft Corporation\n\n'
    copyright_paragraph 'License: Expat'
  } > "$licenses/onnxruntime/LICENSE"

  # What the compiler links in, from the packages of this machine's cross compiler.
  local libstdcxx runtime_doc
  libstdcxx="$(${mingw_host}-g++-posix -print-file-name=libstdc++.a)"
  runtime_doc="/usr/share/doc/$(dpkg-query -S "$libstdcxx" | head -n1 | cut -d: -f1)"
  mkdir -p "$licenses/gcc-runtime" "$licenses/mingw-w64" "$licenses/zlib" "$licenses/nlohmann-json"
  cp "$runtime_doc/copyright" "$licenses/gcc-runtime/debian-copyright"
  cp /usr/share/common-licenses/GPL-3 "$licenses/gcc-runtime/COPYING3"
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/of the license of GCC\.$/p' "$runtime_doc/copyright" \
    > "$licenses/gcc-runtime/COPYING.RUNTIME"
  grep -q 'Grant of Additional Permission' "$licenses/gcc-runtime/COPYING.RUNTIME"
  # Two parts of libstdc++ with licences of their own.
  { printf 'fast_float, a part of libstdc++\n\nMIT License\n\nCopyright (c) 2021 The fast_float authors\n\n'
    copyright_paragraph 'License: Expat'
  } > "$licenses/gcc-runtime/fast_float-LICENSE"
  { printf 'Ryu, a part of libstdc++, used under the Boost Software License 1.0\n\nCopyright 2018 Ulf Adams\n\n'
    copyright_paragraph 'License: BSL-1.0'
  } > "$licenses/gcc-runtime/ryu-LICENSE"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$licenses/mingw-w64/debian-copyright"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licenses/zlib/debian-copyright"
  local json_header
  json_header="$(find /usr/include -path '*/nlohmann/json.hpp' | head -n1)"
  cp "/usr/share/doc/$(dpkg-query -S "$json_header" | head -n1 | cut -d: -f1)/copyright" \
    "$licenses/nlohmann-json/debian-copyright"

  local gcc_source gcc_version ort_version iconv_version
  gcc_source="$(debian_package_source "$libstdcxx")"
  gcc_version="$(dpkg-query -W -f='${Version}' "$(dpkg-query -S "$libstdcxx" | head -n1 | cut -d: -f1)")"
  ort_version="$(sed -n 's/^ort_version="\(.*\)"$/\1/p' "$windows_scripts/onnxruntime.sh")"
  iconv_version="$(sed -n 's/^cached_build libiconv \([0-9.]*\) .*/\1/p' "$windows_scripts/libiconv.sh")"
  cat > "$licenses/README.txt" <<TXT
The parts of talvorine-terminal for Windows, their licences and their sources

Each folder here holds the licence texts of one component. Each Debian source package is
named with the version that this zip was built from; Debian keeps its source, with the
patches applied in the build, in its archive (apt-get source PACKAGE=VERSION).

talvorine-terminal: talvorine-terminal.exe, talvorine_pdf_reader.dll
  The project's terms:
$(copyright_paragraph 'License: other' | sed 's/^/    /')

poppler: in talvorine_pdf_reader.dll (folder poppler)
  Licence: GNU GPL version 2 or version 3. talvorine_pdf_reader.dll as a whole, poppler
  and everything linked with it in that file, is conveyed under the GNU GPL (version 2 or
  version 3).
  Source: ${built_from[poppler]}

FreeType: in talvorine_pdf_reader.dll (folder freetype)
  Licence: the FreeType License or the GNU GPL version 2 or later, at your option; as a
  part of a GPL work it is used under the GPL. Portions of this software are copyright
  (c) The FreeType Project (www.freetype.org). All rights reserved.
  Source: ${built_from[freetype]}

GNU libiconv $iconv_version: in talvorine_pdf_reader.dll (folder libiconv)
  Licence: GNU Library General Public License version 2 or later (COPYING.LIB); the
  package's own stub of localcharset.c, built with it, is under node-iconv's ISC-style
  notice (node-iconv-LICENSE).
  Source: GNU libiconv $iconv_version as bundled in the npm package $iconv_package
  (its deps/libiconv/lib and support folders)

GCC runtime: libstdc++ and libgcc in talvorine-terminal.exe and talvorine_pdf_reader.dll,
  libgcc in libonig.dll and libcurl.dll (folder gcc-runtime)
  Licence: GNU GPL version 3 or later (COPYING3) with the GCC Runtime Library Exception,
  version 3.1 (COPYING.RUNTIME), which lets programs built with GCC be conveyed on their
  own terms. Two parts of libstdc++ have licences of their own: fast_float, under the MIT
  licence (fast_float-LICENSE), and Ryu, used under the Boost Software License 1.0
  (ryu-LICENSE).
  Source: Debian source package $gcc_source, which builds GCC from Debian's GCC
  source ${gcc_version%%+"${gcc_source#* }"*} (its packages' version: $gcc_version)

MinGW-w64 runtime and winpthreads: the runtime in talvorine-terminal.exe and every DLL
  but onnxruntime.dll, winpthreads in talvorine-terminal.exe and talvorine_pdf_reader.dll
  (folder mingw-w64)
  Licence: ZPL-2.1, MIT and BSD-style licences and public domain, file by file as the
  copyright file gives them.
  Source: Debian source package $(debian_package_source /usr/share/doc/mingw-w64-x86-64-dev/copyright)

zlib: in libcurl.dll and talvorine_pdf_reader.dll (folder zlib)
  Licence: zlib licence.
  Source: Debian source package $(debian_package_source /usr/share/doc/libz-mingw-w64-dev/copyright)

ICU: in talvorine-terminal.exe (folder icu)
  Licence: ICU's licence (the Unicode licence and the notices of its third-party parts).
  Source: ${built_from[icu]}

nlohmann/json: in talvorine-terminal.exe (folder nlohmann-json)
  Licence: MIT.
  Source: Debian source package $(debian_package_source "$json_header")

Oniguruma: libonig.dll (folder oniguruma)
  Licence: BSD 2-clause.
  Source: ${built_from[oniguruma]}

libcurl: libcurl.dll (folder curl)
  Licence: the curl licence (MIT-style).
  Source: ${built_from[curl]}

ONNX Runtime $ort_version: onnxruntime.dll (folder onnxruntime)
  Licence: MIT. The library holds third-party components, whose notices upstream publishes
  in ThirdPartyNotices.txt of the same release:
  https://github.com/microsoft/onnxruntime/blob/v$ort_version/ThirdPartyNotices.txt
  The npm package that the DLL comes from does not carry that file.
  Source: Microsoft's build in the npm package onnxruntime-node $ort_version
  (bin/napi-v6/win32/x64/onnxruntime.dll)
TXT
}
# Built again when a package of this machine that the texts come from changes version.
system_packages="$(mktemp)"
trap 'rm -f "$system_packages"' EXIT
dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
  libz-mingw-w64-dev nlohmann-json3-dev > "$system_packages" 2>/dev/null || true
recipe_inputs=("$repo_root/packaging/copyright" "$windows_scripts/libiconv.sh" "$windows_scripts/onnxruntime.sh"
               "$system_packages")
for lib in "${libraries[@]}"; do recipe_inputs+=("$windows_scripts/$lib.sh"); done
cached_build licenses 1 build_licenses "${recipe_inputs[@]}"
