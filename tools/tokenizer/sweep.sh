#!/usr/bin/env bash
# The full code point sweep: the reference encodes "A{c}b {c}" for every code
# point c of planes 0-3 and 14 (tools/tokenizer/sweep.mjs), then this build's
# tokenizer test compares its own encodings with them.
#
# usage: tools/tokenizer/sweep.sh [BUILD_DIR]       (default: build)
#        tools/tokenizer/sweep.sh --goldens         rewrite the committed sample
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
if [ "${1:-}" = "--goldens" ]; then
  # The code points where ICU or the regex engine disagree with the reference
  # (tools/tokenizer/code_points_differing.txt) and every 256th of the others.
  rm -rf tests/golden/tokenizer/code_points
  node tools/tokenizer/sweep.mjs tests/golden/tokenizer/code_points \
    --only tools/tokenizer/code_points_differing.txt --every 256
  exit 0
fi
build="$(cd "${1:-build}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
node tools/tokenizer/sweep.mjs "$tmp"
TALVORINE_TOKENIZER_SWEEP_DIR="$tmp" TALVORINE_TOKENIZER_SWEEP_MISMATCHES="$tmp/mismatches.txt" \
  "$build/tests/tests_tokenizer" --gtest_filter='Definitions/CodePointSweep.*' | grep -E 'code points agree|FAILED|PASSED' || true
[ -s "$tmp/mismatches.txt" ] && echo "mismatching code points: $(sort -un "$tmp/mismatches.txt" | wc -l)"
exit 0
