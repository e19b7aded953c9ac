// Differential run: random tokenizer definitions of every model type (BPE,
// WordPiece, Unigram, WordLevel) with random normalizers, pre-tokenizers,
// post-processors, decoders, added tokens, truncation and padding, and random
// texts for each, encoded by Hugging Face tokenizers (the reference,
// tools/tokenizer/oracle.sh installs it) and by this project's tokenizer (the
// tokenizer_encode_lines program of a build tree). Compares the ids and masks,
// and the decodes of the reference's ids, and prints counts and the smallest
// cases of each kind of difference. Development-time only.
//
// usage: node tools/tokenizer/differential.mjs [--seed S] [--count N] [--texts T]
//          [--types BPE,WordPiece,Unigram,WordLevel] [--build DIR] [--jobs J]
//          [--timeout SECONDS] [--shrink K] [--out FILE] [--show M]
//   --count N    definitions of each model type (default 200)
//   --shrink K   reduce the first K cases of each kind to smaller ones (default 3)
//   --out FILE   every difference as a JSON line
//   --replay FILE  run the definitions and texts of an --out file again
//
// The reference runs in child processes: a panic takes its process down and a
// hang is stopped after --timeout seconds (default 10) without progress; the
// definition is then counted as "reference panics" or "reference hangs" and
// the run goes on after it. A text whose ids differ is encoded again in fresh
// reference processes: where they disagree with each other, the reference
// varies between loads (two added tokens with one normalized form, say), and
// the text is counted as such.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { mulberry32 } from "./mulberry32.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const self = fileURLToPath(import.meta.url);

// ---------------------------------------------------------------------------
// Reference worker: reads jobs as JSON lines on stdin, prints a line
// {"k": index} when it starts a job and one result line when it ends it.
if (process.argv[2] === "--worker") {
  const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
  const { Tokenizer } = require("tokenizers");
  const jobs = JSON.parse(fs.readFileSync(0, "utf8"));
  for (let k = 0; k < jobs.length; k++) {
    const job = jobs[k];
    fs.writeSync(1, JSON.stringify({ k }) + "\n");
    let tok;
    try {
      tok = Tokenizer.fromString(job.definition);
    } catch (e) {
      fs.writeSync(1, JSON.stringify({ k, load_error: String(e.message || e).slice(0, 300) }) + "\n");
      continue;
    }
    const encodings = [];
    const decodes = [];
    for (const text of job.texts) {
      try {
        const enc = await tok.encode(text);
        const ids = enc.getIds();
        encodings.push({ ids, mask: enc.getAttentionMask() });
        try {
          decodes.push([await tok.decode(ids, false), await tok.decode(ids, true)]);
        } catch (e) {
          decodes.push({ error: String(e.message || e).slice(0, 300) });
        }
      } catch (e) {
        encodings.push({ error: String(e.message || e).slice(0, 300) });
        decodes.push(null);
      }
    }
    fs.writeSync(1, JSON.stringify({ k, encodings, decodes }) + "\n");
  }
  process.exit(0);
}

// ---------------------------------------------------------------------------
// Options.
const argv = process.argv.slice(2);
const opt = (name, dflt) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : dflt);
const SEED = Number(opt("--seed", 28));
const COUNT = Number(opt("--count", 200));
const TEXTS = Number(opt("--texts", 8));
const TYPES = opt("--types", "BPE,WordPiece,Unigram,WordLevel").split(",");
const BUILD = path.resolve(opt("--build", path.join(root, "build")));
const JOBS = Number(opt("--jobs", 3));
const TIMEOUT = Number(opt("--timeout", 10)) * 1000;
const SHRINK = Number(opt("--shrink", 3));
const SHOW = Number(opt("--show", 3));
const OUT = opt("--out", null);
const REPLAY = opt("--replay", null);
const BATCH = 40;

// ---------------------------------------------------------------------------
const random = mulberry32(SEED);
const chance = (p) => random() < p;
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
const pick = (list) => list[Math.floor(random() * list.length)];
function weighted(table) {
  let total = 0;
  for (const [w] of table) total += w;
  let r = random() * total;
  for (const [w, v] of table) {
    if ((r -= w) < 0) return typeof v === "function" ? v() : v;
  }
  const last = table[table.length - 1][1];
  return typeof last === "function" ? last() : last;
}

