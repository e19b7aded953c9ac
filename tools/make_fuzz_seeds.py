#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets, one folder per target:

  bhavcopy/          the built-in sample; real-format files (a trailing comma
                     on every line, other series, LF and CRLF); odd fields
  commentary/        management commentary and filing text for each pattern
  mcp/               request lines of every method and kind of id, in object
                     and array form, batches of short lines, near misses
  tokenizer_encode/  a selector byte (which definition) and then text
  tokenizer_load/    small tokenizer.json definitions of each model kind:
                     byte-level BPE, WordPiece, WordLevel, Unigram (with a small
                     precompiled charsmap), SentencePiece BPE with byte
                     fallback, the remaining components, and one with
                     3,000 added tokens

The tokenizer definitions are cut down from tests/fixtures/tokenizer/; the
rest is written here. Output is deterministic.

Usage: make_fuzz_seeds.py OUTPUT_DIR   (the repository keeps it in fuzz/corpus)
"""

import ast
import base64
import json
import os
import re
import shutil
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "tokenizer")


def write(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def cpp_string(path, name):
    """The value of a C++ string constant made of adjacent literals."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        text = f.read()
    body = text[text.index(name):]
    body = body[body.index("=") + 1:body.index(";")]
    return "".join(ast.literal_eval(lit) for lit in re.findall(r'"(?:[^"\\]|\\.)*"', body))


# ---------------------------------------------------------------- bhavcopy

SAMPLE = cpp_string("src/engine/ingest/bhavcopy.cpp", "kSampleBhavcopyCsv")
HEADER = SAMPLE.split("\n")[0]

REAL_ROWS = [
    "20MICRONS,EQ,53.4,54.65,52.5,53.8,53.6,53.25,72380,3898327.25,31-DEC-2024,1585,INE144J01027",
    "21STCENMGM,BE,42.1,42.1,40.05,40.05,40.05,42.15,1130,45502.5,31-DEC-2024,19,INE253B01015",
    "3MINDIA,EQ,30150,30500,29890.05,30210.4,30200,30050.75,4120,124305123.6,31-DEC-2024,2210,INE470A01017",
    "AARTIIND,EQ,406.9,412,404.15,410.55,411,405.6,1183210,484900113.05,31-DEC-2024,28650,INE769A01020",
    "ABB,EQ,6820,6899.95,6780.1,6851.25,6850,6801.3,203118,1391003512.8,31-DEC-2024,41200,INE117A01022",
    "BAJAJ-AUTO,EQ,8790,8840.5,8720,8801.65,8800,8774.95,301245,2651987321.1,31-DEC-2024,52100,INE917I01010",
    "M&M,EQ,3010.5,3044.9,2998,3031.1,3030,3005.2,1750233,5291102388.35,31-DEC-2024,98312,INE101A01026",
    "NIFTYBEES,EQ,270.12,271.5,269.8,270.95,271,269.9,5120311,1387251120.4,31-DEC-2024,22018,INF204KB14I2",
    "GOLDBEES,EQ,62.5,62.88,62.31,62.7,62.71,62.42,9812301,615231234.6,31-DEC-2024,31120,INF204KB17I5",
    "SGBJAN29X,GB,6301,6301,6290,6295,6295,6300,118,742810,31-DEC-2024,9,IN0020200369",
    "ZENITHEXPO,BZ,18.2,18.2,18.2,18.2,18.2,19.15,250,4550,31-DEC-2024,3,INE058B01018",
    "KRISHNADEF,SM,712,730,705.5,728.9,729,710.25,24000,17320000,31-DEC-2024,210,INE0J5801011",
    "ACC,EQ,1950.05,1975,1941.6,1968.35,1969,1945.8,410233,806751223.4,31-DEC-2024,30110,INE012A01025",
    "IRFC,EQ,141.9,143.7,140.85,142.95,143,141.5,28102311,4012988123.55,31-DEC-2024,121233,INE053F01010",
    "L&TFH,EQ,139,141.45,138.2,140.6,140.55,138.75,6120221,860022110.9,31-DEC-2024,45121,INE498L01015",
]


