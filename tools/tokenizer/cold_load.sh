#!/usr/bin/env bash
# Fresh-process load of the Qwen definition: this library against the
# reference implementation (npm tokenizers, tools/tokenizer/oracle.sh), and the
# same definition with its merges written as "a b" strings.
# usage: tools/tokenizer/cold_load.sh [build dir]   (needs hyperfine and tools/setup/qwen_tokenizer.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
loader="$build/bench/tokenizer_load_once"
pairs="$here/tests/fixtures/external/qwen3/tokenizer.json"
module="$here/tools/oracle/node_modules/tokenizers"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
strings="$tmp/tokenizer_string_merges.json"
python3 "$here/tools/tokenizer/string_merges.py" "$pairs" "$strings"
ref='const t0 = process.hrtime.bigint(); require(process.argv[1]).Tokenizer.fromFile(process.argv[2]); console.log(`load: ${Number(process.hrtime.bigint() - t0) / 1e6} ms`)'

# Whole processes, one load each.
hyperfine -N -w 3 -r "${RUNS:-30}" \
  -n "this library, pairs" "$loader $pairs" \
  -n "this library, strings" "$loader $strings" \
  -n "reference, pairs" "node -e '$ref' $module $pairs" \
  -n "reference, strings" "node -e '$ref' $module $strings"

# The load alone, timed inside each fresh process (median of the runs).
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
for run in pairs strings; do
  file=$pairs; [ "$run" = strings ] && file=$strings
  ours=$(for _ in $(seq "${RUNS:-30}"); do "$loader" "$file"; done | awk '{print $2}' | median)
  theirs=$(for _ in $(seq "${RUNS:-30}"); do node -e "$ref" "$module" "$file"; done | awk '{print $2}' | median)
  echo "first load, $run: this library $ours ms, reference $theirs ms (median of ${RUNS:-30} fresh processes)"
done
