// Drives `talvorine-terminal mcp` with the official MCP TypeScript SDK client:
// the SDK performs the handshake and validates every message against its own
// schemas; this script checks that the results are the server's fixed ones.
// Usage: node client_test.mjs <path to talvorine-terminal>
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

// The command that starts the program: its path, or a runner (such as Wine) and its arguments before it.
const [binary, ...binaryArgs] = process.argv.slice(2);
if (!binary) {
  console.error('usage: node client_test.mjs [runner...] <talvorine-terminal>');
  process.exit(2);
}
const watchdog = setTimeout(() => {
  console.error('FAIL: timed out');
  process.exit(1);
}, 30000);

const tools = [
  {
    name: 'financial_get_stock_dossier',
    argument: 'symbol',
    result: (arg) => ({
      composite_score: 8.65,
      debt_to_equity: 0.18,
      fundamental_health_score: 8.7,
      master_verdict: 'InstitutionalBuyCandidate',
      pe_ratio: 42.5,
      roce_pct: 28.4,
      summary: 'Pristine capital efficiency with strong S-curve electronics manufacturing policy tailwinds.',
      symbol: arg,
      tam_growth_score: 9.1,
      technical_score: 8.2,
    }),
  },
  {
    name: 'financial_audit_concall_credibility',
    argument: 'symbol',
    result: (arg) => ({
      credibility_score: 92,
      evasive_phrase_detected: 0,
      promises_met: 7,
      promises_missed: 1,
      stance: 'HighConfidence',
      symbol: arg,
    }),
  },
  {
    name: 'financial_detect_shell_loops',
    argument: 'symbol',
    result: (arg) => ({
      circular_loops_detected: 0,
      shell_risk_score: 12,
      symbol: arg,
      total_related_party_exposure_cr: 14.5,
      verdict: 'CleanGovernanceStructure',
    }),
  },
  {
    name: 'financial_sme_ipo_triage',
    argument: 'company_name',
    result: (arg) => ({
      company_name: arg,
      pump_dump_vulnerability_score: 15,
      risk_tier: 'LowRiskInstitutionalGrade',
    }),
  },
  {
    name: 'financial_check_debt_cliff',
    argument: 'symbol',
    result: (arg) => ({
      debt_due_in_1_year_pct: 18.2,
      interest_coverage_ratio: 8.4,
      refinancing_risk: 'InvestmentGradeRobust',
      symbol: arg,
    }),
  },
];

// The text of a tools/call result: one text item, keys already in order, so
// the pretty form is what JSON.stringify with two blanks gives.
function textOf(result) {
  assert.equal(result.isError, undefined);
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

// Wine's own messages ("0124:err:module:…") share the server's standard error
// under Wine: they are shown on failure and left out of what is compared.
const winePattern = /^[0-9a-f]{4}:(err|fixme|warn|trace):/;
const wineLines = (text) => text.split('\n').filter((l) => winePattern.test(l));
const serverLines = (text) =>
  text
    .split('\n')
    .filter((l) => !winePattern.test(l))
    .join('\n');

// One server process, driven through the whole exchange. A failure carries
// how the process ended and its standard error.
async function session() {
  const transport = new StdioClientTransport({ command: binary, args: [...binaryArgs, 'mcp'], stderr: 'pipe' });
  let stderr = '';
  transport.stderr.on('data', (chunk) => (stderr += chunk));
  // How the process ended: the transport keeps its child to itself, and the
  // exit is only seen by listening from the start.
  let ended = null;
  const exited = new Promise((resolve) => {
    const start = transport.start.bind(transport);
    transport.start = () => {
      const started = start();
      transport._process?.once('exit', (code, signal) => resolve((ended = { code, signal })));
      return started;
    };
  });
  const client = new Client({ name: 'talvorine-sdk-check', version: '1.0.0' });
  try {
    await client.connect(transport);
    assert.deepEqual(client.getServerVersion(), { name: 'talvorine-financial-mcp', version: '1.0.0' });
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });

    const listed = await client.listTools();
    assert.deepEqual(
      listed.tools.map((t) => t.name),
      tools.map((t) => t.name),
    );
    for (const [i, t] of listed.tools.entries()) {
      const arg = tools[i].argument;
      assert.deepEqual(Object.keys(t.inputSchema.properties), [arg]);
      assert.equal(t.inputSchema.properties[arg].type, 'string');
      assert.deepEqual(t.inputSchema.required, [arg]);
      assert.ok(t.description.length > 0);
    }

    for (const t of tools) {
      for (const [args, expected] of [
        [{ [t.argument]: 'RELIANCE' }, 'RELIANCE'],
        [{ [t.argument]: 'टाटा "Q" \\ Ltd' }, 'टाटा "Q" \\ Ltd'],
        [{}, 'DIXON'],
      ]) {
        const text = textOf(await client.callTool({ name: t.name, arguments: args }));
        assert.equal(text, JSON.stringify(t.result(expected), null, 2), `${t.name} ${JSON.stringify(args)}`);
      }
    }

    const unknown = textOf(await client.callTool({ name: 'financial_no_such_tool', arguments: {} }));
    assert.equal(unknown, '{\n  "error": "Unknown tool: financial_no_such_tool"\n}');

    await assert.rejects(client.ping(), (err) => {
      assert.equal(err.code, -32601);
      assert.match(err.message, /Method not found: ping/);
      return true;
    });

    await client.close();
    assert.equal(serverLines(stderr), '🚀 Talvorine Financial Quant Agent MCP Server running on stdio...\n');
  } catch (err) {
    // The process may still be on its way out: its end is part of the report.
    await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 2000).unref())]);
    await client.close().catch(() => {});
    throw Object.assign(err, { ended, stderr });
  }
}

// How a process ended, in words.
const endOf = (ended) =>
  !ended ? 'still running' : ended.signal ? `ended by ${ended.signal}` : `exit status ${ended.code}`;

// A start that never reached the program: the process ended before the
// server said a word (its first line on standard error comes before it reads
// a request, and each of its failures prints one). Wine ends a process whose
// connection to the Wine server closes while it starts, silently and with
// status 0; now and then it does on a busy machine. Only that is tried again,
// a few times, and said.
const neverRan = (err) => err.ended !== null && serverLines(err.stderr) === '';

const starts = 3;
for (let attempt = 1; ; ++attempt) {
  try {
    await session();
    break;
  } catch (err) {
    const wine = wineLines(err.stderr);
    if (attempt < starts && neverRan(err)) {
      console.error(`note: the server ended before it ran (${endOf(err.ended)}); start ${attempt + 1} of ${starts} next`);
      if (wine.length > 0) console.error(wine.join('\n'));
      await new Promise((resolve) => setTimeout(resolve, 200 * attempt));
      continue;
    }
    console.error('FAIL:', err);
    console.error(`server: ${endOf(err.ended)}`);
    console.error('server stderr:', err.stderr);
    process.exit(1);
  }
}
console.log(`ok: initialize, tools/list, ${tools.length * 3 + 1} tool calls, method-not-found`);
clearTimeout(watchdog);