// Characters the vocabularies and texts are made of: letters of a few
// scripts and cases, digits, punctuation, white space of several kinds,
// combining marks, characters that normalizers change or remove, and a few
// that regular-expression classes disagree on.
const LETTERS = ["a", "b", "c", "d", "e", "A", "B", "I", "F", "é", "ß", "İ", "ı", "Σ", "ς", "σ", "ж", "Ж", "ا", "ب",
  "中", "国", "が", "ｶ", "ﬁ", "Å", "ǅ", "ﬀ", "ẞ", "K", "Ω"];
const DIGITS = ["0", "1", "7", "٣", "²", "½", "①", "Ⅻ"];
const PUNCT = [".", ",", "'", "-", "!", "?", "~", "$", "(", ")", "_", "@", "#", "،", "。", "«", "»", "…", "\\", "/"];
const SPACES = [" ", " ", " ", "  ", "\t", "\n", "\r\n", "\u00a0", "\u3000", "\u2009", "\u200b", "\u0085"];
const MARKS = ["\u0300", "\u0301", "\u0327", "\u0308", "\u302a", "\u302d", "\u05b0", "\u093c", "\u0e31"];
const ODD = ["\u200d", "\u200f", "\ufeff", "\u00ad", "\u0000", "\u0001", "\ufffd", "\ud83d\ude00", "\ud83d\udc4d\ud83c\udffd",
  "\u2581", "Ġ", "▁", "##", "</w>", "<0x41>", "[UNK]", "<unk>", "\u1100\u1161", "\u0e01\u0e33", "\u03d3"];
const ALL = [...LETTERS, ...DIGITS, ...PUNCT, ...SPACES, ...MARKS, ...ODD];

function random_code_point() {
  for (;;) {
    const c = weighted([[6, () => int(0x20, 0x7ff)], [3, () => int(0x800, 0xffff)], [1, () => int(0x10000, 0x2ffff)]]);
    if (c >= 0xd800 && c <= 0xdfff) continue;
    return String.fromCodePoint(c);
  }
}

function word(chars, max) {
  let s = "";
  for (let n = int(1, max); n > 0; n--) s += pick(chars);
  return s;
}

// ---------------------------------------------------------------------------
// Models. Each returns the model definition and the list of its tokens (for
// the texts and the added tokens).
function alphabet() {
  const chars = new Set();
  for (let n = int(4, 14); n > 0; n--) chars.add(weighted([[6, () => pick(LETTERS)], [2, () => pick(DIGITS)],
    [2, () => pick(PUNCT)], [1, () => pick(SPACES)], [1, () => pick(MARKS)], [1, () => pick(ODD)],
    [1, () => random_code_point()]]));
  return [...chars];
}

function bpe_model() {
  const chars = alphabet();
  const prefix = chance(0.25) ? pick(["##", "@@", ""]) : null;
  const suffix = chance(0.2) ? pick(["</w>", "_", ""]) : null;
  const vocab = {};
  const add = (t) => {
    if (!(t in vocab)) vocab[t] = Object.keys(vocab).length;
  };
  const unk = chance(0.5) ? pick(["<unk>", "[UNK]", "a", "<0x41>"]) : null;
  if (unk !== null && chance(0.8)) add(unk);
  const byte_fallback = chance(0.2);
  if (byte_fallback) for (let n = int(1, 12); n > 0; n--) add(`<0x${int(0, 255).toString(16).toUpperCase().padStart(2, "0")}>`);
  for (const c of chars) {
    add(c);
    if (prefix !== null && chance(0.6)) add(prefix + c);
    if (suffix !== null && chance(0.6)) add(c + suffix);
  }
  if (chance(0.3)) add(pick(["Ġ", "▁", " "]));
  const tokens = Object.keys(vocab);
  const merges = [];
  const pairs = new Set();
  const pairs_as_lists = chance(0.5);
  for (let n = int(0, 14); n > 0; n--) {
    const a = pick(tokens);
    const b = pick(tokens);
    const key = `${a}\u0000${b}`;
    if (pairs.has(key) || a.includes(" ") || b.includes(" ")) continue;
    let m = a + b;
    if (prefix && b.startsWith(prefix)) m = a + b.slice(prefix.length);
    pairs.add(key);
    add(m);
    if (!tokens.includes(m)) tokens.push(m);
    merges.push(pairs_as_lists ? [a, b] : `${a} ${b}`);
  }
  // A merge of pieces outside the vocabulary, now and then.
  if (chance(0.1)) merges.push([pick(ALL), pick(ALL)]);
  return {
    model: { type: "BPE", dropout: null, unk_token: unk, continuing_subword_prefix: prefix, end_of_word_suffix: suffix,
      fuse_unk: chance(0.3), byte_fallback, ignore_merges: chance(0.2), vocab, merges },
    tokens: Object.keys(vocab),
  };
}

