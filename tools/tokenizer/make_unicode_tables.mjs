// Writes src/tokenizer/unicode_tables.cpp: the character classes, case
// mapping and normalisation differences of the reference tokenizer (the
// `tokenizers` npm package, installed by tools/tokenizer/oracle.sh), found by
// probing it code point by code point through small tokenizer.json
// definitions. The normalisation part lists only the code points where the
// reference and this machine's ICU (through tools/tokenizer/icu_normalize.cpp,
// built here against the library the tokenizer links) disagree.
// Development-time only; CI builds the committed file.
//
// usage: node tools/tokenizer/make_unicode_tables.mjs
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { ALL, SPLIT_CHUNK, definition, ranges, regexClass, version } from "./code_point_probe.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
// Splitting is probed in short texts (SPLIT_CHUNK); normalising in long ones.
const CHUNK = 0x8000;

// The normaliser's output for each text, the texts joined in batches by a
// separator that no component touches and no text holds.
function normalizedForms(normalizer, texts, sep = "\u{E000}") {
  const n = definition(normalizer, null).getNormalizer();
  const out = [];
  for (let k = 0; k < texts.length; k += CHUNK) {
    const batch = texts.slice(k, k + CHUNK);
    const parts = n.normalizeString(batch.join(sep)).split(sep);
    if (parts.length !== batch.length) throw new Error(`separator lost probing ${JSON.stringify(normalizer)}`);
    out.push(...parts);
  }
  return out;
}

// The normaliser's output for each code point on its own.
function perCodePoint(normalizer, sep = "\u{E000}") {
  const cps = ALL.filter((c) => String.fromCodePoint(c) !== sep);
  const forms = normalizedForms(normalizer, cps.map((c) => String.fromCodePoint(c)), sep);
  return new Map(cps.map((c, i) => [c, forms[i]]));
}

// ICU's Normalizer2 (uconv's transliterators do not reorder marks as it does).
const icuTool = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "icu-normalize-")), "icu_normalize");
const icuFlags = execFileSync("pkg-config", ["--cflags", "--libs", "icu-uc"]).toString().trim().split(/\s+/);
execFileSync("c++", ["-std=c++17", "-O1", "-o", icuTool, path.join(here, "icu_normalize.cpp"), ...icuFlags]);
const icuVersion = execFileSync("pkg-config", ["--modversion", "icu-uc"]).toString().trim();

