#!/usr/bin/env python3
"""Builds the small hand-made tokenizer.json fixtures from the test corpus:

  bert_wordpiece.json  BERT-style: BertNormalizer, BertPreTokenizer, WordPiece,
                       TemplateProcessing, WordPiece decoder, truncation, padding
  llama_bpe.json       SentencePiece-style BPE: Prepend/Replace normalisers,
                       byte fallback, fused unknowns, Replace/ByteFallback/Fuse/Strip decoders
  misc_bpe.json        the remaining components: NFKD, Lowercase, Strip, Digits,
                       Punctuation, Whitespace, Split variants, Metaspace (first),
                       subword prefix and end-of-word suffix, BPEDecoder,
                       BertProcessing, added tokens with lstrip/rstrip/single_word

usage: make_small_fixtures.py CORPUS_JSONL OUT_DIR
"""
import collections
import json
import os
import re
import sys
import unicodedata


def train_bpe(words, rounds, prefix="", suffix=""):
    """Plain BPE training on word counts: returns (symbols, merges)."""
    seqs = {}
    for w, n in words.items():
        chars = list(w)
        syms = [c if i == 0 else prefix + c for i, c in enumerate(chars)]
        syms[-1] += suffix
        seqs[tuple(syms)] = seqs.get(tuple(syms), 0) + n
    alphabet = sorted({s for seq in seqs for s in seq})
    merges = []
    for _ in range(rounds):
        pairs = collections.Counter()
        for seq, n in seqs.items():
            for a, b in zip(seq, seq[1:]):
                pairs[(a, b)] += n
        if not pairs:
            break
        (a, b), _ = min(pairs.items(), key=lambda kv: (-kv[1], kv[0]))
        merged = a + b[len(prefix):]
        merges.append((a, b, merged))
        new = {}
        for seq, n in seqs.items():
            out, i = [], 0
            while i < len(seq):
                if i + 1 < len(seq) and seq[i] == a and seq[i + 1] == b:
                    out.append(merged)
                    i += 2
                else:
                    out.append(seq[i])
                    i += 1
            new[tuple(out)] = new.get(tuple(out), 0) + n
        seqs = new
    return alphabet, merges


def vocab_of(first, alphabet, merges):
    vocab = {}
    for t in first + alphabet + [m[2] for m in merges]:
        vocab.setdefault(t, len(vocab))
    return vocab


def added(tokens):
    return [dict(id=i, content=c, single_word=False, lstrip=False, rstrip=False, normalized=False, special=True)
            for c, i in tokens]


