# Shared by the scripts that cross-build the Windows dependencies (sourced, not run).
#
# Each library is built once into its own prefix under the cache,
#   ${TALVORINE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvorine-terminal/windows}/<name>-<version>
# and reused while its version and its build script stay the same.
set -euo pipefail

windows_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$windows_scripts/../.." && pwd)"
windows_cache="${TALVORINE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvorine-terminal/windows}"
jobs="${TALVORINE_JOBS:-$(nproc)}"
mingw_host=x86_64-w64-mingw32
toolchain_file="$repo_root/cmake/toolchain-mingw64.cmake"

# The cached prefix of a library version.
windows_prefix() { echo "$windows_cache/$1-$2"; }

# Debian packages the cross builds need; installs the missing ones.
ensure_build_tools() {
  local packages=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
    build-essential cmake ninja-build pkg-config python3 dpkg-dev xz-utils icu-devtools zip
  )
  command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Unpacks Debian's source package <srcpkg> (patches applied) into <dest>/<srcpkg>
# and prints that path. The upstream version must be <version>: a newer one in
# the suite means the Linux build moved too, and this script's version with it.
# The deb-src entry is the machine's own apt source with its type changed, kept in
# a private apt state so that the system's configuration stays as it is.
debian_source() {
  local srcpkg="$1" version="$2" dest="$3"
  local apt="$windows_cache/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$apt/parts/source.sources"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt/parts/source.list"
  fi
  local aptopts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o Dir::State::status=/var/lib/dpkg/status -o APT::Get::List-Cleanup=0
                 -o APT::Sandbox::User=root)
  # One index update per day is enough.
  if [ -z "$(find "$apt/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -n1)" ]; then
    apt-get "${aptopts[@]}" update -qq
  fi
  mkdir -p "$dest/download"
  (cd "$dest/download" && apt-get "${aptopts[@]}" source --download-only -qq "$srcpkg" >/dev/null)
  local dsc
  dsc="$(ls "$dest/download/${srcpkg}_"*.dsc | head -n1)"
  case "$(basename "$dsc")" in
    "${srcpkg}_${version}"[-+~]*) ;;
    *) echo "error: Debian's $srcpkg is $(basename "$dsc" .dsc), not $version" >&2; return 1 ;;
  esac
  dpkg-source --no-check -x "$dsc" "$dest/$srcpkg" >/dev/null
  echo "$dest/$srcpkg"
}

# cached_build <name> <version> <function> [inputs...]
# Calls <function> <prefix> <workdir> unless the prefix already holds this version
# built by the same recipe (the calling script and the inputs named). A build goes to
# the prefix's final path (the .pc files name it) and counts only once its stamp is written.
cached_build() {
  local name="$1" version="$2" fn="$3"; shift 3
  local prefix recipe
  prefix="$(windows_prefix "$name" "$version")"
  recipe="$(cat "${BASH_SOURCE[1]}" "$@" | sha256sum | cut -c1-16)"
  mkdir -p "$windows_cache"
  exec {lock}>"$windows_cache/.$name.lock"
  flock "$lock"
  if [ "$(cat "$prefix/.built" 2>/dev/null)" = "$version $recipe" ]; then
    echo "$name $version: cached in $prefix"
  else
    ensure_build_tools
    local work start
    work="$(mktemp -d "${TMPDIR:-/tmp}/talvorine-$name.XXXXXX")"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    start=$SECONDS
    echo "$name $version: building (-j$jobs) ..."
    # In the background so that errexit holds inside the build (an if would switch it off).
    local rc=0
    ( cd "$work" && "$fn" "$prefix" "$work" ) > "$work/build.log" 2>&1 &
    wait $! || rc=$?
    if [ $rc -ne 0 ]; then
      tail -n 40 "$work/build.log" >&2
      echo "error: $name $version failed; the whole log is $work/build.log" >&2
      exec {lock}>&-
      return 1
    fi
    echo "$version $recipe" > "$prefix/.built"
    echo "$name $version: built in $((SECONDS - start)) s into $prefix"
    rm -rf "$work"
  fi
  exec {lock}>&-
  if [ -n "${TALVORINE_WINDOWS_BUILT:-}" ]; then echo "$prefix" >> "$TALVORINE_WINDOWS_BUILT"; fi
}

# CMake configure + build + install of a cross build, with the toolchain file.
# <deps> is a ;-separated list of prefixes the library finds its own dependencies in.
cross_cmake() {
  local src="$1" prefix="$2" deps="$3"; shift 3
  cmake -S "$src" -B build -G Ninja --toolchain "$toolchain_file" \
    -DTALVORINE_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build build -j "$jobs"
  cmake --install build
}
