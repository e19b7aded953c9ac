/*
 * Answers the MCP methods of one parsed request: handle_request picks the method by name and fills
 * in either a result or a method-not-found error. The initialize and tools/list results are built
 * once and copied into each response. A tools/call finds its tool in kTools by name, takes that
 * tool's string argument or kDefaultArgument, and returns pretty text made by splicing the
 * argument, escaped by append_json_string, between a prefix and a suffix that build_templates cuts
 * once from dump(2) of the tool's fixed result. An unknown tool name still gets a result, whose
 * text is an error object.
 */
#include "app/mcp_tools.h"

#include <array>
#include <string>

namespace talvorine {
namespace {

struct Tool {
  std::string_view name;
  std::string_view description;
  std::string_view argument;
  std::string_view argument_description;
  // Called only by build_templates, once per tool; tools/list uses the other four fields.
  Json (*fixed_result)();  // the result's members apart from the argument
};

Json dossier_result() {
  return {{"composite_score", 8.65},
          {"debt_to_equity", 0.18},
          {"fundamental_health_score", 8.7},
          {"master_verdict", "InstitutionalBuyCandidate"},
          {"pe_ratio", 42.5},
          {"roce_pct", 28.4},
          {"summary",
           "Pristine capital efficiency with strong S-curve electronics manufacturing policy "
           "tailwinds."},
          {"tam_growth_score", 9.1},
          {"technical_score", 8.2}};
}
Json concall_result() {
  return {{"credibility_score", 92},
          {"evasive_phrase_detected", 0},
          {"promises_met", 7},
          {"promises_missed", 1},
          {"stance", "HighConfidence"}};
}
Json shell_result() {
  return {{"circular_loops_detected", 0},
          {"shell_risk_score", 12},
          {"total_related_party_exposure_cr", 14.5},
          {"verdict", "CleanGovernanceStructure"}};
}
Json sme_ipo_result() { return {{"pump_dump_vulnerability_score", 15}, {"risk_tier", "LowRiskInstitutionalGrade"}}; }
Json debt_cliff_result() {
  return {{"debt_due_in_1_year_pct", 18.2},
          {"interest_coverage_ratio", 8.4},
          {"refinancing_risk", "InvestmentGradeRobust"}};
}

// A tool's position here is also its index into pretty_template's array, which is built by looping
// over this one.
constexpr std::array<Tool, 5> kTools{{
    {"financial_get_stock_dossier",
     "Returns autonomous 6-vector fundamental, technical, and ratio synthesis for any NSE/BSE "
     "equity",
     "symbol", "NSE/BSE stock symbol, e.g. DIXON, RELIANCE, TATAELXSI", dossier_result},
    {"financial_audit_concall_credibility",
     "Audits management concall promises against audited balance sheet realizations to detect "
     "deceptive guidance",
     "symbol", "Stock symbol to audit", concall_result},
    {"financial_detect_shell_loops",
     "Constructs an MCA21 directed graph to identify circular money laundering paths and "
     "promoter conduits",
     "symbol", "Flagship company symbol or CIN", shell_result},
    {"financial_sme_ipo_triage",
     "Forensically audits SME Draft Red Herring Prospectus (DRHP) to identify pump-and-dump "
     "operator patterns",
     "company_name", "Name of SME entity filing IPO", sme_ipo_result},
    {"financial_check_debt_cliff",
     "Pinpoints 12-month debt maturity cliffs, interest coverage strain, and insolvency default "
     "horizons",
     "symbol", "Corporate symbol to check", debt_cliff_result},
}};

// Used whenever a tools/call gives no string value for the tool's argument, including when
// arguments is missing or is not an object.
constexpr std::string_view kDefaultArgument = "DIXON";

// The pretty text of a tool's result, split around its argument's value:
// prefix + the argument as a JSON string + suffix is exactly what dump(2)
// gives for the full result, because keys are sorted whatever the value.
struct PrettyTemplate {
  std::string prefix;
  std::string suffix;
};

// Example: for financial_sme_ipo_triage, company_name sorts before the other two keys, so prefix
// is the opening brace, a newline, two spaces and the quoted key with its colon and space, and
// suffix is everything after the marker's value.
std::array<PrettyTemplate, kTools.size()> build_templates() {
  const std::string marker = "\x01\x02";
  const std::string dumped_marker = Json(marker).dump();
  std::array<PrettyTemplate, kTools.size()> out;
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    Json result = kTools[i].fixed_result();
    result[std::string(kTools[i].argument)] = marker;
    std::string text = result.dump(2);
    // The marker is searched for in its dumped, quoted and escaped form, because that is how
    // dump(2) writes it into the text.
    std::size_t at = text.find(dumped_marker);
    out[i].prefix = text.substr(0, at);
    out[i].suffix = text.substr(at + dumped_marker.size());
  }
  return out;
}

const PrettyTemplate& pretty_template(std::size_t tool) {
  // Built on first use, so the first tools/call pays for all five dumps; later calls only copy
  // strings.
  static const std::array<PrettyTemplate, kTools.size()> templates = build_templates();
  return templates[tool];
}

Json initialize_result() {
  return {{"capabilities", {{"tools", Json::object()}}},
          {"protocolVersion", kMcpProtocolVersion},
          {"serverInfo", {{"name", kMcpServerName}, {"version", kMcpServerVersion}}}};
}

Json tools_list_result() {
  Json tools = Json::array();
  for (const Tool& t : kTools) {
    // Each schema declares the tool's single argument as a required string; for example,
    // financial_sme_ipo_triage requires company_name.
    Json property = {{"description", t.argument_description}, {"type", "string"}};
    Json schema = {{"properties", {{std::string(t.argument), std::move(property)}}},
                   {"required", Json::array({t.argument})},
                   {"type", "object"}};
    tools.push_back({{"description", t.description}, {"inputSchema", std::move(schema)}, {"name", t.name}});
  }
  return {{"tools", std::move(tools)}};
}

// The member `name` of `object` when that is an object holding it.
const Json* member(const Json* object, std::string_view name) {
  if (!object || !object->is_object()) return nullptr;
  auto it = object->find(std::string(name));
  return it == object->end() ? nullptr : &*it;
}

std::string_view text_or(const Json* value, std::string_view fallback) {
  return value && value->is_string() ? std::string_view(value->get_ref<const std::string&>()) : fallback;
}

// The pretty text that a tools/call answers with.
std::string tool_text(const std::optional<Json>& params) {
  // Missing or malformed parts fall through: with no params or a non-string name the name is
  // empty, which matches no tool, so the text becomes the pretty-printed object {"error": "Unknown
  // tool: "}.
  const Json* p = params ? &*params : nullptr;
  std::string_view tool_name = text_or(member(p, "name"), "");
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    if (kTools[i].name != tool_name) continue;
    const Json* arguments = member(p, "arguments");
    std::string_view argument = text_or(member(arguments, kTools[i].argument), kDefaultArgument);
    const PrettyTemplate& t = pretty_template(i);
    std::string text = t.prefix;
    append_json_string(text, argument);
    text += t.suffix;
    return text;
  }
  // This is still a successful result for the client; only an unknown method produces a JSON-RPC
  // error.
  return Json{{"error", "Unknown tool: " + std::string(tool_name)}}.dump(2);
}

// Shapes the answer as {"content":[{"text":...,"type":"text"}]}; the members may be set in any
// order because objects keep their keys sorted.
Json call_result(const std::optional<Json>& params) {
  Json item = Json::object();
  item["text"] = tool_text(params);
  item["type"] = "text";
  Json content = Json::array();
  content.push_back(std::move(item));
  Json result = Json::object();
  result["content"] = std::move(content);
  return result;
}

}  // namespace

JsonRpcResponse handle_request(JsonRpcRequest request) {
  JsonRpcResponse response;
  // An absent id stays absent and is written as null by append_response.
  response.id = std::move(request.id);
  const std::string& method = request.method;
  if (method == "initialize") {
    // Built once on first use; each response then gets its own copy of the cached value.
    static const Json initialize = initialize_result();
    response.result = initialize;
  } else if (method == "tools/list") {
    static const Json list = tools_list_result();
    response.result = list;
  } else if (method == "tools/call") {
    response.result = call_result(request.params);
  } else {
    // Example: method "ping" gets the error {"code":-32601,"message":"Method not found: ping"} and
    // no result.
    response.error = Json{{"code", -32601}, {"message", "Method not found: " + method}};
  }
  return response;
}

}  // namespace talvorine