def bhavcopy_seeds(out):
    w = lambda name, text: write(out, "bhavcopy", name, text)
    w("sample.csv", SAMPLE)
    w("sample_crlf.csv", SAMPLE.replace("\n", "\r\n"))
    w("sample_no_final_newline.csv", SAMPLE.rstrip("\n"))
    real = HEADER + ",\n" + "".join(r + ",\n" for r in REAL_ROWS)  # trailing comma on every line
    w("real_trailing_comma.csv", real)
    w("real_trailing_comma_crlf.csv", real.replace("\n", "\r\n"))
    w("real_spaced_header.csv", " SYMBOL, SERIES, OPEN, HIGH, LOW, CLOSE, LAST, PREVCLOSE, TOTTRDQTY, TOTTRDVAL,"
      " TIMESTAMP, TOTALTRADES, ISIN,\n" + "".join(r + ",\n" for r in REAL_ROWS[:4]))
    w("bom_and_comments.csv", "\ufeff" + HEADER + "\n# exported 31-DEC-2024\n\n" + REAL_ROWS[0] + "\n#\n"
      + REAL_ROWS[1] + "\n")
    w("odd_fields.csv", "".join(l + "\n" for l in [
        " ACME , EQ , , , , 10.5 , , , 1000 , ,\u00a031-DEC-2024\u3000, +12 ",
        "X,EQ,nan,inf,-inf,1,0,0,1e3,0,D,+0",
        "X,EQ,+1.5,-2,.5,5.,0,0,1E-3,0,D,18446744073709551615",
        "X,EQ,0,0,0,1e309,0,0,0,0,D,18446744073709551616",
        "X,EQ,0,0,0,-1,0,0,0,0,D,1",
        "X,EQ,0,0,0,NaN,0,0,0,0,D,1",
        "X,EQ,0,0,0,Infinity,0,0,0,0,D,1",
        "X,EQ,0,0,0,++1,0,0,0,0,D,1",
        "X,EQ,0,0,0,nan(0x1),0,0,0,0,D,1",
        "X,EQ,0,0,0,0x1p3,0,0,0,0,D,1",
        "X,EQ,0,0,0,1e-400,0,0,0,0,D,-1",
        "Y,BE,1,2,3,4,5,6,7,8,D,9",
        "Y,eq,1,2,3,4,5,6,7,8,D,9",
        "Y,EQ,1,2,3,4,5,6,7,8,D",
        "\"Q\",\"EQ\",1,2,3,4,5,6,7,8,D,9",
        "Z,EQ,1,2,3,4,5,6,7,8,D,9,extra,fields,here,",
        ",EQ,,,,0,,,,,,",
        ",,,,,,,,,,,",
        "\t",
    ]))
    w("cr_only.csv", SAMPLE.replace("\n", "\r"))
    w("mixed_line_ends.csv", HEADER + "\r\n" + REAL_ROWS[2] + "\n" + REAL_ROWS[3] + "\r\r\n" + REAL_ROWS[4])
    w("unicode_symbols.csv", "\u0926\u093f\u0915\u094d\u0938\u0928,EQ,1,1,1,1,1,1,1,1,31-DEC-2024,1\n"
      "\u20b9X,BE,1,1,1,2,1,1,1,1,31-DEC-2024,1\nBAD\u00ff,EQ,1,1,1,3,1,1,1,1,D,1\n")
    w("header_only.csv", HEADER + ",\n")
    # Many rows repeating the same symbols, as a day's file does across series.
    rows = []
    for i in range(150):
        base = REAL_ROWS[i % len(REAL_ROWS)].split(",")
        base[1] = ["EQ", "BE", "BL", "EQ"][i % 4]
        base[5] = f"{(i * 37.25) % 9000 + 1:.2f}"
        rows.append(",".join(base) + ",")
    w("real_150_rows.csv", HEADER + ",\n" + "\n".join(rows) + "\n")


# ---------------------------------------------------------------- commentary

SAMPLE_COMMENTARY = cpp_string("tests/support/sample_commentary.h", "kSampleCommentary")

