#!/usr/bin/env bash
# Rewrites every tokenizer golden file that the reference implementation
# produces (tools/tokenizer/oracle.sh installs it). Development-time only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
f=tests/fixtures/tokenizer
qwen=tests/fixtures/external/qwen3/tokenizer.json
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
python3 - "$qwen" "$tmp/qwen_gpt2.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
d["pre_tokenizer"] = {"type": "ByteLevel", "add_prefix_space": True, "trim_offsets": True, "use_regex": True}
json.dump(d, open(sys.argv[2], "w", encoding="utf-8"))
PY
gen="node tools/tokenizer/make_goldens.mjs"
pids=()
$gen bert_wordpiece $f/bert_wordpiece.json --pairs 200 --decode-all & pids+=($!)
$gen llama_bpe $f/llama_bpe.json --pairs 200 --decode-all & pids+=($!)
$gen misc_bpe $f/misc_bpe.json --pairs 200 --decode-all & pids+=($!)
$gen xlmr_unigram $f/xlmr_unigram.json --pairs 300 --decode-all & pids+=($!)
$gen qwen3 "$qwen" & pids+=($!)
$gen qwen3_gpt2_pretokenizer "$tmp/qwen_gpt2.json" --every 5 --no-decode & pids+=($!)
node tools/tokenizer/make_added_token_goldens.mjs & pids+=($!)
node tools/tokenizer/make_case_goldens.mjs tools/tokenizer/parity_patterns_cases.mjs parity_patterns & pids+=($!)
node tools/tokenizer/make_class_goldens.mjs & pids+=($!)
node tools/tokenizer/make_pipeline_goldens.mjs & pids+=($!)
for p in "${pids[@]}"; do wait "$p"; done
