// Definitions and texts for tests/golden/tokenizer/parity_patterns.jsonl:
// empty literal patterns, class escapes in and out of bracket expressions,
// and canonical ordering and composition around combining marks.
//
// usage: node tools/tokenizer/make_case_goldens.mjs tools/tokenizer/parity_patterns_cases.mjs parity_patterns

const S = (c) => String.fromCodePoint(c);

function bpe(vocab, merges = [], rest = {}) {
  return {
    version: "1.0", truncation: null, padding: null, added_tokens: [], normalizer: null, pre_tokenizer: null,
    post_processor: null, decoder: null,
    model: { type: "BPE", dropout: null, unk_token: null, continuing_subword_prefix: null, end_of_word_suffix: null,
             fuse_unk: false, byte_fallback: false, ignore_merges: false, vocab, merges },
    ...rest,
  };
}

// A model whose ids are the bytes of the normalised text: every byte is its
// own token, in the byte-level alphabet, with no merges.
function byteAlphabet() {
  const bs = [];
  for (let b = 0x21; b <= 0x7e; b++) bs.push(b);
  for (let b = 0xa1; b <= 0xac; b++) bs.push(b);
  for (let b = 0xae; b <= 0xff; b++) bs.push(b);
  const cs = [...bs];
  let n = 0;
  for (let b = 0; b < 256; b++) {
    if (!bs.includes(b)) {
      bs.push(b);
      cs.push(256 + n++);
    }
  }
  const vocab = {};
  bs.forEach((b, i) => { vocab[S(cs[i])] = b; });
  return vocab;
}
function bytesOut(normalizer) {
  return bpe(byteAlphabet(), [], {
    normalizer,
    pre_tokenizer: { type: "ByteLevel", add_prefix_space: false, trim_offsets: false, use_regex: false },
    decoder: { type: "ByteLevel", add_prefix_space: false, trim_offsets: false, use_regex: false },
  });
}

export const definitions = [];

// --- empty literals -----------------------------------------------------------
const splitVocab = { b: 0, c: 1, bc: 2, d: 3, cd: 4, bcd: 5, "é": 6, "éb": 7, " ": 8, " b": 9 };
const splitMerges = [["b", "c"], ["c", "d"], ["bc", "d"], ["é", "b"], [" ", "b"]];
const splitTexts = ["bc", "bcd", "b", "", "éb c", "b  cd", "bbcd", " éb"];
for (const pattern of [{ String: "" }, { Regex: "" }, { Regex: "b*" }]) {
  for (const behavior of ["Removed", "Isolated", "MergedWithPrevious", "MergedWithNext", "Contiguous"]) {
    for (const invert of [false, true]) {
      definitions.push({
        what: `Split ${JSON.stringify(pattern)} ${behavior}${invert ? " inverted" : ""}`,
        definition: bpe(splitVocab, splitMerges, { pre_tokenizer: { type: "Split", pattern, behavior, invert } }),
        texts: splitTexts,
      });
    }
  }
}
const charVocab = { B: 0, e: 1, c: 2, "é": 3, " ": 4, "-": 5 };
for (const pattern of [{ String: "" }, { Regex: "" }]) {
  definitions.push({
    what: `Replace normalizer ${JSON.stringify(pattern)}`,
    definition: bpe(charVocab, [], { normalizer: { type: "Replace", pattern, content: "BB" } }),
    texts: ["e", "ec", "é", " e ", "éc e"],
  });
  definitions.push({
    what: `Replace decoder ${JSON.stringify(pattern)}`,
    definition: bpe({ e: 0, "éc": 1, "": 2, "c e": 3 }, [], { decoder: { type: "Replace", pattern, content: "-" } }),
    decodes: [[0], [0, 1], [1], [2], [2, 0], [3, 1], []],
  });
}
definitions.push({
  what: "BPEDecoder with an empty suffix",
  definition: bpe({ e: 0, "éc": 1, "": 2, "c e": 3 }, [], { decoder: { type: "BPEDecoder", suffix: "" } }),
  decodes: [[0], [0, 1], [1, 0], [1, 1, 1], [2, 0], [0, 2], [3, 1], []],
});

// --- class escapes in bracket expressions -------------------------------------
const symbols = ["~", "²", "³", "¹", "¼", "½", "¾", "①", "a", "_", "٣", " "];
const symbolVocab = {};
symbols.forEach((s, i) => { symbolVocab[s] = i; });
const symbolMerges = [];
for (const a of ["~", "a"]) {
  for (const b of symbols) {
    if (b === " ") continue;
    symbolVocab[a + b] = Object.keys(symbolVocab).length;
    symbolMerges.push([a, b]);
  }
}
for (const pattern of [String.raw`\w+|[^\w\s]+`, String.raw`[\w]+|[\W]+`, String.raw`[^\W\s]+|\W+`,
  String.raw`\w+|[^\w]+`, String.raw`[\w\d]+|[^\w\d\s]+`]) {
  definitions.push({
    what: `Split ${pattern}`,
    definition: bpe(symbolVocab, symbolMerges, {
      pre_tokenizer: { type: "Split", pattern: { Regex: pattern }, behavior: "Isolated", invert: false },
    }),
    texts: ["~²", "a²", "~½①", "a³ ~¹", "¼a", "~_¾", "a٣~"],
  });
}

// --- combining marks under the canonical forms ---------------------------------
// Every code point with a combining class (by this Node's Unicode data, a
// superset of both libraries'), in the contexts where the class shows: after a
// base with a grave accent to compose across it, before a mark of class 1,
// after a mark of class 240.
const marks = [];
for (let c = 0; c <= 0x10ffff; c++) {
  if (c >= 0xd800 && c <= 0xdfff) continue;
  const after = S(c) + "\u0334";
  const before = "\u0345" + S(c);
  if (S(c).normalize("NFD") !== S(c)) continue;
  if (after.normalize("NFD") !== after || before.normalize("NFD") !== before) marks.push(c);
}
// The parts of Dives Akuru O, whose composition the reference lacks.
const extra = [0x11930, 0x11935];
const markTexts = [...marks, ...extra].map((c) => `a${S(c)}\u0300 ${S(c)}\u0334 \u0345${S(c)}`);
// Canonical compositions: each composite spelt out, 32 to a text.
const composites = [];
for (let c = 0; c <= 0x10ffff; c++) {
  if ((c >= 0xd800 && c <= 0xdfff) || (c >= 0xac00 && c <= 0xd7a3 && c % 97 !== 0)) continue;
  const d = S(c).normalize("NFD");
  if (d !== S(c)) composites.push(d);
}
const compositeTexts = [];
for (let i = 0; i < composites.length; i += 32) compositeTexts.push(composites.slice(i, i + 32).join(" "));
const toneMarks = ["a\u302a\u0300", "\u302d\u302a", "\u302f\u302e\u302b\u302a", "e\u0301\u302c", "\u3069\u0334"];
for (const type of ["NFC", "NFD"]) {
  definitions.push({
    what: `${type} around combining marks`,
    definition: bytesOut({ type }),
    texts: [...toneMarks, ...markTexts],
  });
  definitions.push({ what: `${type} of composites spelt out`, definition: bytesOut({ type }), texts: compositeTexts });
}
definitions.push({
  what: "Qwen's own definition around the ideographic tone marks",
  definition_file: "external/qwen3/tokenizer.json",
  texts: toneMarks,
});
