#!/usr/bin/env bash
# Configures and builds one build tree: build.sh <dir> <build type> [cmake args...]
# Every option of the project is set on each call (tests and benchmarks on,
# fuzzers and ThreadSanitizer off, unless the arguments say otherwise), so a
# tree configured earlier by another script never keeps options it was not
# asked for.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; type="$2"; shift 2
jobs="${TALVORINE_JOBS:-$(nproc)}"
# What install-deps.sh installs for this tree: `run` for the program alone, `test` with tests or benchmarks.
purpose=test
[[ " $* " == *" -DTALVORINE_TESTS=OFF "* && " $* " == *" -DTALVORINE_BENCH=OFF "* ]] && purpose=run
hint="install the dependencies with: bash scripts/install-deps.sh $purpose"
if [[ " $* " != *" -DTALVORINE_ORT_ROOT="* && ! -f "$here/.deps/onnxruntime/include/onnxruntime_c_api.h" ]]; then
  echo "build.sh: ONNX Runtime is not in .deps/onnxruntime; $hint" >&2
  exit 1
fi
if ! cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DTALVORINE_TESTS=ON -DTALVORINE_BENCH=ON -DTALVORINE_FUZZ=OFF -DTALVORINE_TSAN=OFF \
  -DTALVORINE_STATIC_ICU=ON "$@" >/dev/null; then
  echo "build.sh: configuring $dir failed; if a library or tool is missing, $hint" >&2
  exit 1
fi
cmake --build "$here/$dir" -j "$jobs"