COMMENTARY = {
    "sample.txt": SAMPLE_COMMENTARY,
    "capex.txt": "Capex of Rs 400 crore for Noida. Capital expenditure plans: INR 1,250.50 crores over FY26. "
                 "Investment outlay of \u20b9 75 cr.\nCAPEX guidance 2,000 mn; capex is planned\n400 bn",
    "order_book.txt": "Order book stands at Rs 18,500 crore. Unexecuted orders worth INR 9,87,654 crores; "
                      "bid pipeline of \u20b912,000 cr. Pipeline remains strong.",
    "capacity_expansion.txt": "Capacity expansion at Hosur to 12 MW is on track; greenfield plant at Dholera, "
                              "brownfield debottlenecking at Pune. Commercial production from Q3. New manufacturing "
                              "facility in Chennai with 2.5 lakh units capacity.",
    "pledge.txt": "Promoter pledged shares rose to 10% of equity.\nRevocation of pledge shares on 12 May.\n"
                  "Encumbered promoter holding nil. Encumbrance equity 0.5%\r\n",
    "contract.txt": "The company has received an order valued at Rs. 1,234.56 crore from Ministry of Defence "
                    "Government for supply of radars, executable within 18 months.",
    "contract_usd.txt": "Secured a contract of USD 45.5 million awarded by M/s. Boeing Corporation over 3.5 years; "
                        "worth $ 120 mn in total.",
    "capacity_units.txt": "Installed 250 MW solar, 1.2 GW pipeline, 3 MTPA clinker, 500 TPA, 60 KLPD ethanol, "
                          "10 lakh units and 5000 units/annum.",
    "counterparty.txt": "Order from NTPC Limited. Letter of award by Larsen & Toubro Ltd. Contract with "
                        "Indian Railways Authority for 24 months.",
    "timeline.txt": "Completion period of 24 months; tenure about 5 years; within 6 month; over approximately "
                    "2.5 years; schedule in 36 months.",
    "hindi_mixed.txt": "\u092a\u094d\u0930\u092c\u0902\u0927\u0928: capex \u20b9 500 \u0915\u0930\u094b\u0921\u093c"
                       " crore; \u0911\u0930\u094d\u0921\u0930 \u092c\u0941\u0915 order book Rs 1,000 cr.",
    "long_digits.txt": "Order book of Rs " + "1," * 200 + "000 crore. Capex " + "9" * 300 + ".5 cr",
    "no_stop.txt": "capex " + "a" * 130 + " Rs 10 crore and order book " + "b" * 119 + " 20 crore",
    "case_and_space.txt": "cApItAl   ExPeNdItUrE\tof   RS.   10   CRORES. ORDER\u00a0BOOK\u2003Rs 5 Cr. "
                          "VALUED AT INR 7 CRORE",
    "headline.txt": "Dixon Technologies bags Rs 1,500 crore order from Motorola Inc; shares up 4%",
    "many_sentences.txt": " ".join(f"Capex of Rs {i * 100} crore for plant {i}." for i in range(1, 9)),
    "empty.txt": "",
    "punctuation.txt": "Rs. . . crore,,, 1,,2 crore 1..2 cr ,5 crore .5 crore 1,000. crore",
}


# ---------------------------------------------------------------- mcp

TOOLS = [("financial_get_stock_dossier", "symbol"), ("financial_audit_concall_credibility", "symbol"),
         ("financial_detect_shell_loops", "symbol"), ("financial_sme_ipo_triage", "company_name"),
         ("financial_check_debt_cliff", "symbol")]


def rpc(method, id_text=None, params=None, jsonrpc='"2.0"'):
    """A request line in object form; id_text is raw JSON text (None: no id member)."""
    parts = [f'"jsonrpc":{jsonrpc}']
    if id_text is not None:
        parts.append(f'"id":{id_text}')
    parts.append(f'"method":{json.dumps(method)}')
    if params is not None:
        parts.append(f'"params":{params}')
    return "{" + ",".join(parts) + "}"