function wordpiece_model() {
  const chars = alphabet();
  const prefix = chance(0.8) ? "##" : pick(["@@", "", "▁"]);
  const vocab = {};
  const add = (t) => {
    if (!(t in vocab)) vocab[t] = Object.keys(vocab).length;
  };
  const unk = chance(0.85) ? "[UNK]" : pick(["<unk>", "a", "[MISSING]"]);
  if (unk !== "[MISSING]") add(unk);
  for (const c of chars) {
    if (chance(0.85)) add(c);
    if (chance(0.6)) add(prefix + c);
  }
  for (let n = int(0, 8); n > 0; n--) add((chance(0.4) ? prefix : "") + word(chars, 4));
  const model = { type: "WordPiece", unk_token: unk, continuing_subword_prefix: prefix,
    max_input_chars_per_word: chance(0.2) ? int(1, 6) : 100, vocab };
  return { model, tokens: Object.keys(vocab) };
}

function unigram_model() {
  const chars = alphabet();
  const pieces = new Map();
  const unk_at = chance(0.6) ? 0 : null;
  if (unk_at !== null) pieces.set(pick(["<unk>", "[UNK]", "a"]), 0);
  for (const c of chars) if (chance(0.8)) pieces.set(c, -int(2, 12) - random());
  for (let n = int(0, 12); n > 0; n--) pieces.set(word(chars, 4), -int(1, 12) - random());
  const byte_fallback = chance(0.15);
  if (byte_fallback) for (let n = int(1, 12); n > 0; n--) {
    pieces.set(`<0x${int(0, 255).toString(16).toUpperCase().padStart(2, "0")}>`, -int(5, 15));
  }
  if (pieces.size === 0) pieces.set(pick(chars), -1);
  const vocab = [...pieces.entries()];
  const model = { type: "Unigram", unk_id: unk_at, vocab, byte_fallback };
  if (unk_at === null && chance(0.5)) delete model.unk_id;
  return { model, tokens: vocab.map(([p]) => p) };
}

function wordlevel_model() {
  const chars = alphabet();
  const vocab = {};
  const add = (t) => {
    if (!(t in vocab)) vocab[t] = Object.keys(vocab).length;
  };
  const unk = chance(0.8) ? pick(["<unk>", "[UNK]", "a"]) : pick(["[MISSING]", null]);
  if (unk !== null && unk !== "[MISSING]") add(unk);
  for (const c of chars) if (chance(0.7)) add(c);
  for (let n = int(0, 12); n > 0; n--) add(word(chars, 4));
  const model = { type: "WordLevel", vocab };
  if (unk !== null) model.unk_token = unk;
  return { model, tokens: Object.keys(vocab) };
}

// ---------------------------------------------------------------------------
// Components.
const REGEXES = ["\\s+", "\\w+|[^\\w\\s]+", "\\p{L}+", "[a-c]", "", "$", "^", ".", "(?i)a", "\\d", " ?\\p{L}+| ?\\p{N}+",
  "\\s", "'s|'t| ?\\p{L}+| ?\\p{N}+| ?[^\\s\\p{L}\\p{N}]+|\\s+(?!\\S)|\\s+", "[^\\w\\s]", "\\b", "(?=a)", "a*", "\\p{M}",
  "[\\p{P}\\p{S}]", "\\X", "[[:alpha:]]+", "\\h", "\\R", "(?i:ǅ)"];
const STRINGS = [" ", "a", "", "▁", "ab", "\u3000", "'", "é", "##", "\n"];
const pattern = () => (chance(0.5) ? { Regex: pick(REGEXES) } : { String: pick(STRINGS) });
const BEHAVIORS = ["Removed", "Isolated", "MergedWithPrevious", "MergedWithNext", "Contiguous"];

function normalizer(depth = 0) {
  return weighted([
    [2, { type: "NFC" }], [2, { type: "NFD" }], [2, { type: "NFKC" }], [2, { type: "NFKD" }], [3, { type: "Lowercase" }],
    [2, () => ({ type: "Strip", strip_left: chance(0.6), strip_right: chance(0.6) })],
    [3, () => ({ type: "Replace", pattern: pattern(), content: pick(["", " ", "▁", "B", "aa", "\u3000"]) })],
    [2, () => ({ type: "Prepend", prepend: pick(["▁", " ", "a", ""]) })],
    [3, () => ({ type: "BertNormalizer", clean_text: chance(0.7), handle_chinese_chars: chance(0.7),
      strip_accents: pick([null, true, false]), lowercase: chance(0.6) })],
    [depth < 2 ? 3 : 0, () => ({ type: "Sequence", normalizers: Array.from({ length: int(0, 3) }, () => normalizer(depth + 1)) })],
  ]);
}

