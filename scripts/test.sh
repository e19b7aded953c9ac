#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. the Release build and its tests, then the Debian package made from it,
#      and the Windows program (cross-built, run under Wine): its outputs
#      compared with the Linux program's, then its tests,
#   2. the Sanitize build (AddressSanitizer + UndefinedBehaviorSanitizer) and its tests,
#   3. the ThreadSanitizer build and every test,
#   4. a short run of every fuzz target.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="${TALVORINE_JOBS:-$(nproc)}"
fuzz_seconds="${TALVORINE_FUZZ_SECONDS:-20}"

bash scripts/install-deps.sh test

echo "== Release build and tests"
bash scripts/build.sh build Release
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"

echo "== Debian package: install, run from elsewhere, completions, manual page"
# CI's machine is thrown away afterwards: there the package is also installed
# with apt-get (and removed again).
apt_flag=()
[ "${CI:-}" = true ] && apt_flag=(--apt)
bash scripts/package-test.sh build "${apt_flag[@]}"

echo "== Windows program: cross-built, its outputs under Wine against the Linux program's"
bash scripts/build-windows.sh -DTALVORINE_TESTS=ON
bash scripts/windows/check.sh build-windows build

echo "== Windows tests under Wine"
ctest --test-dir build-windows --no-tests=error --output-on-failure -j "$jobs"

echo "== Sanitize build (ASan + UBSan) and tests"
bash scripts/build.sh build-san Sanitize -DTALVORINE_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san --no-tests=error --output-on-failure -j "$jobs"

echo "== ThreadSanitizer build and tests"
bash scripts/build.sh build-tsan RelWithDebInfo -DTALVORINE_TSAN=ON -DTALVORINE_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 suppressions=$here/scripts/tsan.supp" \
  ctest --test-dir build-tsan --no-tests=error --output-on-failure -j "$jobs"

echo "== Fuzz smoke runs (${fuzz_seconds}s each)"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz RelWithDebInfo \
  -DTALVORINE_FUZZ=ON -DTALVORINE_TESTS=OFF -DTALVORINE_BENCH=OFF
# The PDF fuzzer starts from the generated fixtures (all but the large benchmark file).
/usr/bin/python3 tools/make_pdf_fixtures.py build-fuzz/corpus/pdf && rm -f build-fuzz/corpus/pdf/bench_*
fuzzers_run=0
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  fuzzers_run=$((fuzzers_run + 1))
  name="$(basename "$fuzzer")"; name="${name#fuzz_}"
  corpus="$(mktemp -d)"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  [ -d "build-fuzz/corpus/$name" ] && seeds+=("build-fuzz/corpus/$name")
  echo "-- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
if [ "$fuzzers_run" -eq 0 ]; then
  echo "no fuzz target was built" >&2
  exit 1
fi
echo "all test stages passed"