def mcp_seeds(out):
    w = lambda name, text: write(out, "mcp", name, text + "\n")
    w("initialize.jsonl", rpc("initialize", "1", '{"protocolVersion":"2024-11-05","capabilities":{},'
                                                 '"clientInfo":{"name":"cli","version":"0.1"}}'))
    w("initialized_notification.jsonl", rpc("notifications/initialized"))
    w("tools_list.jsonl", rpc("tools/list", '"list-1"'))
    for i, (tool, argument) in enumerate(TOOLS):
        args = json.dumps({argument: ["DIXON", "RELIANCE", "TATA \"ELXSI\"", "\u0926\u093f\u0915\u094d\u0938\u0928",
                                      "Acme SME Ltd"][i]}, ensure_ascii=False)
        w(f"call_{tool}.jsonl", rpc("tools/call", str(i + 2), f'{{"name":"{tool}","arguments":{args}}}'))
    w("call_unknown_tool.jsonl", rpc("tools/call", "7", '{"name":"rm -rf \\u0000\\n","arguments":{}}'))
    w("call_bad_params.jsonl", "\n".join([
        rpc("tools/call", "8", '[]'), rpc("tools/call", "9", '"x"'), rpc("tools/call", "10", '{"name":5}'),
        rpc("tools/call", "11", '{"name":"financial_sme_ipo_triage","arguments":{"company_name":7}}'),
        rpc("tools/call", "12", 'null'), rpc("tools/call", "13")]))
    w("unknown_method.jsonl", rpc("resources/list", "14"))
    w("ping.jsonl", rpc("ping", "15"))
    # Every kind of id.
    ids = {"number": "42", "zero": "0", "negative": "-7", "string": '"abc-\\u00e9\\ud83d\\ude80"',
           "empty_string": '""', "null": "null", "fractional": "1.5", "exponent": "1E2", "negative_zero": "-0.0",
           "huge": "18446744073709551615", "beyond_u64": "18446744073709551616",
           "min_i64": "-9223372036854775808", "below_i64": "-9223372036854775809",
           "huge_float": "1.7976931348623157e308", "overflow": "1e400", "tiny": "5e-324", "underflow": "1e-400",
           "object": '{"b":[1,2],"a":null}', "array": '[1,"2",[3.5,{}]]', "bool": "true"}
    for name, id_text in ids.items():
        w(f"id_{name}.jsonl", rpc("tools/list", id_text))
    w("id_missing.jsonl", rpc("tools/list"))
    w("array_form.jsonl", "\n".join([
        '["2.0",1,"initialize",{}]', '["2.0","s","tools/list",null]', '["2.0",null,"tools/list",null]',
        '["2.0",3,"tools/call",{"name":"financial_check_debt_cliff"}]', '["2.0",1,"x"]', '["2.0",1,"x",{},5]']))
    w("member_order_and_space.jsonl", ' \t{ "method" : "tools/list" , "params" : { } , "id" : 5 ,'
                                      ' "jsonrpc" : "1.0" , "extra" : [ true , false , null ] } \r')
    w("duplicate_members.jsonl", "\n".join([
        '{"jsonrpc":"2.0","id":1,"id":2,"method":"tools/list"}',
        '{"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"a":1,"a":2}}',
        '{"jsonrpc":"2.0","x":1,"x":2,"id":3,"method":"ping"}']))
    w("depth_128.jsonl", rpc("tools/list", "1", "[" * 127 + "]" * 127))
    w("depth_129.jsonl", rpc("tools/list", "1", "[" * 128 + "]" * 128))
    w("strings.jsonl", rpc("tools/call", '"\\"\\\\\\/\\b\\f\\n\\r\\t\\u001f\\u007f\\u0080\\u00a0"',
                           '{"name":"financial_get_stock_dossier","arguments":{"symbol":"\\u0085\u20b9\U0001f680 '
                           '\\ud834\\udd1e"}}'))
    w("bad_strings.jsonl", "\n".join([
        rpc("ping", '"\\ud800"'), rpc("ping", '"\\udc00\\ud800"'), rpc("ping", '"\\u12"'), rpc("ping", '"\\x"'),
        rpc("ping", '"tab\there"'), rpc("ping", "1", jsonrpc="2.0")]))
    w("bad_numbers.jsonl", "\n".join(rpc("ping", n) for n in ["01", "-", "1.", ".5", "1e", "+1", "0x10", "NaN",
                                                               "Infinity", "1.5e+", "-01"]))
    w("not_requests.jsonl", "\n".join(['{}', '[]', '"str"', '42', 'null', '{"jsonrpc":"2.0"}',
                                       '{"method":"ping"}', '{"jsonrpc":2,"method":"ping","id":1}',
                                       '{"jsonrpc":"2.0","method":["ping"],"id":1}', '{"jsonrpc":"2.0","id":1,'
                                       '"method":"ping"} x', '{"jsonrpc":"2.0","id":1,"method":"ping",}',
                                       '{"jsonrpc":"2.0" "id":1}', '', '   ']))
    short = [rpc("tools/list", "1"), rpc("ping", '"a"'), rpc("tools/call", "2", "{}"), '["2.0",1,"initialize",{}]',
             rpc("x", "null")]
    w("batch_short_lines.jsonl", "\r\n".join(short))
    w("batch_with_long_line.jsonl", "\n".join([short[0], rpc("tools/list", "2", '"' + "p" * 80 + '"'), short[1]]))
    write(out, "mcp", "nul_and_bom.jsonl", b"\xef\xbb\xbf" + rpc("ping", "1").encode() + b"\n" +
          rpc("ping", "2").encode() + b"\x00\n")
    write(out, "mcp", "invalid_utf8.jsonl", rpc("ping", '"\xff"').encode("latin-1") + b"\n")