def main():
    corpus = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
    out = sys.argv[2]
    text_words = collections.Counter()
    for s in corpus[:1500]:
        for w in re.findall(r"\w+|[^\w\s]", s.lower()):
            text_words[w] += 1

    # BERT-style WordPiece.
    specials = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "[MASK]"]
    chars = sorted({c for w in text_words for c in unicodedata.normalize("NFD", w) if unicodedata.category(c) != "Mn"})
    pieces = specials + chars + ["##" + c for c in chars]
    pieces += [w for w, _ in text_words.most_common(600)]
    pieces += ["##" + s for s in ["s", "ed", "ing", "ly", "er", "tion", "al", "es", "ment", "ness", "ab", "xyz"]]
    vocab = {}
    for p in pieces:
        vocab.setdefault(p, len(vocab))
    ids = {t: vocab[t] for t in specials}
    bert = {
        "version": "1.0",
        "truncation": {"direction": "Right", "max_length": 64, "strategy": "LongestFirst", "stride": 0},
        "padding": {"strategy": "BatchLongest", "direction": "Right", "pad_to_multiple_of": 8, "pad_id": 0,
                    "pad_type_id": 0, "pad_token": "[PAD]"},
        "added_tokens": added([(t, ids[t]) for t in specials]),
        "normalizer": {"type": "BertNormalizer", "clean_text": True, "handle_chinese_chars": True,
                       "strip_accents": None, "lowercase": True},
        "pre_tokenizer": {"type": "BertPreTokenizer"},
        "post_processor": {
            "type": "TemplateProcessing",
            "single": [{"SpecialToken": {"id": "[CLS]", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                       {"SpecialToken": {"id": "[SEP]", "type_id": 0}}],
            "pair": [{"SpecialToken": {"id": "[CLS]", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                     {"SpecialToken": {"id": "[SEP]", "type_id": 0}}, {"Sequence": {"id": "B", "type_id": 1}},
                     {"SpecialToken": {"id": "[SEP]", "type_id": 1}}],
            "special_tokens": {t: {"id": t, "ids": [ids[t]], "tokens": [t]} for t in ["[CLS]", "[SEP]"]}},
        "decoder": {"type": "WordPiece", "prefix": "##", "cleanup": True},
        "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                  "max_input_chars_per_word": 100, "vocab": vocab},
    }

    # SentencePiece-style BPE with byte fallback.
    sp_words = collections.Counter()
    for s in corpus[:1500]:
        for w in s.split(" "):
            if w:
                sp_words["\u2581" + w] += 1
    common = collections.Counter({w: n for w, n in sp_words.items() if n >= 2})
    alphabet, merges = train_bpe(common, 500)
    alphabet = [c for c in alphabet if len(c) == 1 and ord(c) < 0x3000]  # leave rarer characters to byte fallback
    merges = [m for m in merges if all(ch in alphabet or len(ch) > 1 for ch in (m[0], m[1]))]
    first = ["<unk>", "<s>", "</s>"] + [f"<0x{b:02X}>" for b in range(256)]
    vocab = vocab_of(first, alphabet, [])
    kept = []
    for a, b, m in merges:
        if a in vocab and b in vocab:
            vocab.setdefault(m, len(vocab))
            kept.append([a, b])
    llama = {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": added([("<unk>", 0), ("<s>", 1), ("</s>", 2)]),
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "Prepend", "prepend": "\u2581"}, {"type": "Replace", "pattern": {"String": " "}, "content": "\u2581"}]},
        "pre_tokenizer": None,
        "post_processor": {"type": "TemplateProcessing",
                           "single": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}}],
                           "pair": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                                    {"SpecialToken": {"id": "<s>", "type_id": 1}}, {"Sequence": {"id": "B", "type_id": 1}}],
                           "special_tokens": {"<s>": {"id": "<s>", "ids": [1], "tokens": ["<s>"]}}},
        "decoder": {"type": "Sequence", "decoders": [
            {"type": "Replace", "pattern": {"String": "\u2581"}, "content": " "}, {"type": "ByteFallback"},
            {"type": "Fuse"}, {"type": "Strip", "content": " ", "start": 1, "stop": 0}]},
        "model": {"type": "BPE", "dropout": None, "unk_token": "<unk>", "continuing_subword_prefix": None,
                  "end_of_word_suffix": None, "fuse_unk": True, "byte_fallback": True, "ignore_merges": False,
                  "vocab": vocab, "merges": kept},
    }

    # Everything else, on a BPE model with a subword prefix and an end-of-word suffix.
    alphabet, merges = train_bpe(collections.Counter({w: n for w, n in text_words.items() if n >= 2}), 400,
                                 prefix="##", suffix="</w>")
    vocab = vocab_of(["[UNK]", "[CLS]", "[SEP]", "<mask>", "yesterday"], alphabet, merges)
    misc = {
        "version": "1.0",
        "truncation": {"direction": "Left", "max_length": 40, "strategy": "LongestFirst", "stride": 0},
        "padding": {"strategy": {"Fixed": 24}, "direction": "Left", "pad_to_multiple_of": None, "pad_id": 0,
                    "pad_type_id": 0, "pad_token": "[UNK]"},
        "added_tokens": added([("[UNK]", 0), ("[CLS]", 1), ("[SEP]", 2)]) + [
            dict(id=3, content="<mask>", single_word=False, lstrip=True, rstrip=True, normalized=False, special=True),
            dict(id=4, content="yesterday", single_word=True, lstrip=False, rstrip=False, normalized=True, special=False),
            dict(id=len(vocab), content="₹", single_word=False, lstrip=False, rstrip=True, normalized=False, special=False)],
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "NFKD"}, {"type": "Lowercase"}, {"type": "Strip", "strip_left": True, "strip_right": True},
            {"type": "Replace", "pattern": {"Regex": "\\s+"}, "content": " "}, {"type": "NFC"}]},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "Split", "pattern": {"String": "</s>"}, "behavior": "Removed", "invert": False},
            {"type": "Digits", "individual_digits": False},
            {"type": "Split", "pattern": {"Regex": "[,.]"}, "behavior": "MergedWithPrevious", "invert": False},
            {"type": "Split", "pattern": {"Regex": "\\d"}, "behavior": "Contiguous", "invert": False},
            {"type": "Punctuation", "behavior": "Isolated"},
            {"type": "Split", "pattern": {"Regex": "-"}, "behavior": "MergedWithNext", "invert": False},
            {"type": "WhitespaceSplit"}, {"type": "Whitespace"}]},
        "post_processor": {"type": "BertProcessing", "sep": ["[SEP]", 2], "cls": ["[CLS]", 1]},
        "decoder": {"type": "BPEDecoder", "suffix": "</w>"},
        "model": {"type": "BPE", "dropout": None, "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                  "end_of_word_suffix": "</w>", "fuse_unk": False, "byte_fallback": False, "ignore_merges": True,
                  "vocab": vocab, "merges": [f"{a} {b}" for a, b, _ in merges]},
    }
    for name, d in [("bert_wordpiece", bert), ("llama_bpe", llama), ("misc_bpe", misc)]:
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(d, f, ensure_ascii=False, separators=(",", ":"))
            f.write("\n")


main()
