// The MCP TypeScript SDK's own stdio server answering the same five tools with
// the same fixed results: the point of comparison for bench_mcp_stdio
// (TALVORINE_MCP_SERVER="node bench/mcp_reference_server.mjs").
// Needs the SDK installed by tools/setup/mcp_sdk.sh.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'tests/mcp_client/package.json'));
const { McpServer } = require('@modelcontextprotocol/sdk/server/mcp.js');
const { StdioServerTransport } = require('@modelcontextprotocol/sdk/server/stdio.js');
const { z } = require('zod');

const results = {
  financial_get_stock_dossier: ['symbol', (a) => ({
    composite_score: 8.65, debt_to_equity: 0.18, fundamental_health_score: 8.7,
    master_verdict: 'InstitutionalBuyCandidate', pe_ratio: 42.5, roce_pct: 28.4,
    summary: 'Pristine capital efficiency with strong S-curve electronics manufacturing policy tailwinds.',
    symbol: a, tam_growth_score: 9.1, technical_score: 8.2,
  })],
  financial_audit_concall_credibility: ['symbol', (a) => ({
    credibility_score: 92, evasive_phrase_detected: 0, promises_met: 7, promises_missed: 1,
    stance: 'HighConfidence', symbol: a,
  })],
  financial_detect_shell_loops: ['symbol', (a) => ({
    circular_loops_detected: 0, shell_risk_score: 12, symbol: a,
    total_related_party_exposure_cr: 14.5, verdict: 'CleanGovernanceStructure',
  })],
  financial_sme_ipo_triage: ['company_name', (a) => ({
    company_name: a, pump_dump_vulnerability_score: 15, risk_tier: 'LowRiskInstitutionalGrade',
  })],
  financial_check_debt_cliff: ['symbol', (a) => ({
    debt_due_in_1_year_pct: 18.2, interest_coverage_ratio: 8.4,
    refinancing_risk: 'InvestmentGradeRobust', symbol: a,
  })],
};

const server = new McpServer({ name: 'talvorine-financial-mcp', version: '1.0.0' });
for (const [name, [argument, result]] of Object.entries(results)) {
  server.registerTool(
    name,
    { description: name, inputSchema: { [argument]: z.string().optional() } },
    async (args) => ({
      content: [{ type: 'text', text: JSON.stringify(result(args[argument] ?? 'DIXON'), null, 2) }],
    }),
  );
}
await server.connect(new StdioServerTransport());