# ---------------------------------------------------------------- tokenizer_encode


def encode_seeds(out):
    """Selector byte, then text. The fuzz target picks a definition by the byte
    modulo how many it has loaded, so every byte value below 8 is used."""
    texts = [json.loads(line) for line in open(os.path.join(FIXTURES, "corpus.jsonl"), encoding="utf-8")]
    picked = texts[:24] + texts[40:2200:180]
    extra = ["\u0928\u092e\u0938\u094d\u0924\u0947 \U0001f468\u200d\U0001f469\u200d\U0001f467 e\u0301 \ufb01",
             "\u2581\u2581 ##ing <0x41> \u0120hello \u010a", "\u4e2d\u6587\u5b57\u7b26 \u3053\u3093\u306b\u3061\u306f",
             "<|extra_7|><|extra_70|>x<|extra_700|> added_word_12 word_3b", "a" * 300 + " " + "\t" * 50]
    seeds = [s.encode("utf-8") for s in picked + extra]
    seeds.append(b"valid \xff\xfe invalid \xc3 utf-8 \xed\xa0\x80")
    for i, text in enumerate(seeds):
        write(out, "tokenizer_encode", f"text_{i:02d}.bin", bytes([i % 8]) + text)


# ---------------------------------------------------------------- tokenizer_load


def load(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return json.load(f)


def dump(d):
    return json.dumps(d, ensure_ascii=False, separators=(",", ":")) + "\n"


def cut_bpe(d, keep):
    """Keeps the vocabulary entries with ids below `keep` and the merges among them."""
    m = d["model"]
    vocab = {t: i for t, i in m["vocab"].items() if i < keep}
    merges = []
    for merge in m["merges"]:
        a, b = merge.split(" ") if isinstance(merge, str) else merge
        prefix = m.get("continuing_subword_prefix") or ""
        joined = a + (b[len(prefix):] if prefix and b.startswith(prefix) else b)
        if a in vocab and b in vocab and joined in vocab:
            merges.append(merge)
    m["vocab"], m["merges"] = vocab, merges
    d["added_tokens"] = [t for t in d["added_tokens"] if t["id"] < keep or t["content"] not in m["vocab"]]
    return d


def bytes_to_unicode():
    """The byte-level alphabet: printable bytes stand for themselves, the rest move up past U+0100."""
    keep = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0x100))
    table, n = {}, 0
    for b in range(256):
        if b in keep:
            table[b] = chr(b)
        else:
            table[b] = chr(0x100 + n)
            n += 1
    return table


def byte_level_bpe(pair_merges):
    """A Qwen-style byte-level BPE: the 256 byte symbols and merges for common words."""
    table = bytes_to_unicode()
    vocab = {table[b]: b for b in range(256)}
    merges = []
    for word in [" the", " of", " and", " crore", " order", " capex", "ing", " \u20b9", "\n\n", "  "]:
        symbols = [table[b] for b in word.encode("utf-8")]
        while len(symbols) > 1:
            a, b = symbols[0], symbols[1]
            if a + b not in vocab:
                vocab[a + b] = len(vocab)
                merges.append([a, b] if pair_merges else f"{a} {b}")
            symbols = [a + b] + symbols[2:]
    byte_level = {"type": "ByteLevel", "add_prefix_space": False, "trim_offsets": False, "use_regex": False}
    special = dict(single_word=False, lstrip=False, rstrip=False, normalized=False, special=True)
    first = len(vocab)
    return {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": [dict(id=first + i, content=c, **special)
                         for i, c in enumerate(["<|endoftext|>", "<|im_start|>", "<|im_end|>"])],
        "normalizer": {"type": "NFC"},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "Split", "pattern": {"Regex": "(?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\\r\\n\\p{L}\\p{N}]?\\p{L}+|"
                                                   "\\p{N}| ?[^\\s\\p{L}\\p{N}]+[\\r\\n]*|\\s*[\\r\\n]+|\\s+(?!\\S)|\\s+"},
             "behavior": "Isolated", "invert": False}, byte_level]},
        "post_processor": byte_level,
        "decoder": byte_level,
        "model": {"type": "BPE", "dropout": None, "unk_token": None, "continuing_subword_prefix": "",
                  "end_of_word_suffix": "", "fuse_unk": False, "byte_fallback": False, "ignore_merges": False,
                  "vocab": vocab, "merges": merges},
    }