function metaspace(pre) {
  const m = { type: "Metaspace", replacement: pick(["▁", "▁", "_", " "]) };
  if (chance(0.1)) {
    m.add_prefix_space = chance(0.5);
  } else {
    m.prepend_scheme = pick(["always", "first", "never"]);
    if (pre) m.split = chance(0.7);
  }
  return m;
}

function pre_tokenizer(depth = 0) {
  return weighted([
    [3, () => ({ type: "ByteLevel", add_prefix_space: chance(0.5), trim_offsets: true, use_regex: chance(0.7) })],
    [4, () => ({ type: "Split", pattern: pattern(), behavior: pick(BEHAVIORS), invert: chance(0.2) })],
    [4, () => metaspace(true)],
    [2, { type: "Whitespace" }], [2, { type: "WhitespaceSplit" }], [2, { type: "BertPreTokenizer" }],
    [2, () => ({ type: "Digits", individual_digits: chance(0.5) })],
    [2, () => ({ type: "Punctuation", behavior: pick(BEHAVIORS) })],
    [depth < 2 ? 3 : 0, () => ({ type: "Sequence", pretokenizers: Array.from({ length: int(0, 3) }, () => pre_tokenizer(depth + 1)) })],
  ]);
}

function special(tokens, id_base) {
  const content = chance(0.5) ? pick(["[CLS]", "[SEP]", "<s>", "</s>", "<bos>"]) : pick(tokens);
  return [content, chance(0.2) ? int(0, id_base + 3) : id_base + int(0, 3)];
}

function template_processing(tokens, id_base) {
  const specials = {};
  const names = [];
  for (let n = int(0, 3); n > 0; n--) {
    const name = pick(["[CLS]", "[SEP]", "<s>", "</s>", "X"]);
    if (specials[name]) continue;
    const count = chance(0.85) ? 1 : int(0, 3);
    const ids = Array.from({ length: count }, () => id_base + int(0, 4));
    let toks = Array.from({ length: count }, (_, i) => (i === 0 ? name : `${name}${i}`));
    if (chance(0.1)) toks = toks.slice(0, Math.max(0, count - 1 + int(0, 2)));
    specials[name] = { id: name, ids, tokens: toks };
    names.push(name);
  }
  const items = (seqs) => {
    const out = [];
    for (const s of seqs) {
      if (names.length > 0 && chance(0.5)) out.push({ SpecialToken: { id: pick(names), type_id: 0 } });
      out.push({ Sequence: { id: s, type_id: s === "A" ? 0 : 1 } });
    }
    if (names.length > 0 && chance(0.6)) out.push({ SpecialToken: { id: pick(names), type_id: 0 } });
    return out;
  };
  return { type: "TemplateProcessing", single: items(["A"]), pair: items(["A", "B"]), special_tokens: specials };
}

function post_processor(tokens, id_base, depth = 0) {
  return weighted([
    [4, () => template_processing(tokens, id_base)],
    [2, () => ({ type: "BertProcessing", sep: special(tokens, id_base), cls: special(tokens, id_base) })],
    [2, () => ({ type: "RobertaProcessing", sep: special(tokens, id_base), cls: special(tokens, id_base),
      trim_offsets: chance(0.5), add_prefix_space: chance(0.5) })],
    [1, () => ({ type: "ByteLevel", add_prefix_space: chance(0.5), trim_offsets: chance(0.5), use_regex: chance(0.5) })],
    [depth < 1 ? 1 : 0, () => ({ type: "Sequence", processors: Array.from({ length: int(0, 2) }, () => post_processor(tokens, id_base, depth + 1)) })],
  ]);
}

function decoder(depth = 0) {
  return weighted([
    [3, { type: "ByteLevel", add_prefix_space: true, trim_offsets: true, use_regex: true }],
    [3, () => metaspace(false)],
    [2, () => ({ type: "WordPiece", prefix: pick(["##", "@@", ""]), cleanup: chance(0.5) })],
    [2, () => ({ type: "BPEDecoder", suffix: pick(["</w>", "_", ""]) })],
    [2, { type: "ByteFallback" }], [2, { type: "Fuse" }],
    [2, () => ({ type: "Strip", content: pick([" ", "▁", "a"]), start: int(0, 2), stop: int(0, 2) })],
    [3, () => ({ type: "Replace", pattern: pattern(), content: pick(["", " ", "▁", "B"]) })],
    [depth < 2 ? 3 : 0, () => ({ type: "Sequence", decoders: Array.from({ length: int(0, 3) }, () => decoder(depth + 1)) })],
  ]);
}

