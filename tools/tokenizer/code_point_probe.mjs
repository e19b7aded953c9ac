// Probes of Hugging Face tokenizers (tools/tokenizer/oracle.sh installs it)
// over every code point, shared by the generators of tables and goldens.
// Development-time only.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
export const { Tokenizer } = require("tokenizers");
export const version = require("tokenizers/package.json").version;

// Every Unicode scalar value, in order.
export const ALL = [];
for (let c = 0; c <= 0x10ffff; c++) if (c < 0xd800 || c > 0xdfff) ALL.push(c);
// Splitting slows down more than linearly with the text's length: short probes.
export const SPLIT_CHUNK = 0x400;

// A tokenizer with this normalizer and pre-tokenizer over a one-word model.
export function definition(normalizer, preTokenizer) {
  return Tokenizer.fromString(JSON.stringify({
    version: "1.0", truncation: null, padding: null, added_tokens: [],
    normalizer, pre_tokenizer: preTokenizer, post_processor: null, decoder: null,
    model: { type: "WordLevel", vocab: { a: 0 }, unk_token: "a" },
  }));
}

// Code points matched by a one-character regular expression in a Split.
export function regexClass(expr) {
  const pre = definition(null, { type: "Split", pattern: { Regex: expr }, behavior: "Removed", invert: false })
    .getPreTokenizer();
  const member = [];
  for (let k = 0; k < ALL.length; k += SPLIT_CHUNK) {
    const cps = ALL.slice(k, k + SPLIT_CHUNK);
    const hit = new Array(cps.length).fill(true);
    for (const [, [s, e]] of pre.preTokenizeString(String.fromCodePoint(...cps))) {
      for (let i = s; i < e; i++) hit[i] = false;
    }
    cps.forEach((c, i) => { if (hit[i]) member.push(c); });
  }
  return member;
}

// The code points as [first, last] runs, in order.
export function ranges(cps) {
  const sorted = [...cps].sort((a, b) => a - b);
  const out = [];
  for (const c of sorted) {
    if (out.length && out[out.length - 1][1] + 1 === c) out[out.length - 1][1] = c;
    else out.push([c, c]);
  }
  return out;
}
