// Writes tests/golden/tokenizer/parity_pipeline.jsonl from Hugging Face
// tokenizers (tools/tokenizer/oracle.sh installs it): small definitions that
// each show one behaviour of the whole pipeline (the unknown piece of a
// Unigram model, added tokens that normalize to nothing, truncation that stops
// the model early, Metaspace's first piece, empty text, WordLevel models,
// template special tokens, the decoding of normalized added tokens), with the
// reference's ids and decodes. Development-time only: CI reads the committed
// file.
//
// usage: node tools/tokenizer/make_pipeline_goldens.mjs
// One line per definition:
//   {"what": "...", "definition": {...}, "load_error": true} or
//   {"what": "...", "definition": {...}, "cases": [{"text": "...", "ids": [...], "mask": [...],
//     "decode": [with special tokens, without]} | {"text": "...", "error": true} |
//    {"text": "...", "reference_fails": true, "chosen": [...]}, ...]}
// A text the reference panics on takes its process down; the worker of
// differential.mjs runs each definition in its own process and this script
// starts a new one after the text. Such texts carry the ids we chose
// ("chosen"), and where the reference stops failing the script says so.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

const added = (content, id, f = {}) => ({ id, content, single_word: false, lstrip: false, rstrip: false, normalized: true,
  special: false, ...f });
const wordlevel = (vocab, unk = "[UNK]") => ({ type: "WordLevel", vocab, unk_token: unk });
const bert_clean = { type: "BertNormalizer", clean_text: true, handle_chinese_chars: false, strip_accents: false,
  lowercase: false };
const bert = { type: "BertProcessing", sep: ["[SEP]", 2], cls: ["[CLS]", 1] };
const truncation = (max_length, direction = "Right") => ({ direction, max_length, strategy: "LongestFirst", stride: 0 });
// Every character of the texts below, and the white space, has an id.
const CHARS = wordlevel({ "[UNK]": 0, a: 1, b: 2, " ": 3, "\t": 4, "é": 5, c: 6 });

const empty_token = (flags) => `a token that clean_text removes matches between any two characters (${flags})`;

