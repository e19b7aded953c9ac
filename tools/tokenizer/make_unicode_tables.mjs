// Writes src/tokenizer/unicode_tables.cpp: the character classes, case
// mapping and normalisation differences of the reference tokenizer (the
// `tokenizers` npm package, installed by tools/tokenizer/oracle.sh), found by
// probing it code point by code point through small tokenizer.json
// definitions. The normalisation part lists only the code points where the
// reference and this machine's ICU (through `uconv`, the same library the
// tokenizer links) disagree. Development-time only; CI builds the committed file.
//
// usage: node tools/tokenizer/make_unicode_tables.mjs
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
const { Tokenizer } = require("tokenizers");
const version = require("tokenizers/package.json").version;

const ALL = [];
for (let c = 0; c <= 0x10ffff; c++) if (c < 0xd800 || c > 0xdfff) ALL.push(c);
// Splitting slows down more than linearly with the text's length: short probes.
const CHUNK = 0x8000;
const SPLIT_CHUNK = 0x400;

function definition(normalizer, preTokenizer) {
  return Tokenizer.fromString(JSON.stringify({
    version: "1.0", truncation: null, padding: null, added_tokens: [],
    normalizer, pre_tokenizer: preTokenizer, post_processor: null, decoder: null,
    model: { type: "WordLevel", vocab: { a: 0 }, unk_token: "a" },
  }));
}

// Code points matched by a one-character regular expression in a Split.
function regexClass(expr) {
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

// The normaliser's output for each code point on its own (joined by a
// private-use separator that no component touches).
function perCodePoint(normalizer, suffix = "", sep = "\u{E000}") {
  const n = definition(normalizer, null).getNormalizer();
  const out = new Map();
  for (let k = 0; k < ALL.length; k += CHUNK) {
    const cps = ALL.slice(k, k + CHUNK).filter((c) => String.fromCodePoint(c) !== sep);
    const text = cps.map((c) => String.fromCodePoint(c) + suffix).join(sep);
    const parts = n.normalizeString(text).split(sep);
    if (parts.length !== cps.length) throw new Error(`separator lost probing ${JSON.stringify(normalizer)}`);
    cps.forEach((c, i) => out.set(c, parts[i]));
  }
  return out;
}

function icuPerCodePoint(form, suffix = "") {
  const sep = "\u{E000}";
  const out = new Map();
  for (let k = 0; k < ALL.length; k += CHUNK) {
    const cps = ALL.slice(k, k + CHUNK).filter((c) => String.fromCodePoint(c) !== sep);
    const text = cps.map((c) => String.fromCodePoint(c) + suffix).join(sep);
    const parts = execFileSync("uconv", ["-f", "utf-8", "-t", "utf-8", "-x", `any-${form}`], {
      input: Buffer.from(text, "utf8"), maxBuffer: 1 << 28,
    }).toString("utf8").split(sep);
    if (parts.length !== cps.length) throw new Error(`separator lost in ICU ${form}`);
    cps.forEach((c, i) => out.set(c, parts[i]));
  }
  return out;
}

// Pre-tokenizer verdict per code point c in "a{c}a": "removed" (split off as
// white space), "alone" (isolated) or "kept" (left inside the word).
function preTokenizerVerdict(pre) {
  const p = definition(null, pre).getPreTokenizer();
  const out = new Map();
  for (let k = 0; k < ALL.length; k += SPLIT_CHUNK) {
    const cps = ALL.slice(k, k + SPLIT_CHUNK);
    const verdict = new Array(cps.length).fill("removed");
    const text = "a" + cps.map((c) => String.fromCodePoint(c) + "a").join("");
    for (const [, [s, e]] of p.preTokenizeString(text)) {
      for (let pos = s; pos < e; pos++) {
        if (pos % 2 === 1) verdict[(pos - 1) / 2] = s === pos && e === pos + 1 ? "alone" : "kept";
      }
    }
    cps.forEach((c, i) => out.set(c, verdict[i]));
  }
  return out;
}

function ranges(cps) {
  const sorted = [...cps].sort((a, b) => a - b);
  const out = [];
  for (const c of sorted) {
    if (out.length && out[out.length - 1][1] + 1 === c) out[out.length - 1][1] = c;
    else out.push([c, c]);
  }
  return out;
}

const hex = (c) => "0x" + c.toString(16).toUpperCase();
function cString(s) {
  return '"' + [...Buffer.from(s, "utf8")].map((b) => "\\x" + b.toString(16).padStart(2, "0")).join("") + '"';
}
function rangeArray(name, cps) {
  const rs = ranges(cps);
  const body = rs.map(([a, b]) => `{${hex(a)}, ${hex(b)}}`);
  const lines = [];
  for (let i = 0; i < body.length; i += 6) lines.push("    " + body.slice(i, i + 6).join(", ") + ",");
  return `const CodeRange ${name}[] = {\n${lines.join("\n")}\n};\n`;
}

// --- regex classes -----------------------------------------------------------
const CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No",
  "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp",
  "Cc", "Cf", "Co", "Cn", "L", "M", "N", "P", "S", "Z", "C"];
const classes = [];
for (const name of CATEGORIES) classes.push([name, regexClass(`\\p{${name}}`)]);
classes.push(["s", regexClass("\\s")], ["w", regexClass("\\w")], ["d", regexClass("\\d")]);
console.error("regex classes probed");

