// Writes tests/golden/tokenizer/regex_classes.jsonl from Hugging Face
// tokenizers (tools/tokenizer/oracle.sh installs it): for each one-character
// expression below, every code point that a Split with it takes as a match,
// as ranges. Development-time only: CI reads the committed file.
//
// usage: node tools/tokenizer/make_class_goldens.mjs [--part K/N]
// (--part writes only every N-th expression from the K-th into NAME.K; run
// the parts side by side, then once without --part to join them.)
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { ranges, regexClass } from "./code_point_probe.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

const r = String.raw;
export const EXPRESSIONS = [
  // Class escapes, alone and in bracket expressions.
  r`\w`, r`\W`, r`\d`, r`\D`, r`\s`, r`\S`,
  r`[\w]`, r`[\W]`, r`[\d]`, r`[\D]`, r`[\s]`, r`[\S]`, r`[^\w]`, r`[^\W]`, r`[^\d]`, r`[^\s]`,
  r`[^\w\s]`, r`[\w\s]`, r`[\w\d]`, r`[^\W\d]`, r`[a-c\W]`,
  // General categories.
  r`\p{L}`, r`\p{N}`, r`\p{P}`, r`\p{S}`, r`\p{M}`, r`\p{Z}`, r`\p{C}`, r`\p{Lu}`, r`\p{Nd}`, r`\p{No}`,
  r`\P{L}`, r`\p{^N}`, r`[\p{L}]`, r`[\P{L}]`, r`[^\p{N}]`, r`[\p{L}\p{N}]`, r`[^\s\p{L}\p{N}]`,
  r`[^\r\n\p{L}\p{N}]`, r`[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]`,
  // POSIX brackets.
  r`[[:alpha:]]`, r`[[:alnum:]]`, r`[[:digit:]]`, r`[[:space:]]`, r`[[:punct:]]`, r`[[:upper:]]`,
  r`[[:lower:]]`, r`[[:word:]]`, r`[[:xdigit:]]`, r`[[:cntrl:]]`, r`[[:print:]]`, r`[[:graph:]]`,
  r`[[:blank:]]`, r`[[:ascii:]]`, r`[[:^alpha:]]`, r`[^[:word:]]`, r`[[:alpha:]\d]`,
  // Properties and scripts the tables do not hold: the engine's own.
  r`\p{Alpha}`, r`\p{Word}`, r`\p{Alnum}`, r`\p{Han}`, r`\p{Hiragana}`, r`\p{Katakana}`, r`\p{Hangul}`,
  r`\p{Latin}`, r`\p{Greek}`, r`\p{Cyrillic}`, r`\p{Arabic}`, r`\p{Common}`, r`[\p{Han}\p{Hiragana}]`,
  // Case-insensitive. (In brackets the engine adds the case variants from its
  // own Unicode data: (?i)[\p{Ll}] and (?i)[[:upper:]] take 27 code points of
  // Unicode 16 letters other than the reference's.)
  r`(?i)\p{Lu}`, r`(?i)\p{Ll}`, r`(?i)[\p{L}]`, r`(?i)\w`, r`(?i)[^\W]`, r`(?i)\d`,
];

const dest = path.join(root, "tests/golden/tokenizer/regex_classes.jsonl");
const part = process.argv.includes("--part") ? process.argv[process.argv.indexOf("--part") + 1].split("/").map(Number) : null;
if (part) {
  const lines = EXPRESSIONS.filter((_, i) => i % part[1] === part[0])
    .map((expression) => JSON.stringify({ expression, ranges: ranges(regexClass(expression)) }));
  fs.writeFileSync(`${dest}.${part[0]}`, lines.join("\n") + "\n");
} else {
  const parts = fs.readdirSync(path.dirname(dest)).filter((f) => f.startsWith("regex_classes.jsonl."));
  const byExpression = new Map();
  for (const f of parts) {
    for (const l of fs.readFileSync(path.join(path.dirname(dest), f), "utf8").split("\n").filter((l) => l)) {
      byExpression.set(JSON.parse(l).expression, l);
    }
  }
  const lines = EXPRESSIONS.map((e) => byExpression.get(e) ?? JSON.stringify({ expression: e, ranges: ranges(regexClass(e)) }));
  fs.writeFileSync(dest, lines.join("\n") + "\n");
  for (const f of parts) fs.unlinkSync(path.join(path.dirname(dest), f));
  console.log(`${dest}: ${lines.length} expressions`);
}