const DEFS = [
  // Unigram without an unknown piece.
  { what: "Unigram without unk_id: a longer piece covers a character that has none of its own",
    definition: { model: { type: "Unigram", vocab: [["I", -6.79803135], ["I'", -1.071346]] } },
    texts: ["I'", "I", "I'I'I", "'", "I''", "'I", ""] },
  { what: "Unigram without unk_id: the unknown piece is needed where it would be the best way so far",
    definition: { model: { type: "Unigram", vocab: [["ab", -1], ["b", -1], ["c", -2], ["ca", -1]], unk_id: null } },
    texts: ["ab", "b", "cab", "cb", "bab"] },
  { what: "Unigram without unk_id: pieces with positive scores make the unknown piece the better way",
    definition: { model: { type: "Unigram", vocab: [["I", 20], ["I'", -1]] } },
    texts: ["I'", "I"] },

  // Added tokens whose normalized form is empty.
  ...[{}, { rstrip: true }, { lstrip: true }, { lstrip: true, rstrip: true }, { single_word: true }].map((flags) => ({
    what: empty_token(JSON.stringify(flags)),
    definition: { normalizer: bert_clean, added_tokens: [added("\u200f", 9, flags)], model: CHARS },
    texts: ["ab", "a b", " a  b ", "", " ", "a\t\tb", "\u200f", "c\u200fc", "aé b"],
  })),
  { what: "U+FEFF under clean_text, next to a token that is not empty",
    definition: { normalizer: bert_clean, added_tokens: [added("\ufeff", 9, { rstrip: true }), added("ab", 10)],
      model: CHARS },
    texts: ["abab", "a ab b", "ab  c"] },
  { what: "a lone combining mark under strip_accents",
    definition: { normalizer: { ...bert_clean, strip_accents: true }, added_tokens: [added("\u0301", 9, { lstrip: true })],
      model: CHARS },
    texts: ["ab", " a b", "a\u0301b"] },
  { what: "a space under Strip",
    definition: { normalizer: { type: "Strip", strip_left: true, strip_right: true },
      added_tokens: [added(" ", 9, { rstrip: true, lstrip: true })], model: CHARS },
    texts: ["ab", "a b", "  ab  "] },

  // Truncation on the right stops the model once it has enough ids.
  { what: "max_length below the special tokens: the model stops after the first word",
    definition: { truncation: truncation(1), pre_tokenizer: { type: "WhitespaceSplit" },
      model: { type: "BPE", vocab: { a: 0 }, merges: [] }, post_processor: bert },
    texts: ["a a a a a", "a"] },
  ...[0, 1, 2, 3].map((n) => ({
    what: `max_length ${n}: the words after the limit are not encoded, and cannot fail`,
    definition: { truncation: truncation(n), pre_tokenizer: { type: "WhitespaceSplit" },
      added_tokens: [added("X", 9, { normalized: false })], model: wordlevel({ a: 0, b: 4, c: 5 }, "zz") },
    texts: ["a b c a b", "a a a a q", "a b q", "X a q", "a X q", "Xq", "aXq", "q"],
  })),
  { what: "max_length 0 and 3 with special tokens",
    definition: { truncation: truncation(3), pre_tokenizer: { type: "WhitespaceSplit" },
      model: wordlevel({ a: 0, b: 4, c: 5 }, "zz"), post_processor: bert },
    texts: ["a b c a b", "X a b c", "a q"] },
  ...[[0, "Right"], [2, "Right"], [0, "Left"], [2, "Left"], [4, "Left"]].map(([n, direction]) => ({
    what: `max_length ${n} on the ${direction.toLowerCase()} below three special tokens: nothing is cut after the model stops`,
    definition: { truncation: truncation(n, direction), pre_tokenizer: { type: "WhitespaceSplit" },
      model: { type: "BPE", vocab: { a: 0, b: 4, c: 5, d: 6, e: 7 }, merges: [] }, post_processor: { type: "TemplateProcessing",
        single: [{ SpecialToken: { id: "X", type_id: 0 } }, { Sequence: { id: "A", type_id: 0 } },
          { SpecialToken: { id: "X", type_id: 0 } }, { SpecialToken: { id: "X", type_id: 0 } }],
        pair: [{ Sequence: { id: "A", type_id: 0 } }, { Sequence: { id: "B", type_id: 1 } }],
        special_tokens: { X: { id: "X", ids: [9], tokens: ["X"] } } } },
    texts: ["a b c d e", "a", "", "ab ab", "a ab"],
  })),
  ...[0, 1, 3].map((n) => ({
    what: `OnlySecond with one sequence, max_length ${n}: the model encodes it all`,
    definition: { truncation: { ...truncation(n), strategy: "OnlySecond" }, pre_tokenizer: { type: "WhitespaceSplit" },
      model: wordlevel({ a: 0, b: 1, "[UNK]": 2 }) },
    texts: ["a", "a b", "a b c", "ab", "a b c d", "a q"],
  })),
  ...[[0, "Right"], [1, "Left"], [2, "Right"], [3, "Left"]].map(([n, direction]) => ({
    what: `OnlySecond with special tokens, max_length ${n} on the ${direction.toLowerCase()}`,
    definition: { truncation: { ...truncation(n, direction), strategy: "OnlySecond" },
      pre_tokenizer: { type: "WhitespaceSplit" }, model: wordlevel({ a: 0, b: 4, c: 5 }, "zz"), post_processor: bert },
    texts: ["a b c a b", "a q", "q a", "a"],
  })),
  ...[1, 2].map((n) => ({
    what: `max_length ${n} with one special token`,
    definition: { truncation: truncation(n), pre_tokenizer: { type: "WhitespaceSplit" }, model: wordlevel({ a: 0, b: 4 }, "zz"),
      post_processor: { type: "TemplateProcessing",
        single: [{ SpecialToken: { id: "X", type_id: 0 } }, { Sequence: { id: "A", type_id: 0 } }],
        pair: [{ Sequence: { id: "A", type_id: 0 } }, { Sequence: { id: "B", type_id: 1 } }],
        special_tokens: { X: { id: "X", ids: [9], tokens: ["X"] } } } },
    texts: ["a b a b", "a q", "a b q"],
  })),
  ...[0, 1, 2].map((n) => ({
    what: `max_length ${n} on the left: the model starts from the end and stops as early`,
    definition: { truncation: truncation(n, "Left"), pre_tokenizer: { type: "WhitespaceSplit" },
      added_tokens: [added("X", 9, { normalized: false })], model: wordlevel({ a: 0, b: 4 }, "zz") },
    texts: ["q", "q a", "a q", "a b q", "q a b", "qX a", "q aX", "q Xa b"],
  })),
  { what: "truncation on the left, with special tokens",
    definition: { truncation: truncation(1, "Left"), pre_tokenizer: { type: "WhitespaceSplit" },
      model: wordlevel({ a: 0, b: 4, c: 5 }, "zz"), post_processor: bert },
    texts: ["a b c a b", "a q"] },

  // Metaspace's first piece is the one at the start of the input.
  ...[{ type: "Strip", strip_left: true, strip_right: false }, { ...bert_clean }, null].map((normalizer) => ({
    what: `Metaspace prepend_scheme first after ${normalizer ? normalizer.type : "no normalizer"}`,
    definition: { normalizer, pre_tokenizer: { type: "Metaspace", replacement: "\u2581", prepend_scheme: "first", split: true },
      added_tokens: [added("<s>", 3, { normalized: false, special: true })],
      model: { type: "BPE", vocab: { "\u2581a": 0, a: 1, "\u2581": 2 }, merges: [["\u2581", "a"]] } },
    texts: [" a", "a", "\u0001a", "  a a", "<s> a", "<s>a"],
  })),

  // Empty text.
  { what: "empty text makes no tokens, whatever the normalizer adds",
    definition: { normalizer: { type: "Replace", pattern: { Regex: "$" }, content: "B" },
      model: { type: "BPE", vocab: { B: 0, a: 1 }, merges: [] } },
    texts: ["", "a"] },
  { what: "empty text under Prepend, with special tokens",
    definition: { normalizer: { type: "Prepend", prepend: "\u2581" }, model: wordlevel({ "\u2581": 0, "[UNK]": 3 }),
      post_processor: bert },
    texts: ["", " "] },

  { what: "no ids decode to nothing, whatever the decoder makes of empty text",
    definition: { normalizer: { type: "Replace", pattern: { Regex: "\\p{L}+" }, content: "" },
      decoder: { type: "Replace", pattern: { Regex: "a*" }, content: "B" }, model: wordlevel({ a: 0, "[UNK]": 1 }) },
    texts: ["", "b", "a1"] },

  // WordLevel.
  { what: "WordLevel with its unknown token",
    definition: { pre_tokenizer: { type: "Whitespace" }, model: wordlevel({ "[UNK]": 0, hello: 1, world: 2, "!": 3 }) },
    texts: ["hello world!", "hello there", "", "HELLO"] },
  { what: "WordLevel whose unknown token is not in the vocabulary",
    definition: { pre_tokenizer: { type: "Whitespace" }, model: wordlevel({ a: 0, b: 1 }, "x") },
    texts: ["a b", "a c"] },
  { what: "WordLevel without a type, told by its fields",
    definition: { model: { vocab: { a: 0 }, unk_token: "a" } },
    texts: ["a", "b"] },
  { what: "WordLevel without unk_token", definition: { model: { type: "WordLevel", vocab: { a: 0 } } }, texts: [] },
  { what: "WordLevel without vocab", definition: { model: { type: "WordLevel", unk_token: "a" } }, texts: [] },
  { what: "WordLevel with a null unk_token", definition: { model: { type: "WordLevel", vocab: {}, unk_token: null } },
    texts: [] },

  // Template special tokens with more ids than tokens, or fewer.
  ...[[[5, 6], ["X"]], [[5], ["X", "Y"]], [[], ["X"]]].map(([ids, tokens]) => ({
    what: `a template special token with ids ${JSON.stringify(ids)} and tokens ${JSON.stringify(tokens)}`,
    definition: { model: wordlevel({ a: 0 }, "a"), post_processor: { type: "TemplateProcessing",
      single: [{ SpecialToken: { id: "X", type_id: 0 } }, { Sequence: { id: "A", type_id: 0 } }],
      pair: [{ Sequence: { id: "A", type_id: 0 } }, { Sequence: { id: "B", type_id: 1 } }],
      special_tokens: { X: { id: "X", ids, tokens } } } },
    texts: ["a"],
  })),

  // Normalized added tokens decode to their normalized form.
  { what: "normalized added tokens decode as the normalizer leaves them; skipping looks at that form",
    definition: { normalizer: { type: "Lowercase" },
      added_tokens: [added("F", 1, { special: true }), added("G", 2, { special: true, normalized: false }),
        added("H", 3), added("f", 4, { special: true, normalized: false })],
      model: wordlevel({ a: 0 }, "a") },
    texts: ["F", "G", "H", "f", "aFGH"] },
  { what: "a normalized special token whose normalized form is no special token is kept when skipping",
    definition: { normalizer: { type: "Lowercase" }, added_tokens: [added("<S>", 1, { special: true })],
      model: wordlevel({ a: 0 }, "a"), decoder: { type: "Fuse" } },
    texts: ["<S>", "<s>a"] },
  { what: "a normalized added token under Replace and NFKD",
    definition: { normalizer: { type: "Sequence", normalizers: [{ type: "Replace", pattern: { Regex: "\\p{L}+" }, content: "B" },
      { type: "NFKD" }] }, added_tokens: [added("<0x1F>", 1), added("\u0120x", 2)], model: wordlevel({ a: 0 }, "a") },
    texts: ["<0x1F>", "<0B1B>", "\u0120x"] },
];

