#!/usr/bin/env bash
# Cross-builds the Windows program's dependencies and gathers them into one prefix:
#   scripts/windows/deps.sh <prefix>
# Each library is built once into the cache (scripts/windows/lib.sh tells where) and
# reused while its version and recipe stay the same; <prefix> is laid anew from the
# cache on every run, with include/, lib/ (static and import libraries, pkg-config
# files), bin/ (the DLLs the program opens at run time) and share/licenses/ (the licence
# texts of what the program ships). Hand it to CMake as
#   --toolchain cmake/toolchain-mingw64.cmake -DTALVORINE_WINDOWS_DEPS=<prefix>
# nlohmann-json is header-only and comes from the Linux packages.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ $# -ne 1 ]; then
  echo "usage: $0 <prefix>" >&2
  exit 2
fi
prefix="$(mkdir -p "$1" && cd "$1" && pwd)"

# The Linux side: nlohmann-json and ONNX Runtime's headers.
bash "$repo_root/scripts/install-deps.sh" run >/dev/null

# Each script names the prefix it built or found in this list.
export TALVORINE_WINDOWS_BUILT="$(mktemp)"
trap 'rm -f "$TALVORINE_WINDOWS_BUILT"' EXIT
for lib in oniguruma icu freetype libiconv poppler curl onnxruntime licenses; do
  bash "$windows_scripts/$lib.sh"
done

rm -rf "${prefix:?}"/{include,lib,bin,share}
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin" "$prefix/share/licenses"
while read -r lib; do
  for dir in include lib bin; do
    [ -d "$lib/$dir" ] && cp -a "$lib/$dir/." "$prefix/$dir/"
  done
  # The .pc files name the cached prefix; point them at this one.
  sed -i "s|$lib|$prefix|g" "$prefix"/lib/pkgconfig/*.pc
done < "$TALVORINE_WINDOWS_BUILT"
rm -f "$prefix"/bin/*-config
# The licence texts are the licences step's alone: it gathers every component's.
cp -a "$(windows_prefix licenses 1)/share/licenses/." "$prefix/share/licenses/"
echo "Windows dependencies ready in $prefix"