function added_tokens(tokens, id_base) {
  const out = [];
  const seen = new Set();
  for (let n = weighted([[3, 0], [5, () => int(1, 4)]]); n > 0; n--) {
    const content = weighted([[3, () => pick(tokens)], [3, () => word(ALL, 3)], [1, () => pick(["[CLS]", "<s>", "</s>", "<pad>"])],
      [1, () => pick(SPACES)], [1, () => pick(["\u200f", "\ufeff", "\u0301", " ", "F", "İ"])]]);
    if (seen.has(content) || content.length === 0) continue;
    seen.add(content);
    const reuse = tokens.indexOf(content);
    out.push({ id: reuse >= 0 && chance(0.7) ? reuse : id_base + out.length, content, single_word: chance(0.2),
      lstrip: chance(0.3), rstrip: chance(0.3), normalized: chance(0.6), special: chance(0.4) });
  }
  return out;
}

function truncation() {
  return { direction: pick(["Right", "Left"]), max_length: weighted([[2, () => int(0, 3)], [3, () => int(4, 12)]]),
    strategy: pick(["LongestFirst", "OnlyFirst", "OnlySecond"]), stride: chance(0.8) ? 0 : int(0, 2) };
}

function padding(id_base) {
  return { strategy: chance(0.5) ? "BatchLongest" : { Fixed: int(0, 12) }, direction: pick(["Right", "Left"]),
    pad_to_multiple_of: chance(0.7) ? null : int(1, 4), pad_id: id_base + 9, pad_type_id: 0, pad_token: "[PAD]" };
}

function definition(type) {
  const { model, tokens } = { BPE: bpe_model, WordPiece: wordpiece_model, Unigram: unigram_model, WordLevel: wordlevel_model }[type]();
  const id_base = tokens.length;
  const d = {
    version: "1.0",
    truncation: chance(0.2) ? truncation() : null,
    padding: chance(0.15) ? padding(id_base) : null,
    added_tokens: added_tokens(tokens, id_base + 20),
    normalizer: chance(0.6) ? normalizer() : null,
    pre_tokenizer: chance(0.75) ? pre_tokenizer() : null,
    post_processor: chance(0.4) ? post_processor(tokens, id_base + 10) : null,
    decoder: chance(0.6) ? decoder() : null,
    model,
  };
  return { d, tokens };
}

function texts_for(d, tokens) {
  const pieces = [...tokens, ...d.added_tokens.map((t) => t.content)];
  const out = [];
  for (let n = 0; n < TEXTS; n++) {
    let text = "";
    const len = weighted([[1, 0], [4, () => int(1, 4)], [4, () => int(5, 12)], [1, () => int(13, 40)]]);
    for (let k = 0; k < len; k++) {
      text += weighted([[5, () => (pieces.length ? pick(pieces) : "a")], [3, () => pick(ALL)], [3, () => pick(SPACES)],
        [1, () => random_code_point()]]);
    }
    out.push(text);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Running both sides. Each job: {definition: string, texts: [...]}.
function run_child(cmd, args, input, on_line) {
  return new Promise((resolve) => {
    const child = spawn(cmd, args, { stdio: ["pipe", "pipe", "pipe"] });
    let buf = "";
    let err = "";
    let timer = null;
    let timed_out = false;
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timed_out = true;
        child.kill("SIGKILL");
      }, TIMEOUT);
    };
    arm();
    child.stdout.on("data", (chunk) => {
      buf += chunk;
      let nl;
      while ((nl = buf.indexOf("\n")) >= 0) {
        const line = buf.slice(0, nl);
        buf = buf.slice(nl + 1);
        if (line.length > 0) on_line(JSON.parse(line));
        arm();
      }
    });
    child.stderr.on("data", (chunk) => {
      if (err.length < 4000) err += chunk;
    });
    child.stdin.on("error", () => {});
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      resolve({ ok: code === 0, timed_out, err: `${err}${signal ? ` (${signal})` : ""}` });
    });
    child.stdin.end(input);
  });
}

