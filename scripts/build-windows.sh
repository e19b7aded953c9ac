#!/usr/bin/env bash
# Builds the 64-bit Windows program on Linux and packs it for a Windows user:
#   build-windows.sh [cmake args...]
# Installs the cross compilers, Wine and zip where missing, cross-builds the dependencies
# (scripts/windows/deps.sh, cached outside the clone), configures and builds build-windows
# (Release, every option set on each call as scripts/build.sh does; the arguments come
# last and may override them), and writes dist/talvorine-terminal-<version>-windows-x64.zip:
# one folder with the program, the DLLs it opens, the licence texts and a README.txt.
# The packing is reproducible: sorted entries, fixed modes, every file time the last commit's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/windows/lib.sh"
export TALVORINE_JOBS="$jobs"
build="$here/build-windows"

ensure_build_tools
bash "$here/scripts/windows/deps.sh" "$build/deps"
cmake -S "$here" -B "$build" -G Ninja --toolchain "$here/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTALVORINE_WINDOWS_DEPS="$build/deps" \
  -DTALVORINE_TESTS=OFF -DTALVORINE_BENCH=OFF -DTALVORINE_FUZZ=OFF -DTALVORINE_TSAN=OFF \
  "$@" >/dev/null
cmake --build "$build" -j "$jobs"

version="$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
[ -n "$version" ] || { echo "error: no project version in CMakeLists.txt" >&2; exit 1; }
name="talvorine-terminal-$version-windows-x64"
stage="$build/package"
dir="$stage/$name"
rm -rf "$stage"
mkdir -p "$dir/licenses" "$here/dist"
cp "$build/src/talvorine-terminal.exe" "$build"/src/{talvorine_pdf_reader,libonig,libcurl,onnxruntime}.dll "$dir/"
# Without their debugging sections and symbol tables: what the project builds
# (ONNX Runtime's DLL comes as its makers ship it). strip would stamp the time
# into each file's header; it keeps the linker's zero instead.
SOURCE_DATE_EPOCH=0 "${mingw_host}-strip" --strip-all \
  "$dir"/{talvorine-terminal.exe,talvorine_pdf_reader.dll,libonig.dll,libcurl.dll}
cp -r "$build/deps/share/licenses/." "$dir/licenses/"
# The licence texts of every component, and what each is under and built from (README.txt).
for f in README.txt poppler/COPYING freetype/FTL.TXT libiconv/COPYING.LIB gcc-runtime/COPYING3 \
  gcc-runtime/COPYING.RUNTIME gcc-runtime/fast_float-LICENSE mingw-w64/debian-copyright \
  zlib/debian-copyright icu/LICENSE nlohmann-json/debian-copyright oniguruma/COPYING curl/COPYING \
  onnxruntime/LICENSE; do
  [ -s "$dir/licenses/$f" ] || { echo "error: licenses/$f is missing or empty" >&2; exit 1; }
done
# Windows line ends, for Notepad.
sed 's/$/\r/' > "$dir/README.txt" <<TXT
talvorine-terminal $version for 64-bit Windows

Run it from a console (Command Prompt, PowerShell or Windows Terminal) in this folder:

  talvorine-terminal.exe --help
  talvorine-terminal.exe demo
  talvorine-terminal.exe analyze -s DIXON
  talvorine-terminal.exe mcp            (an MCP tool server on standard input and output)

Keep the DLLs beside talvorine-terminal.exe: it opens them when it needs them.

Local models: the program looks for them in C:\\AI_Models (one folder per model, for
example C:\\AI_Models\\bge_reranker\\model.onnx), or in the folder named by the
environment variable TALVORINE_MODEL_ROOT. Without models everything else works.

onnxruntime.dll, which runs the local models, needs the Microsoft Visual C++
2015-2022 Redistributable (x64). Most Windows machines have it; without it the
local models do not load: install it from Microsoft.

Colour: set NO_COLOR=1 or CLICOLOR=0 to turn it off, CLICOLOR_FORCE=1 to force it.

The licences of the libraries shipped with the program are in the licenses folder.
TXT

# Reproducible: fixed modes and times, entries in byte order, no extra attributes.
stamp="$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 1767225600)"
find "$dir" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
chmod 755 "$dir"/*.exe "$dir"/*.dll
find "$dir" -exec touch -h -d "@$stamp" {} +
zip_file="$here/dist/$name.zip"
rm -f "$zip_file"
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zip_file")
echo "Windows program packed in ${zip_file#"$here"/}"
