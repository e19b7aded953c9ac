#!/usr/bin/env bash
# Peak resident memory of loads that fail: definitions whose merge lists
# announce far more entries than they hold, and whose vocabulary repeats one
# key, and whose decoder, normalizer or an unknown member is a long array of
# zeros. Each should peak at a few times its file size.
# usage: tools/tokenizer/failed_load_peak.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
loader="$build/bench/tokenizer_load_once"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import sys
d = sys.argv[1]
n = 32 << 20
open(f"{d}/vocab.json", "w").write('{"a": 0}')
open(f"{d}/merges.txt", "w").write("\n" * n)  # 32 MiB: fails on line 1
with open(f"{d}/zeros.json", "w") as f:  # 64 MiB: merges of numbers, fails on the first
    f.write('{"model": {"type": "BPE", "vocab": {"a": 0}, "merges": [0' + ",0" * (n - 1) + "]}}")
with open(f"{d}/same_key.json", "w") as f:  # 64 MiB: one key again and again, then an id that is no number
    f.write('{"model": {"type": "BPE", "vocab": {' + '"":0,' * ((64 << 20) // 5) + '"a": "x"}, "merges": []}}')
model = '"model": {"type": "BPE", "vocab": {"a": 0}, "merges": []}'
for mib in (16, 64):  # arrays of zeros where only the general tree reads them
    zeros = "[0" + ",0" * ((mib << 19) - 1) + "]"
    for member in ("decoder", "normalizer", "unknown"):
        open(f"{d}/{member}_{mib}.json", "w").write(f'{{"{member}": {zeros}, {model}}}')
PY
peak() {
  local name="$1"; shift
  local size; size=$(cat "$@" | wc -c)
  local out; out=$( { /usr/bin/time -v "$loader" "$@" 2>&1 || true; } )  # the load time or error first
  local kib; kib=$(awk '/Maximum resident set size/ {print $6}' <<<"$out")
  printf '%-28s %5d MiB of input, peak %5d MB: %s\n' "$name" $((size >> 20)) $((kib * 1024 / 1000000)) "$(head -1 <<<"$out")"
}
peak "merges.txt of empty lines" "$tmp/vocab.json" "$tmp/merges.txt"
peak "merges array of zeros" "$tmp/zeros.json"
peak "vocabulary of one key" "$tmp/same_key.json"
for mib in 16 64; do
  for member in decoder normalizer unknown; do
    peak "$member array of zeros" "$tmp/${member}_$mib.json"
  done
done
