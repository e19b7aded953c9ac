#!/usr/bin/env bash
# ONNX Runtime for Windows: bin/onnxruntime.dll from the same npm package and version as
# the Linux library (scripts/install-deps.sh), which the program opens on first use, and
# the C headers, which are the Linux build's. The DLL needs the Visual C++ 2015-2022
# runtime (Wine has its own; a Windows machine without it cannot open the DLL). Its
# DirectML part is not shipped: the program runs models on the CPU.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ort_version="1.29.0"
ort_headers="$repo_root/.deps/onnxruntime/include"

build_onnxruntime() {
  local prefix="$1" work="$2"
  [ -f "$ort_headers/onnxruntime_c_api.h" ] || { echo "no headers in $ort_headers: run scripts/install-deps.sh run"; return 1; }
  npm pack --silent "onnxruntime-node@$ort_version" >/dev/null
  tar -xzf onnxruntime-node-*.tgz package/bin/napi-v6/win32/x64/onnxruntime.dll
  mkdir -p "$prefix/bin" "$prefix/include"
  cp package/bin/napi-v6/win32/x64/onnxruntime.dll "$prefix/bin/"
  cp "$ort_headers"/*.h "$prefix/include/"
}
cached_build onnxruntime "$ort_version" build_onnxruntime
