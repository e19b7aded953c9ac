// Writes a golden file of hand-picked definitions from Hugging Face tokenizers
// (tools/tokenizer/oracle.sh installs it): for each definition the ids of
// some texts and the text of some id lists. Development-time only: CI reads
// the committed file.
//
// usage: node tools/tokenizer/make_case_goldens.mjs CASES_MODULE NAME
// CASES_MODULE exports `definitions`: [{what, definition, texts: [...], decodes: [[id, ...], ...]}],
// where a definition_file (under tests/fixtures) may stand for the definition.
// Writes tests/golden/tokenizer/NAME.jsonl, one line per definition:
//   {"what", "definition" or "definition_file", "cases": [{"text", "ids"}], "decodes": [{"ids", "text"}]}
// A text or id list the reference fails on gets "error": true when it returns
// an error, "reference_fails": true when it panics or takes longer than a
// minute (a panic takes its process down, so each definition runs in a
// worker of its own that is restarted after the failing input).
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

// Worker: reads {definition, inputs} on stdin, where an input is
// {text} or {ids}, and prints each answer as a line as soon as it has it.
if (process.argv[2] === "--worker") {
  const require = createRequire(path.join(root, "tools/oracle/node_modules/"));
  const { Tokenizer } = require("tokenizers");
  const job = JSON.parse(fs.readFileSync(0, "utf8"));
  const tok = Tokenizer.fromString(JSON.stringify(job.definition));
  for (const input of job.inputs) {
    let answer;
    try {
      answer = "text" in input ? { ids: (await tok.encode(input.text)).getIds() }
        : { text: await tok.decode(input.ids, false) };
    } catch (e) {
      answer = { error: true };
    }
    fs.writeSync(1, JSON.stringify(answer) + "\n");
  }
  process.exit(0);
}

function reference(definition, inputs) {
  const out = [];
  while (out.length < inputs.length) {
    const run = spawnSync(process.execPath, [fileURLToPath(import.meta.url), "--worker"], {
      input: JSON.stringify({ definition, inputs: inputs.slice(out.length) }), encoding: "utf8",
      maxBuffer: 1 << 28, timeout: 60000,
    });
    for (const l of run.stdout.split("\n").filter((l) => l.length > 0)) out.push(JSON.parse(l));
    if (run.status !== 0 && out.length < inputs.length) out.push({ reference_fails: true });
  }
  return out;
}

const [casesModule, name] = process.argv.slice(2);
const { definitions } = await import(pathToFileURL(path.resolve(casesModule)).href);
const lines = [];
for (const d of definitions) {
  const texts = d.texts ?? [];
  const decodes = d.decodes ?? [];
  const definition = d.definition ?? JSON.parse(fs.readFileSync(path.join(root, "tests/fixtures", d.definition_file), "utf8"));
  const answers = reference(definition, [...texts.map((text) => ({ text })), ...decodes.map((ids) => ({ ids }))]);
  lines.push(JSON.stringify({
    what: d.what, ...(d.definition_file ? { definition_file: d.definition_file } : { definition }),
    cases: texts.map((text, i) => ({ text, ...answers[i] })),
    decodes: decodes.map((ids, i) => ({ ids, ...answers[texts.length + i] })),
  }));
}
const dest = path.join(root, "tests/golden/tokenizer", `${name}.jsonl`);
fs.writeFileSync(dest, lines.join("\n") + "\n");
console.log(`${dest}: ${lines.length} definitions`);