// The reference's result for each job: {load_error} | {encodings, decodes} |
// {panic: message} | {hang: true}.
async function reference(jobs) {
  const results = new Array(jobs.length).fill(undefined);
  let from = 0;
  while (from < jobs.length) {
    let started = -1;
    const input = JSON.stringify(jobs.slice(from).map((j) => ({ definition: j.definition, texts: j.texts })));
    const r = await run_child(process.execPath, [self, "--worker"], input, (line) => {
      if (line.encodings === undefined && line.load_error === undefined) started = from + line.k;
      else results[from + line.k] = line;
    });
    if (r.ok) break;
    if (started < 0) throw new Error(`reference worker failed before its first job: ${r.err}`);
    const msg = r.err.split("\n").find((l) => l.includes("panicked")) || r.err.split("\n").find((l) => l.trim()) || "";
    results[started] = r.timed_out ? { hang: true } : { panic: msg.slice(0, 300) };
    from = started + 1;
  }
  return results;
}

// This project's result for each job, from tokenizer_encode_lines.
const ENCODE = path.join(BUILD, "bench/tokenizer_encode_lines");
async function ours(jobs) {
  const results = new Array(jobs.length).fill(undefined);
  let from = 0;
  while (from < jobs.length) {
    let done = from;
    const input = jobs.slice(from).map((j) => JSON.stringify({ definition: j.definition, texts: j.texts, decode: j.decode || [] }))
      .join("\n") + "\n";
    const r = await run_child(ENCODE, [], input, (line) => {
      results[done++] = line;
    });
    if (r.ok) break;
    results[done] = r.timed_out ? { hang: true } : { crash: r.err.slice(0, 300) };
    from = done + 1;
  }
  return results;
}

async function in_parallel(jobs, fn, label = null) {
  const batches = [];
  for (let i = 0; i < jobs.length; i += BATCH) batches.push(jobs.slice(i, i + BATCH));
  const out = new Array(batches.length);
  let next = 0;
  let done = 0;
  await Promise.all(Array.from({ length: JOBS }, async () => {
    while (next < batches.length) {
      const b = next++;
      out[b] = await fn(batches[b]);
      if (label && ++done % 50 === 0) process.stderr.write(`${label}: ${done * BATCH} of ${jobs.length} definitions\n`);
    }
  }));
  return out.flat();
}