def double_array(keys):
    """A darts-clone double array for byte-string keys -> values, as SentencePiece's
    precompiled charsmap stores it: unit = offset << 10 | has_leaf << 8 | label;
    a node's children sit at (index ^ offset) ^ label, its value at index ^ offset."""
    trie = {}
    for key, value in keys.items():
        node = trie
        for c in key:
            node = node.setdefault(c, {})
        node[None] = value
    units, used = {0: 0}, {0}
    queue = [(0, trie, 0)]
    while queue:
        index, node, label = queue.pop(0)
        labels = sorted(c for c in node if c is not None)
        slots = labels + ([0] if None in node else [])
        base = 1
        while any((base ^ c) in used for c in slots) or base == index:
            base += 1
        for c in slots:
            used.add(base ^ c)
        units[index] = ((index ^ base) << 10) | ((None in node) << 8) | label
        if None in node:
            units[base] = (1 << 31) | node[None]
        for c in labels:
            queue.append((base ^ c, node[c], c))
    return [units.get(i, 0) for i in range(max(units) + 1)]


def small_charsmap():
    """A few NFKC-style mappings in the precompiled charsmap layout."""
    mappings = {"\uff21": "A", "\uff41": "a", "\ufb01": "fi", "\u2460": "1", "\u2026": "...", "\u00a0": " ",
                "A\u030a": "\u00c5", "\uff76": "\u30ab", "\u3000": " ", "\u2581\u2581": "\u2581"}
    pool, keys = b"", {}
    for source, target in mappings.items():
        keys[source.encode("utf-8")] = len(pool)
        pool += target.encode("utf-8") + b"\0"
    units = double_array(keys)
    blob = struct.pack("<I", 4 * len(units)) + b"".join(struct.pack("<I", u) for u in units) + pool
    return base64.b64encode(blob).decode("ascii")


def unigram(with_charsmap):
    d = load("xlmr_unigram.json")
    vocab = d["model"]["vocab"]
    d["model"]["vocab"] = vocab[:300] + [vocab[-1]]
    d["added_tokens"][-1]["id"] = 300
    d["truncation"] = None
    norms = d["normalizer"]["normalizers"]
    if with_charsmap:
        norms[0]["precompiled_charsmap"] = small_charsmap()
    else:
        d["normalizer"] = {"type": "Sequence", "normalizers": [{"type": "NFKC"}] + norms[1:]}
        d["model"]["byte_fallback"] = True
    return d


def many_added_tokens():
    """3,000 added tokens over a byte-level BPE: specials, plain words, tokens
    that are prefixes of one another, non-ASCII, and every flag."""
    d = byte_level_bpe(pair_merges=True)
    next_id = max(t["id"] for t in d["added_tokens"]) + 1
    tokens = list(d["added_tokens"])
    seen = {t["content"] for t in tokens}
    for i in range(3000):
        kind = i % 6
        content = [f"<|extra_{i}|>", f"added_word_{i}", "word_" + format(i, "x"), "\u20b9" * (1 + i % 7) + str(i),
                   "pre" + "fix" * (i % 40), f"[T{i}]"][kind]
        if content in seen:
            continue
        seen.add(content)
        tokens.append(dict(id=next_id, content=content, single_word=kind == 1, lstrip=kind == 2, rstrip=kind == 3,
                           normalized=kind in (1, 4), special=kind in (0, 5)))
        next_id += 1
    d["added_tokens"] = tokens
    return d