// Both libraries' form of each text (none holds U+0000 or U+E000).
const refForms = (type, texts) => normalizedForms({ type }, texts);
function icuForms(form, texts) {
  const parts = execFileSync(icuTool, [form], { input: Buffer.from(texts.join("\0"), "utf8"), maxBuffer: 1 << 28 })
    .toString("utf8").split("\0");
  if (parts.length !== texts.length) throw new Error(`separator lost in ICU ${form}`);
  return parts;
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
// Other property names and POSIX brackets that definitions use: the regex
// engine's own answer would be that of its Unicode version, not the
// reference's. Named in lower case, as the tokenizer looks them up.
const PROPERTIES = ["Alpha", "Alnum", "Word", "Upper", "Lower", "Punct", "Print", "Graph", "Digit", "XDigit",
  "Space", "Blank", "Cntrl", "ASCII", "Han", "Hiragana", "Katakana", "Hangul", "Latin", "Greek", "Cyrillic",
  "Arabic", "Hebrew", "Thai", "Devanagari", "Common", "Inherited"];
const POSIX = ["alpha", "alnum", "digit", "space", "punct", "upper", "lower", "word", "xdigit", "cntrl", "print",
  "graph", "blank", "ascii"];
const ESCAPES = [...CATEGORIES.map((name) => [name, `\\p{${name}}`]), ["s", "\\s"], ["w", "\\w"], ["d", "\\d"],
  ...PROPERTIES.map((name) => [name.toLowerCase(), `\\p{${name}}`])];
const classes = ESCAPES.map(([name, escape]) => [name, regexClass(escape)]);
// Inside a bracket expression a class may take other code points (\w drops
// the Latin-1 digits and fractions there): those that do get a second table.
const bracketClasses = [];
ESCAPES.forEach(([name, escape], k) => {
  const inBrackets = regexClass(`[${escape}]`);
  if (inBrackets.join() !== classes[k][1].join()) bracketClasses.push([name, inBrackets]);
});
// The tokenizer writes a negated escape as the complement of the plain one's table.
for (const e of ["s", "w", "d"]) {
  const table = (bracketClasses.find(([n]) => n === e) ?? classes.find(([n]) => n === e))[1];
  const negated = new Set(regexClass(`[\\${e.toUpperCase()}]`));
  const members = new Set(table);
  if (negated.size + members.size !== ALL.length || table.some((c) => negated.has(c))) {
    throw new Error(`[\\${e.toUpperCase()}] is not the complement of [\\${e}]: tokenizer/unicode.cpp needs its own table`);
  }
}
// A POSIX bracket exists only inside a bracket expression.
for (const name of POSIX) bracketClasses.push([`[:${name}:]`, regexClass(`[[:${name}:]]`)]);
console.error(`regex classes probed; ${bracketClasses.map(([n]) => n).join(", ") || "none"} differ in brackets`);

// --- BERT categories and other per-character rules --------------------------
const bertOff = { clean_text: false, handle_chinese_chars: false, strip_accents: false, lowercase: false };
const clean = perCodePoint({ type: "BertNormalizer", ...bertOff, clean_text: true }, "\u4E00");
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
// The tokenizer cuts the text at each code point listed and normalises the
// pieces apart, which is exact only for code points the reference leaves
// alone in every context: unassigned in its Unicode version. Found per code
// point alone, after a mark of class 240 and before one of class 1 (which
// show a combining class), and as parts of canonical composites.
const FORMS = ["nfc", "nfd", "nfkc", "nfkd"];
const TYPES = { nfc: "NFC", nfd: "NFD", nfkc: "NFKC", nfkd: "NFKD" };
const S = (c) => String.fromCodePoint(c);
const probed = ALL.filter((c) => c !== 0 && c !== 0xe000);
const contexts = { alone: (c) => S(c), before: (c) => S(c) + "\u0334", after: (c) => "\u0345" + S(c) };
const ref = {};
const differing = new Set();
for (const [name, context] of Object.entries(contexts)) {
  const texts = probed.map(context);
  for (const f of FORMS) {
    const r = refForms(TYPES[f], texts);
    const i = icuForms(f, texts);
    if (name === "alone") ref[f] = new Map(probed.map((c, k) => [c, r[k]]));
    probed.forEach((c, k) => { if (r[k] !== i[k]) differing.add(c); });
  }
}
const icuNfd = icuForms("nfd", probed.map(S));
const spelt = probed.map((c, k) => [c, icuNfd[k]]).filter(([c, d]) => d !== S(c));
const refComposed = refForms("NFC", spelt.map(([, d]) => d));
const icuComposed = icuForms("nfc", spelt.map(([, d]) => d));
spelt.forEach(([c, d], k) => {
  if (refComposed[k] === icuComposed[k]) return;
  // A composition the reference lacks: its parts must not meet in ICU either.
  differing.add(c);
  for (const part of d) differing.add(part.codePointAt(0));
});
const differ = [...differing].sort((a, b) => a - b);
const inert = (c) => FORMS.every((f) => ref[f].get(c) === S(c)) &&
  refForms("NFD", [contexts.before(c)])[0] === contexts.before(c) &&
  refForms("NFD", [contexts.after(c)])[0] === contexts.after(c);
const active = differ.filter((c) => !inert(c));
if (active.length > 0) {
  throw new Error(`the reference normalises ${active.map(hex).join(" ")} unlike ICU: tokenizer/unicode.cpp needs more than cutting`);
}
console.error(`normalisation probed: ${differ.length} code points differ from ICU`);

let out = `// Generated by tools/tokenizer/make_unicode_tables.mjs from Hugging Face
// tokenizers (npm tokenizers ${version}) and ICU ${icuVersion}. Do not edit.
#include "tokenizer/unicode_tables.h"

#include <iterator>

namespace talvorine::tok::tables {

namespace {

`;
// Classes with the same code points share one array.
const arrayByContent = new Map();
const arrayOf = new Map();
function classArray(name, cps) {
  const key = cps.join();
  if (!arrayByContent.has(key)) {
    arrayByContent.set(key, name);
    out += rangeArray(name, cps);
  }
  arrayOf.set(name, arrayByContent.get(key));
}
const cName = (name) => (name.startsWith("[:") ? `Posix_${name.slice(2, -2)}` : name);
for (const [name, cps] of classes) classArray(`kRegex_${name}`, cps);
for (const [name, cps] of bracketClasses) classArray(`kRegexInBrackets_${cName(name)}`, cps);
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
${classes.map(([name]) => `    {"${name}", all(${arrayOf.get(`kRegex_${name}`)})},`).join("\n")}
};
const std::span<const RegexClass> regex_classes = all(kRegexClasses);
const RegexClass kRegexClassesInBrackets[] = {
${bracketClasses.map(([name]) => `    {"${name}", all(${arrayOf.get(`kRegexInBrackets_${cName(name)}`)})},`).join("\n")}
};
const std::span<const RegexClass> regex_classes_in_brackets = all(kRegexClassesInBrackets);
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