// Both sides on a list of jobs; the project also decodes the reference's ids.
async function both(jobs) {
  const ref = await in_parallel(jobs, reference, jobs.length > 1000 ? "reference" : null);
  const with_decodes = jobs.map((j, i) => ({
    ...j, decode: ref[i] && ref[i].encodings ? ref[i].encodings.map((e) => e.ids || []) : [],
  }));
  const our = await in_parallel(with_decodes, ours);
  return { ref, our };
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const brief = (s) => String(s).replace(/\d+/g, "N").replace(/"[^"]*"/g, '"…"').slice(0, 120);

// Texts and decodes that both sides produced, by model type.
const compared = {};

// The differences of one job: a list of {kind, text?, ref, our}.
function compare(ref, our, model) {
  compared[model] ??= { texts: 0, decodes: 0 };
  if (ref.hang) return [{ kind: "reference hangs" }];
  if (ref.panic !== undefined) return [{ kind: "reference panics", ref: ref.panic }];
  if (our.hang || our.crash !== undefined) return [{ kind: our.hang ? "OURS HANGS" : "OURS CRASHES", our: our.crash }];
  if (ref.load_error !== undefined || our.load_error !== undefined) {
    if (ref.load_error !== undefined && our.load_error !== undefined) return [];
    if (ref.load_error !== undefined) return [{ kind: "reference refuses to load", ref: ref.load_error }];
    return [{ kind: `we refuse to load: ${brief(our.load_error)}`, our: our.load_error }];
  }
  const diffs = [];
  ref.encodings.forEach((r, t) => {
    const o = our.encodings[t];
    if (r.error !== undefined && o.error !== undefined) return;
    if (r.error !== undefined) {
      if (r.panic) return;
      diffs.push({ kind: "reference fails, we encode", t, ref: r.error, our: o });
      return;
    }
    if (o.error !== undefined) {
      diffs.push({ kind: `we fail: ${brief(o.error)}`, t, ref: r, our: o.error });
      return;
    }
    compared[model].texts++;
    if (!same(r.ids, o.ids)) diffs.push({ kind: "ids", t, ref: r.ids, our: o.ids });
    else if (!same(r.mask, o.mask)) diffs.push({ kind: "mask", t, ref: r.mask, our: o.mask });
    const rd = ref.decodes[t];
    const od = our.decodes[t];
    if (rd && od && rd.error === undefined && od.error === undefined) compared[model].decodes += 2;
    if (rd && od && !same(rd, od)) {
      const kind = rd.error !== undefined ? "reference fails to decode" : od.error !== undefined ? "we fail to decode" : "decode";
      diffs.push({ kind, t, ids: r.ids, ref: rd, our: od });
    }
  });
  return diffs;
}

// Runs the jobs, then encodes the texts whose ids differ again in fresh
// reference processes: where those disagree, the reference varies.
async function differences(jobs) {
  const { ref, our } = await both(jobs);
  const found = [];
  jobs.forEach((j, i) => {
    for (const d of compare(ref[i], our[i], JSON.parse(j.definition).model.type)) found.push({ job: i, ...d });
  });
  const suspects = [...new Set(found.filter((d) => d.kind === "ids" || d.kind === "mask").map((d) => d.job))];
  if (suspects.length > 0) {
    const again = [];
    for (let round = 0; round < 3; round++) again.push(await in_parallel(suspects.map((i) => jobs[i]), reference));
    const varies = new Set();
    suspects.forEach((i, s) => {
      for (const a of again) if (!same(a[s], ref[i])) varies.add(i);
    });
    for (const d of found) if (varies.has(d.job) && (d.kind === "ids" || d.kind === "mask" || d.kind === "decode")) d.kind = "reference varies between loads";
  }
  return found.map((d) => ({ ...d, model: JSON.parse(jobs[d.job].definition).model.type, definition: jobs[d.job].definition,
    text: d.t === undefined ? undefined : jobs[d.job].texts[d.t] }));
}

// ---------------------------------------------------------------------------
// Shrinking: smaller definitions and texts that still show the same kind of
// difference.
function reductions(def, text) {
  const out = [];
  const d = JSON.parse(def);
  const variant = (f) => {
    const c = JSON.parse(def);
    f(c);
    out.push({ def: JSON.stringify(c), text });
  };
  for (const k of ["normalizer", "pre_tokenizer", "post_processor", "decoder", "truncation", "padding"]) {
    if (d[k] !== null && d[k] !== undefined) variant((c) => { c[k] = null; });
  }
  for (const k of ["normalizer", "pre_tokenizer", "decoder", "post_processor"]) {
    const list = d[k] && (d[k].normalizers || d[k].pretokenizers || d[k].decoders || d[k].processors);
    if (list) {
      const key = Object.keys(d[k]).find((x) => Array.isArray(d[k][x]));
      list.forEach((_, i) => variant((c) => { c[k][key].splice(i, 1); }));
      if (list.length === 1) variant((c) => { c[k] = c[k][key][0]; });
    }
  }
  d.added_tokens.forEach((_, i) => variant((c) => { c.added_tokens.splice(i, 1); }));
  if (Array.isArray(d.model.merges)) d.model.merges.forEach((_, i) => variant((c) => { c.model.merges.splice(i, 1); }));
  if (d.model.type === "Unigram") {
    d.model.vocab.forEach((_, i) => {
      if (i !== d.model.unk_id) {
        variant((c) => {
          c.model.vocab.splice(i, 1);
          if (typeof c.model.unk_id === "number" && c.model.unk_id > i) c.model.unk_id--;
        });
      }
    });
  } else {
    // Dropping a token renumbers nothing: ids stay as they are.
    for (const tok of Object.keys(d.model.vocab)) variant((c) => { delete c.model.vocab[tok]; });
  }
  if (text !== undefined) {
    const cps = [...text];
    for (let i = 0; i < cps.length; i++) out.push({ def, text: [...cps.slice(0, i), ...cps.slice(i + 1)].join("") });
    for (let i = 0; i + 1 < cps.length; i++) out.push({ def, text: [...cps.slice(0, i), ...cps.slice(i + 2)].join("") });
  }
  return out;
}

async function shrink(diff) {
  let best = { def: diff.definition, text: diff.text };
  let current = diff;
  for (let round = 0; round < 60; round++) {
    const cands = reductions(best.def, best.text);
    if (cands.length === 0) break;
    const jobs = cands.map((c) => ({ definition: c.def, texts: c.text === undefined ? [] : [c.text] }));
    const found = await differences(jobs);
    const hit = found.find((f) => f.kind === diff.kind);
    if (!hit) break;
    best = cands[hit.job];
    current = hit;
  }
  return current;
}

// ---------------------------------------------------------------------------
function size(d) {
  return d.definition.length + (d.text ? d.text.length * 4 : 0);
}

// JSON with every character outside printable ASCII escaped, where the plain
// form would hide the difference (a combining mark, a composed character).
function escaped(v) {
  return JSON.stringify(v).replace(/[^\x20-\x7e]/gu, (c) =>
    [...c].map((u) => (u.codePointAt(0) > 0xffff ? `\\u{${u.codePointAt(0).toString(16)}}` : `\\u${u.codePointAt(0).toString(16).padStart(4, "0")}`)).join(""));
}

function show(d) {
  const def = JSON.parse(d.definition);
  for (const k of Object.keys(def)) if (def[k] === null || (Array.isArray(def[k]) && def[k].length === 0)) delete def[k];
  delete def.version;
  const parts = [`    ${JSON.stringify(def)}`];
  if (d.text !== undefined) parts.push(`    text ${JSON.stringify(d.text)}`);
  const plain = d.ref !== undefined && d.our !== undefined && JSON.stringify(d.ref) === JSON.stringify(d.our) ? escaped : JSON.stringify;
  if (d.ref !== undefined) parts.push(`    reference ${plain(d.ref)}`);
  if (d.our !== undefined) parts.push(`    ours      ${plain(d.our)}`);
  if (d.ids !== undefined) parts.push(`    (decoding ${JSON.stringify(d.ids)})`);
  return parts.join("\n");
}

async function main() {
  let jobs = [];
  if (REPLAY) {
    const seen = new Map();
    for (const line of fs.readFileSync(REPLAY, "utf8").split("\n").filter((l) => l)) {
      const d = JSON.parse(line);
      if (!seen.has(d.definition)) seen.set(d.definition, new Set());
      if (d.text !== undefined) seen.get(d.definition).add(d.text);
    }
    for (const [definition, texts] of seen) jobs.push({ definition, texts: [...texts] });
  } else {
    for (const type of TYPES) {
      for (let n = 0; n < COUNT; n++) {
        const { d, tokens } = definition(type);
        jobs.push({ definition: JSON.stringify(d), texts: texts_for(d, tokens) });
      }
    }
  }
  const start = Date.now();
  const found = await differences(jobs);
  const totals = JSON.parse(JSON.stringify(compared));
  const seconds = ((Date.now() - start) / 1000).toFixed(0);
  console.log(`seed ${SEED}: ${jobs.length} definitions, ${jobs.reduce((n, j) => n + j.texts.length, 0)} texts, ${seconds} s`);
  const per_model = {};
  for (const j of jobs) {
    const m = JSON.parse(j.definition).model.type;
    per_model[m] ??= { definitions: 0, texts: 0 };
    per_model[m].definitions++;
    per_model[m].texts += j.texts.length;
  }
  const kinds = new Map();
  for (const d of found) {
    const key = `${d.model}\t${d.kind}`;
    if (!kinds.has(key)) kinds.set(key, []);
    kinds.get(key).push(d);
  }
  for (const [m, c] of Object.entries(per_model)) {
    const ours_kinds = [...kinds.keys()].filter((k) => k.startsWith(`${m}\t`));
    const t = totals[m] || { texts: 0, decodes: 0 };
    const count = (kind) => found.filter((d) => d.model === m && d.kind === kind).length;
    console.log(`\n${m}: ${c.definitions} definitions, ${c.texts} texts; both encoded ${t.texts} texts, ` +
      `${count("ids")} with other ids, ${count("mask")} with another mask; ${count("decode")} of ${t.decodes} decodes differ`);
    for (const key of ours_kinds.sort()) {
      const list = kinds.get(key);
      const defs = new Set(list.map((d) => d.job)).size;
      console.log(`  ${key.split("\t")[1]}: ${list.length} (in ${defs} definitions)`);
    }
  }
  if (OUT) fs.writeFileSync(OUT, found.map((d) => JSON.stringify(d)).join("\n") + (found.length ? "\n" : ""));
  for (const [key, list] of [...kinds.entries()].sort()) {
    if (key.includes("reference panics") || key.includes("reference hangs") || key.includes("reference varies")) continue;
    list.sort((a, b) => size(a) - size(b));
    console.log(`\n== ${key.replace("\t", ": ")} (${list.length})`);
    for (let i = 0; i < Math.min(SHOW, list.length); i++) {
      const d = i < SHRINK ? await shrink(list[i]) : list[i];
      console.log(show(d));
    }
  }
}

await main();
