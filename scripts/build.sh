#!/usr/bin/env bash
# Configures and builds one build tree: build.sh <dir> <build type> [cmake args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; type="$2"; shift 2
jobs="${TALVORINE_JOBS:-$(nproc)}"
cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$here/$dir" -j "$jobs"
