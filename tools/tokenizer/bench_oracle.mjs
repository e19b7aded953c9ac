// Measures Hugging Face tokenizers' single-threaded encoding
// throughput on the Qwen definition and the test corpus (development only).
// usage: RAYON_NUM_THREADS=1 TOKENIZERS_PARALLELISM=false node tools/tokenizer/bench_oracle.mjs
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
const { Tokenizer } = require("tokenizers");

const file = path.join(root, "tests/fixtures/external/qwen3/tokenizer.json");
let t0 = process.hrtime.bigint();
const tok = Tokenizer.fromFile(file);
console.log(`load: ${Number(process.hrtime.bigint() - t0) / 1e6} ms`);
const corpus = fs.readFileSync(path.join(root, "tests/fixtures/tokenizer/corpus.jsonl"), "utf8")
  .split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l));
const bytes = corpus.reduce((n, s) => n + Buffer.byteLength(s), 0);

async function measure(label, pass) {
  await pass();  // warm-up (fills the BPE cache, as in our benchmark)
  const rounds = 20;
  t0 = process.hrtime.bigint();
  for (let r = 0; r < rounds; r++) await pass();
  const secs = Number(process.hrtime.bigint() - t0) / 1e9 / rounds;
  console.log(`${label}: ${(secs * 1e3).toFixed(1)} ms per corpus pass, ${(bytes / secs / 1048576).toFixed(2)} MiB/s, ${(corpus.length / secs / 1e3).toFixed(1)}k strings/s`);
}
await measure("encode one by one", async () => { for (const s of corpus) await tok.encode(s); });
await measure("encodeBatch", async () => { await tok.encodeBatch(corpus); });
