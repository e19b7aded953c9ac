#!/usr/bin/env python3
"""Writes tests/golden/tokenizer/spm_nmt_nfkc.jsonl: the nmt_nfkc
normalisation of every single-line corpus string by Debian's spm_normalize
(whitespace kept as is), to cross-check the Precompiled normaliser.
One line per string: {"i": index, "text": normalised}."""
import json
import os
import subprocess
import tempfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
corpus = [json.loads(l) for l in open(os.path.join(root, "tests/fixtures/tokenizer/corpus.jsonl"), encoding="utf-8")]
keep = [(i, s) for i, s in enumerate(corpus) if s and "\n" not in s and "\r" not in s and "\t" not in s]
with tempfile.TemporaryDirectory() as tmp:
    src = os.path.join(tmp, "in.txt")
    with open(src, "w", encoding="utf-8") as f:
        for _, s in keep:
            f.write(s + "\n")
    out = subprocess.run(["spm_normalize", "--normalization_rule_name=nmt_nfkc", "--remove_extra_whitespaces=false",
                          f"--input={src}"], check=True, capture_output=True).stdout.decode("utf-8")
lines = out.split("\n")
assert len(lines) >= len(keep), (len(lines), len(keep))
with open(os.path.join(root, "tests/golden/tokenizer/spm_nmt_nfkc.jsonl"), "w", encoding="utf-8") as f:
    for (i, _), norm in zip(keep, lines):
        f.write(json.dumps({"i": i, "text": norm}, ensure_ascii=False) + "\n")