def minimal_definitions():
    bpe = {"type": "BPE", "vocab": {"a": 0, "b": 1, "ab": 2, "<unk>": 3}, "merges": ["a b"], "unk_token": "<unk>"}
    return {
        "min_bpe.json": {"model": bpe},
        "min_wordpiece.json": {"model": {"type": "WordPiece", "vocab": {"[UNK]": 0, "a": 1, "##b": 2},
                                         "unk_token": "[UNK]"}},
        "min_wordlevel.json": {
            "truncation": {"direction": "Right", "max_length": 3, "strategy": "LongestFirst", "stride": 0},
            "added_tokens": [{"id": 5, "content": "\u200f", "single_word": False, "lstrip": True, "rstrip": True,
                              "normalized": True, "special": False}],
            "normalizer": {"type": "BertNormalizer"}, "pre_tokenizer": {"type": "WhitespaceSplit"},
            "model": {"type": "WordLevel", "vocab": {"[UNK]": 0, "a": 1, "b": 2, "ab": 3}, "unk_token": "[UNK]"}},
        "min_unigram_byte_fallback.json": {"model": {"type": "Unigram", "unk_id": 0, "byte_fallback": True,
                                                     "vocab": [["<unk>", 0.0], ["<0x41>", -5.0], ["\u2581a", -1.0],
                                                               ["b", -2.5]]}},
        "components.json": {
            "added_tokens": [{"id": 4, "content": "<s>", "single_word": False, "lstrip": False, "rstrip": False,
                              "normalized": False, "special": True}],
            "normalizer": {"type": "Sequence", "normalizers": [{"type": "NFD"}, {"type": "NFKD"}, {"type": "NFKC"},
                                                               {"type": "Lowercase"}, {"type": "Strip"},
                                                               {"type": "Prepend", "prepend": "_"},
                                                               {"type": "Precompiled", "precompiled_charsmap": None},
                                                               {"type": "BertNormalizer"}]},
            "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
                {"type": "Metaspace", "replacement": "_", "prepend_scheme": "first", "split": False},
                {"type": "Punctuation", "behavior": "Contiguous"}, {"type": "Digits", "individual_digits": True},
                {"type": "Split", "pattern": {"String": "b"}, "behavior": "MergedWithNext", "invert": True},
                {"type": "ByteLevel", "add_prefix_space": True, "use_regex": True}]},
            "post_processor": {"type": "Sequence", "processors": [
                {"type": "ByteLevel", "trim_offsets": True},
                {"type": "TemplateProcessing",
                 "single": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}}],
                 "pair": [{"Sequence": {"id": "A", "type_id": 0}}, {"Sequence": {"id": "B", "type_id": 1}},
                          {"SpecialToken": {"id": "<s>", "type_id": 1}}],
                 "special_tokens": {"<s>": {"id": "<s>", "ids": [4], "tokens": ["<s>"]}}}]},
            "decoder": {"type": "Sequence", "decoders": [{"type": "ByteLevel"}, {"type": "Metaspace", "replacement": "_"},
                                                         {"type": "Strip", "content": "_", "start": 1, "stop": 1},
                                                         {"type": "Fuse"}]},
            "truncation": {"direction": "Left", "max_length": 3, "strategy": "OnlyFirst", "stride": 1},
            "padding": {"strategy": "BatchLongest", "direction": "Left", "pad_to_multiple_of": 4, "pad_id": 3,
                        "pad_type_id": 1, "pad_token": "<unk>"},
            "model": bpe},
    }


def load_seeds(out):
    w = lambda name, d: write(out, "tokenizer_load", name, dump(d))
    w("bpe_byte_level_pairs.json", byte_level_bpe(pair_merges=True))
    gpt2 = byte_level_bpe(pair_merges=False)
    gpt2["pre_tokenizer"] = {"type": "ByteLevel", "add_prefix_space": True, "trim_offsets": True, "use_regex": True}
    w("bpe_byte_level_strings.json", gpt2)
    w("wordpiece.json", cut_bpe_like_wordpiece(load("bert_wordpiece.json"), 400))
    w("unigram_precompiled.json", unigram(with_charsmap=True))
    w("unigram_byte_fallback.json", unigram(with_charsmap=False))
    w("sentencepiece_bpe_byte_fallback.json", cut_bpe(load("llama_bpe.json"), 420))
    w("bpe_components.json", cut_bpe(load("misc_bpe.json"), 300))
    w("many_added_tokens.json", many_added_tokens())
    for name, d in minimal_definitions().items():
        w(name, d)


def cut_bpe_like_wordpiece(d, keep):
    d["model"]["vocab"] = {t: i for t, i in d["model"]["vocab"].items() if i < keep}
    return d


def main():
    out = sys.argv[1]
    for target in ["bhavcopy", "commentary", "mcp", "tokenizer_encode", "tokenizer_load"]:
        shutil.rmtree(os.path.join(out, target), ignore_errors=True)
    bhavcopy_seeds(out)
    for name, text in COMMENTARY.items():
        write(out, "commentary", name, text)
    mcp_seeds(out)
    encode_seeds(out)
    load_seeds(out)


main()
