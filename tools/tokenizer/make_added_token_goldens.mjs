// Writes tests/golden/tokenizer/added_token_strips.jsonl from Hugging Face
// tokenizers (tools/tokenizer/oracle.sh installs it): what added tokens with
// lstrip, rstrip, single_word and normalized flags make of texts full of white
// space. Development-time only: CI reads the committed file.
//
// usage: node tools/tokenizer/make_added_token_goldens.mjs
// The file holds one BPE model (first line), then one line per definition:
//   {"what": "...", "lowercase": bool, "added_tokens": [...], "cases": [{"text": "...", "ids": [...]}, ...]}
// First the hand-written cases below, then a sweep of random definitions from
// a fixed seed. A text the reference fails on (it panics with "AddedVocabulary
// bad split" on a span that runs backward, and takes its process down) has
// "reference_fails": true; hand-written cases give the ids we chose for it
// ("chosen"), sweep cases none.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { mulberry32 } from "./mulberry32.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

// Every character the texts use has an id of its own; there are no merges.
const VOCAB = { a: 0, b: 1, A: 2, "é": 3, "-": 4, " ": 5, "\t": 6, "\n": 7, "\u3000": 8 };

function definition(d) {
  const size = Object.keys(VOCAB).length;
  return JSON.stringify({
    version: "1.0", truncation: null, padding: null,
    added_tokens: d.added_tokens.map((t, i) => ({ ...t, id: size + i })),
    normalizer: d.lowercase ? { type: "Lowercase" } : null,
    pre_tokenizer: null, post_processor: null, decoder: null,
    model: { type: "BPE", dropout: null, unk_token: null, continuing_subword_prefix: null, end_of_word_suffix: null,
             fuse_unk: false, byte_fallback: false, ignore_merges: false, vocab: VOCAB, merges: [] },
  });
}

// Worker: reads {definition, texts} on stdin and prints each text's ids as a
// line as soon as it has them. A panic aborts the process; the parent then
// knows which text did it and starts a new worker after it.
if (process.argv[2] === "--worker") {
  const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
  const { Tokenizer } = require("tokenizers");
  const job = JSON.parse(fs.readFileSync(0, "utf8"));
  const tok = Tokenizer.fromString(job.definition);
  for (const text of job.texts) fs.writeSync(1, JSON.stringify((await tok.encode(text)).getIds()) + "\n");
  process.exit(0);
}

// The reference's ids for each text, or null where it fails.
function reference(d, texts) {
  const out = [];
  while (out.length < texts.length) {
    const rest = texts.slice(out.length);
    const run = spawnSync(process.execPath, [fileURLToPath(import.meta.url), "--worker"], {
      input: JSON.stringify({ definition: definition(d), texts: rest }), encoding: "utf8", maxBuffer: 1 << 26,
    });
    const lines = run.stdout.split("\n").filter((l) => l.length > 0);
    for (const l of lines) out.push(JSON.parse(l));
    if (run.status === 0) continue;
    if (!run.stderr.includes("AddedVocabulary bad split")) throw new Error(`reference failed: ${run.stderr}`);
    out.push(null);
  }
  return out;
}

const flags = (f) => ({ special: false, single_word: false, lstrip: false, rstrip: false, normalized: true, ...f });

// Hand-written cases: an empty split after lstrip, and spans that run backward.
const HAND = [
  { what: "lstrip and rstrip white space that is in the vocabulary: the second match is left empty",
    added_tokens: [flags({ content: " ", lstrip: true, rstrip: true })],
    cases: [{ text: "  " }, { text: "a  " }, { text: "  a  b " }, { text: "\u3000 \u3000a" }] },
  { what: "rstrip takes the white space that a later lstrip match sits in: a backward span, left empty",
    added_tokens: [flags({ content: "a", rstrip: true }), flags({ content: " ", lstrip: true })],
    cases: [{ text: "a   ", chosen: [0] }, { text: "a \u3000 b", chosen: [0, 1] }, { text: "a  \u3000", chosen: [0] },
            { text: " a" }] },
  { what: "... a later token with rstrip too ends where the white space does: an empty match",
    added_tokens: [flags({ content: "b", rstrip: true }), flags({ content: "\t", lstrip: true, rstrip: true })],
    cases: [{ text: "b \t \ta" }, { text: "\t b\t" }] },
  { what: "a later match without lstrip inside rstrip's white space is kept",
    added_tokens: [flags({ content: "a", rstrip: true }), flags({ content: " " })],
    cases: [{ text: "a   " }, { text: "a  b" }] },
  { what: "raw and normalized tokens are matched apart",
    lowercase: true,
    added_tokens: [flags({ content: "A", rstrip: true, normalized: false }), flags({ content: " ", lstrip: true })],
    cases: [{ text: "A  a  " }, { text: "a  A" }] },
];

// The sweep is the same wherever it is made.
const random = mulberry32(20240923);
const pick = (list) => list[Math.floor(random() * list.length)];
const PIECES = ["a", "b", "A", "é", "-", " ", " ", " ", "\t", "\n", "\u3000"];

function sweep_definition(i) {
  const lowercase = random() < 0.5;
  const added_tokens = [];
  const seen = new Set();
  for (let n = 1 + Math.floor(random() * 4); n > 0; n--) {
    let content = "";
    for (let k = 1 + Math.floor(random() * 3); k > 0; k--) content += pick(PIECES);
    // Two tokens with one lowercased form: the reference picks either from run to run.
    if (seen.has(content.toLowerCase())) continue;
    seen.add(content.toLowerCase());
    added_tokens.push(flags({ content, special: random() < 0.3, single_word: random() < 0.25, lstrip: random() < 0.5,
                              rstrip: random() < 0.5, normalized: random() < 0.5 }));
  }
  const cases = [];
  for (let n = 0; n < 8; n++) {
    let text = "";
    for (let k = Math.floor(random() * 10); k > 0; k--) {
      text += random() < 0.4 ? pick(added_tokens).content : pick(PIECES);
    }
    cases.push({ text });
  }
  return { what: `sweep ${i}`, lowercase, added_tokens, cases };
}

const out = [JSON.stringify({ model: { type: "BPE", vocab: VOCAB, merges: [] } })];
let failing = 0;
for (const d of [...HAND, ...Array.from({ length: 400 }, (_, i) => sweep_definition(i))]) {
  const ids = reference(d, d.cases.map((c) => c.text));
  const cases = d.cases.map((c, k) => {
    if (ids[k] !== null) {
      if (c.chosen) throw new Error(`${d.what}: ${JSON.stringify(c.text)} no longer fails in the reference`);
      return { text: c.text, ids: ids[k] };
    }
    failing++;
    if (!c.chosen && !d.what.startsWith("sweep")) throw new Error(`${d.what}: ${JSON.stringify(c.text)} fails`);
    return c.chosen ? { text: c.text, reference_fails: true, chosen: c.chosen } : { text: c.text, reference_fails: true };
  });
  out.push(JSON.stringify({ what: d.what, lowercase: !!d.lowercase, added_tokens: d.added_tokens, cases }));
}
const dest = path.join(root, "tests/golden/tokenizer/added_token_strips.jsonl");
fs.writeFileSync(dest, out.join("\n") + "\n");
console.log(`${dest}: ${out.length - 1} definitions, ${failing} texts the reference fails on`);
