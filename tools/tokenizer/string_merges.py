#!/usr/bin/env python3
"""Writes a tokenizer.json whose BPE merges are "a b" strings instead of
["a", "b"] pairs, otherwise the same definition in the same layout.
usage: string_merges.py <in tokenizer.json> <out tokenizer.json>"""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    definition = json.load(f)
merges = definition["model"]["merges"]
for i, merge in enumerate(merges):
    if isinstance(merge, list):
        if any(" " in token for token in merge):
            sys.exit(f"merge {i + 1} has a space inside a token: it cannot be written as one string")
        merges[i] = " ".join(merge)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    json.dump(definition, f, ensure_ascii=False, indent=2)