// --- BERT categories and other per-character rules --------------------------
const bertOff = { clean_text: false, handle_chinese_chars: false, strip_accents: false, lowercase: false };
const clean = perCodePoint({ type: "BertNormalizer", ...bertOff, clean_text: true }, "", "\u4E00");
const bertControl = ALL.filter((c) => clean.get(c) === "");
const bertSpace = ALL.filter((c) => c !== 0x20 && clean.get(c) === " ");
const chinese = perCodePoint({ type: "BertNormalizer", ...bertOff, handle_chinese_chars: true });
const bertChinese = ALL.filter((c) => chinese.get(c) === ` ${String.fromCodePoint(c)} `);
const strip = perCodePoint({ type: "BertNormalizer", ...bertOff, strip_accents: true });
const bertMark = ALL.filter((c) => strip.get(c) === "");
const bertPre = preTokenizerVerdict({ type: "BertPreTokenizer" });
const whitespace = ALL.filter((c) => bertPre.get(c) === "removed");
// The tokenizer takes its white space from platform/unicode.h (the Unicode
// White_Space property); a reference that draws it otherwise needs a table here.
const WHITE_SPACE = [[0x9, 0xd], [0x20, 0x20], [0x85, 0x85], [0xa0, 0xa0], [0x1680, 0x1680],
  [0x2000, 0x200a], [0x2028, 0x2029], [0x202f, 0x202f], [0x205f, 0x205f], [0x3000, 0x3000]];
const whiteSpace = WHITE_SPACE.flatMap(([lo, hi]) => Array.from({ length: hi - lo + 1 }, (_, k) => lo + k));
if (whitespace.join() !== whiteSpace.join()) {
  throw new Error("the reference's white space is no longer Unicode White_Space: tokenizer/unicode.cpp needs its own table");
}
const bertPunct = ALL.filter((c) => bertPre.get(c) === "alone");
// The Whitespace pre-tokenizer's word characters (Join_Control among them,
// unlike the Split patterns' \w); also the single_word rule of added tokens.
const words = preTokenizerVerdict({ type: "Whitespace" });
const wordChars = ALL.filter((c) => words.get(c) === "kept");
const digits = preTokenizerVerdict({ type: "Digits", individual_digits: true });
const numeric = ALL.filter((c) => digits.get(c) === "alone");
const lower = perCodePoint({ type: "Lowercase" });
const lowercase = ALL.filter((c) => lower.has(c) && lower.get(c) !== String.fromCodePoint(c));
console.error("BERT categories probed");

// --- normalisation differences from ICU --------------------------------------
const FORMS = ["nfc", "nfd", "nfkc", "nfkd"];
const TYPES = { nfc: "NFC", nfd: "NFD", nfkc: "NFKC", nfkd: "NFKD" };
const ref = {}, icu = {};
for (const f of FORMS) {
  ref[f] = perCodePoint({ type: TYPES[f] });
  icu[f] = icuPerCodePoint(f);
}
// A following mark of combining class 1 shows a class the reference lacks.
const refOrder = perCodePoint({ type: "NFD" }, "\u0334");
const icuOrder = icuPerCodePoint("nfd", "\u0334");
const differ = ALL.filter((c) => FORMS.some((f) => ref[f].get(c) !== icu[f].get(c)) ||
  refOrder.get(c) !== icuOrder.get(c));
console.error(`normalisation probed: ${differ.length} code points differ from ICU`);

const icuVersion = execFileSync("uconv", ["--version"]).toString().trim();
let out = `// Generated by tools/tokenizer/make_unicode_tables.mjs from Hugging Face
// tokenizers (npm tokenizers ${version}) and ${icuVersion.replace(/\s+/g, " ")}. Do not edit.
#include "tokenizer/unicode_tables.h"

#include <iterator>

namespace talvorine::tok::tables {

namespace {

`;
for (const [name, cps] of classes) out += rangeArray(`kRegex_${name}`, cps);
out += rangeArray("kBertControl", bertControl);
out += rangeArray("kBertWhitespace", bertSpace);
out += rangeArray("kBertChinese", bertChinese);
out += rangeArray("kBertMark", bertMark);
out += rangeArray("kBertPunctuation", bertPunct);
out += rangeArray("kNumeric", numeric);
out += rangeArray("kWordChars", wordChars);
out += "const CaseMapping kLowercase[] = {\n" +
  lowercase.map((c) => `    {${hex(c)}, ${cString(lower.get(c))}},`).join("\n") + "\n};\n";
out += "const NormOverride kNormOverrides[] = {\n" +
  differ.map((c) => `    {${hex(c)}, {${FORMS.map((f) => cString(ref[f].get(c))).join(", ")}}},`).join("\n") +
  "\n};\n";
out += `
template <class T, std::size_t N>
constexpr std::span<const T> all(const T (&a)[N]) { return {a, N}; }

}  // namespace

const RegexClass kRegexClasses[] = {
${classes.map(([name]) => `    {"${name}", all(kRegex_${name})},`).join("\n")}
};
const std::span<const RegexClass> regex_classes = all(kRegexClasses);
const std::span<const CodeRange> bert_control = all(kBertControl);
const std::span<const CodeRange> bert_whitespace = all(kBertWhitespace);
const std::span<const CodeRange> bert_chinese = all(kBertChinese);
const std::span<const CodeRange> bert_mark = all(kBertMark);
const std::span<const CodeRange> bert_punctuation = all(kBertPunctuation);
const std::span<const CodeRange> numeric = all(kNumeric);
const std::span<const CodeRange> word_chars = all(kWordChars);
const std::span<const CaseMapping> lowercase = all(kLowercase);
const std::span<const NormOverride> norm_overrides = all(kNormOverrides);

}  // namespace talvorine::tok::tables
`;
const dest = path.join(root, "src/tokenizer/unicode_tables.cpp");
fs.writeFileSync(dest, out);
console.error(`${dest}: ${out.length} bytes`);