// Our ids for texts where the reference panics (on text that is not ASCII,
// an empty match falls inside a character) or duplicates input (rstrip takes
// a white space run, and a later empty match takes it again): each byte of
// the input goes to one token. Keyed by what + text.
const CHOSEN = {
  [`${empty_token("{}")}\u0000a\u00e9 b`]: { ids: [1, 5, 3, 2] },
  [`${empty_token('{"rstrip":true}')}\u0000a\u00e9 b`]: { ids: [1, 5, 7, 2] },
  [`${empty_token('{"lstrip":true}')}\u0000a\u00e9 b`]: { ids: [1, 5, 7, 2] },
  [`${empty_token('{"lstrip":true,"rstrip":true}')}\u0000a\u00e9 b`]: { ids: [1, 5, 7, 2] },
  [`${empty_token('{"single_word":true}')}\u0000a\u00e9 b`]: { ids: [0] },
  [`${empty_token('{"rstrip":true}')}\u0000 a  b `]: { reference: [7, 1, 7, 7, 2, 7], ids: [7, 1, 7, 2, 7] },
  [`${empty_token('{"rstrip":true}')}\u0000a\t\tb`]: { reference: [1, 7, 7, 2], ids: [1, 7, 2] },
};

function reference(definition, texts) {
  const out = [];
  let load_error = false;
  while (out.length < texts.length || (texts.length === 0 && out.length === 0 && !load_error)) {
    const rest = texts.slice(out.length);
    const run = spawnSync(process.execPath, [path.join(here, "differential.mjs"), "--worker"], {
      input: JSON.stringify([{ definition: JSON.stringify(definition), texts: rest }]), encoding: "utf8",
      maxBuffer: 1 << 26, timeout: 30000,
    });
    const lines = run.stdout.split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l));
    const result = lines.find((l) => l.encodings || l.load_error !== undefined);
    if (result && result.load_error !== undefined) {
      load_error = true;
      break;
    }
    if (result) {
      result.encodings.forEach((e, k) => out.push({ ...e, decode: result.decodes[k] }));
      if (texts.length === 0) break;
      continue;
    }
    if (run.status === 0) throw new Error("reference worker printed nothing");
    // It panicked; the worker prints a job's results at its end, so the
    // texts run one by one to find the ones that fail.
    for (const text of rest) {
      const one = spawnSync(process.execPath, [path.join(here, "differential.mjs"), "--worker"], {
        input: JSON.stringify([{ definition: JSON.stringify(definition), texts: [text] }]), encoding: "utf8",
        maxBuffer: 1 << 26, timeout: 30000,
      });
      const r = one.stdout.split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l)).find((l) => l.encodings);
      out.push(r ? { ...r.encodings[0], decode: r.decodes[0] } : { panic: true });
    }
  }
  return { load_error, results: out };
}

