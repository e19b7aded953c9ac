// The code point sweep: every code point c of planes 0-3 and 14 encoded as
// "A{c}b {c}" by the reference implementation, for the Qwen, SentencePiece-
// style BPE, XLM-R Unigram and BERT WordPiece definitions of the goldens.
//
// usage: node tools/tokenizer/sweep.mjs OUT_DIR [--only CODE_POINT_FILE] [--every K]
// writes OUT_DIR/NAME.jsonl, one line {"cp": c, "ids": [...]} per code point;
// --only keeps the code points listed (one decimal number a line) and every
// K-th of the others. tools/tokenizer/sweep.sh runs both sides and compares.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
const { Tokenizer } = require("tokenizers");

const DEFINITIONS = {
  qwen3: "tests/fixtures/external/qwen3/tokenizer.json",
  llama_bpe: "tests/fixtures/tokenizer/llama_bpe.json",
  xlmr_unigram: "tests/fixtures/tokenizer/xlmr_unigram.json",
  bert_wordpiece: "tests/fixtures/tokenizer/bert_wordpiece.json",
};

const [outDir, ...rest] = process.argv.slice(2);
const onlyFile = rest.includes("--only") ? rest[rest.indexOf("--only") + 1] : null;
const every = rest.includes("--every") ? Number(rest[rest.indexOf("--every") + 1]) : 0;
const only = onlyFile
  ? new Set(fs.readFileSync(onlyFile, "utf8").split("\n").filter((l) => l.length > 0 && !l.startsWith("#")).map(Number))
  : null;

const cps = [];
for (const plane of [0, 1, 2, 3, 14]) {
  for (let c = plane << 16; c < (plane + 1) << 16; c++) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    if (only && !only.has(c) && !(every > 0 && c % every === 0)) continue;
    cps.push(c);
  }
}

fs.mkdirSync(outDir, { recursive: true });
for (const [name, file] of Object.entries(DEFINITIONS)) {
  const tok = Tokenizer.fromFile(path.join(root, file));
  tok.disablePadding();
  const lines = [];
  for (let k = 0; k < cps.length; k += 2048) {
    const batch = cps.slice(k, k + 2048);
    const texts = batch.map((c) => `A${String.fromCodePoint(c)}b ${String.fromCodePoint(c)}`);
    const encs = await tok.encodeBatch(texts);
    batch.forEach((c, i) => lines.push(JSON.stringify({ cp: c, ids: encs[i].getIds() })));
  }
  fs.writeFileSync(path.join(outDir, `${name}.jsonl`), lines.join("\n") + "\n");
  console.error(`${name}: ${lines.length} code points`);
}
