#!/usr/bin/env python3
"""Builds the small XLM-RoBERTa-style Unigram tokenizer.json fixture.

Trains a SentencePiece unigram model (Debian's `spm_train`, normalisation
rule nmt_nfkc, which writes a real precompiled charsmap) on the test corpus,
then lays it out the way XLM-R definitions are: <s> <pad> </s> <unk> first,
the pieces, <mask> last; Precompiled normaliser, Metaspace, RobertaProcessing.

usage: make_xlmr_fixture.py CORPUS_JSONL OUT_JSON
"""
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile


def varint(buf, pos):
    result = shift = 0
    while True:
        b = buf[pos]
        pos += 1
        result |= (b & 0x7F) << shift
        if b < 0x80:
            return result, pos
        shift += 7


def fields(buf):
    """Yields (field number, wire type, value) of a protobuf message."""
    pos = 0
    while pos < len(buf):
        key, pos = varint(buf, pos)
        num, wt = key >> 3, key & 7
        if wt == 0:
            val, pos = varint(buf, pos)
        elif wt == 1:
            val, pos = buf[pos:pos + 8], pos + 8
        elif wt == 2:
            n, pos = varint(buf, pos)
            val, pos = buf[pos:pos + n], pos + n
        elif wt == 5:
            val, pos = buf[pos:pos + 4], pos + 4
        else:
            raise ValueError(f"wire type {wt}")
        yield num, wt, val


def main():
    corpus, out = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        text = os.path.join(tmp, "train.txt")
        with open(corpus, encoding="utf-8") as f, open(text, "w", encoding="utf-8") as w:
            for line in f:
                s = json.loads(line)
                for part in s.replace("\r", "\n").split("\n"):
                    if part.strip():
                        w.write(part + "\n")
        prefix = os.path.join(tmp, "m")
        subprocess.run(["spm_train", f"--input={text}", f"--model_prefix={prefix}", "--model_type=unigram",
                        "--vocab_size=1500", "--normalization_rule_name=nmt_nfkc", "--character_coverage=0.98",
                        "--minloglevel=2", "--seed_sentencepiece_size=20000", "--num_threads=1"], check=True)
        model = open(prefix + ".model", "rb").read()

    pieces, charsmap = [], b""
    for num, _, val in fields(model):
        if num == 1:
            piece, score, kind = "", 0.0, 1
            for n2, _, v2 in fields(val):
                if n2 == 1:
                    piece = v2.decode("utf-8")
                elif n2 == 2:
                    score = struct.unpack("<f", v2)[0]
                elif n2 == 3:
                    kind = v2
            pieces.append((piece, score, kind))
        elif num == 3:
            for n2, _, v2 in fields(val):
                if n2 == 2:
                    charsmap = v2
    assert charsmap, "the model has no precompiled charsmap"
    assert [p[0] for p in pieces[:3]] == ["<unk>", "<s>", "</s>"], pieces[:3]

    vocab = [["<s>", 0.0], ["<pad>", 0.0], ["</s>", 0.0], ["<unk>", 0.0]]
    vocab += [[p, s] for p, s, _ in pieces[3:]]
    vocab.append(["<mask>", 0.0])
    special = dict(single_word=False, lstrip=False, rstrip=False, normalized=False, special=True)
    added = [dict(id=i, content=c, **special) for i, c in enumerate(["<s>", "<pad>", "</s>", "<unk>"])]
    added.append(dict(id=len(vocab) - 1, content="<mask>", **{**special, "lstrip": True}))
    metaspace = {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always", "split": True}
    definition = {
        "version": "1.0",
        "truncation": {"direction": "Right", "max_length": 128, "strategy": "LongestFirst", "stride": 0},
        "padding": None,
        "added_tokens": added,
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "Precompiled", "precompiled_charsmap": base64.b64encode(charsmap).decode("ascii")},
            {"type": "Replace", "pattern": {"Regex": " {2,}"}, "content": " "}]},
        "pre_tokenizer": metaspace,
        "post_processor": {"type": "RobertaProcessing", "sep": ["</s>", 2], "cls": ["<s>", 0],
                           "trim_offsets": True, "add_prefix_space": True},
        "decoder": metaspace,
        "model": {"type": "Unigram", "unk_id": 3, "vocab": vocab, "byte_fallback": False},
    }
    with open(out, "w", encoding="utf-8") as f:
        json.dump(definition, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


main()