const lines = [];
const missing = [];
let failing = 0;
for (const d of DEFS) {
  const { load_error, results } = reference(d.definition, d.texts);
  if (load_error) {
    lines.push(JSON.stringify({ what: d.what, definition: d.definition, load_error: true }));
    continue;
  }
  const cases = d.texts.map((text, k) => {
    const r = results[k];
    const key = `${d.what}\u0000${text}`;
    if (r.panic) {
      failing++;
      if (!CHOSEN[key] || CHOSEN[key].reference) {
        missing.push(`${d.what}: ${JSON.stringify(text)} fails in the reference`);
        return { text, reference_fails: true };
      }
      return { text, reference_fails: true, chosen: CHOSEN[key].ids };
    }
    if (CHOSEN[key]) {
      if (!CHOSEN[key].reference || JSON.stringify(CHOSEN[key].reference) !== JSON.stringify(r.ids)) {
        missing.push(`${d.what}: ${JSON.stringify(text)} now gives ${JSON.stringify(r.ids)}`);
      }
      return { text, reference_duplicates: r.ids, chosen: CHOSEN[key].ids };
    }
    if (r.error !== undefined) return { text, error: true };
    const c = { text, ids: r.ids };
    if (r.mask.some((m) => m === 0)) c.mask = r.mask;
    c.decode = r.decode;
    return c;
  });
  lines.push(JSON.stringify({ what: d.what, definition: d.definition, cases }));
}
const dest = path.join(root, "tests/golden/tokenizer/parity_pipeline.jsonl");
fs.writeFileSync(dest, lines.join("\n") + "\n");
console.log(`${dest}: ${lines.length} definitions, ${failing} texts the reference fails on`);
if (missing.length > 0) {
  console.error(`texts to choose ids for, or whose reference ids changed:\n  ${missing.join("\n  ")}`);
  process.exit(1);
}
