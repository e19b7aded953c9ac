// Writes the tokenizer golden files from Hugging Face tokenizers (the
// `tokenizers` npm package, installed by tools/tokenizer/oracle.sh into a
// git-ignored folder). Development-time only: CI reads the committed goldens.
//
// usage: node tools/tokenizer/make_goldens.mjs NAME TOKENIZER_JSON [--pairs N] [--every K] [--decode-all]
// writes tests/golden/tokenizer/NAME.jsonl: one line per corpus string
//   {"i": index, "ids": [...], "mask": [...] (only when it has a 0)} or {"i": index, "error": true}
// then one line per pair {"pair": [i, i+1], ...} and one per decoded id {"decode": id, "text": "..."}.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
const { Tokenizer } = require("tokenizers");

const [name, file, ...rest] = process.argv.slice(2);
const pairs = rest.includes("--pairs") ? Number(rest[rest.indexOf("--pairs") + 1]) : 0;
const every = rest.includes("--every") ? Number(rest[rest.indexOf("--every") + 1]) : 1;
const tok = Tokenizer.fromFile(path.resolve(file));
const corpus = fs.readFileSync(path.join(root, "tests/fixtures/tokenizer/corpus.jsonl"), "utf8")
  .split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l));

function line(head, enc) {
  const ids = enc.getIds();
  const mask = enc.getAttentionMask();
  const o = { ...head, ids };
  if (mask.some((m) => m === 0)) o.mask = mask;
  return JSON.stringify(o);
}

const out = [];
for (let i = 0; i < corpus.length; i += every) {
  try {
    out.push(line({ i }, await tok.encode(corpus[i])));
  } catch (e) {
    out.push(JSON.stringify({ i, error: true }));
  }
}
for (let i = 0; i + 1 < corpus.length && i < pairs; i++) {
  try {
    out.push(line({ pair: [i, i + 1] }, await tok.encode(corpus[i], corpus[i + 1])));
  } catch (e) {
    out.push(JSON.stringify({ pair: [i, i + 1], error: true }));
  }
}
const size = tok.getVocabSize(true);
let ids = [];
if (rest.includes("--decode-all")) {
  for (let id = 0; id < size + 3; id++) ids.push(id);
} else if (!rest.includes("--no-decode")) {
  for (let id = 0; id < 512; id++) ids.push(id);
  for (let id = 512; id < size; id += 61) ids.push(id);
  for (let id = Math.max(0, size - 40); id < size + 3; id++) ids.push(id);
}
ids = [...new Set(ids)];
for (const id of ids) {
  out.push(JSON.stringify({ decode: id, text: await tok.decode([id], false) }));
}
const dest = path.join(root, "tests/golden/tokenizer", `${name}.jsonl`);
fs.mkdirSync(path.dirname(dest), { recursive: true });
fs.writeFileSync(dest, out.join("\n") + "\n");
console.log(`${dest}: ${out.length} lines`);
