/*
 * Drives the MCP request handling in-process rather than through the built binary: each line goes
 * through parse_request, then handle_request, then append_response, and the written text is
 * compared with exact expected strings. The tests cover which lines parse as requests (object form
 * or a four-element array form), that notifications get no answer, how an id is echoed back with
 * its kind kept, the nesting cap, method dispatch, and the fixed texts tools/call returns.
 * Expected strings show every serialised object with its members sorted by key.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/mcp_tools.h"

namespace talvorine {
namespace {

// What the server writes for one input line: the response line, or "" when
// the line is not a request or is a notification.
std::string answer(std::string_view line) {
  std::optional<JsonRpcRequest> request = parse_request(line);
  // A missing id and a null id both count as a notification here, so the result is "" exactly as
  // for a line that is not a request. This is why NotificationsAreNeverAnswered calls
  // parse_request itself instead of going through this helper.
  if (!request || !request->id) return "";
  std::string out;
  // The expected answers in this file carry no line feed, so these tests hold append_response to
  // writing the response line without one.
  append_response(out, handle_request(std::move(*request)));
  return out;
}

// The pretty text of a tools/call result, read back out of the response.
std::string call_text(const std::string& params) {
  // params is spliced in as raw text, so callers can pass any JSON value, including the
  // non-objects that UnknownToolIsANormalResult tries.
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}";
  Json response = Json::parse(answer(line));
  // The tool's result is JSON pretty-printed with two-space indents and sorted keys, carried as
  // one string in the first content item.
  return response.at("result").at("content").at(0).at("text").get<std::string>();
}

// The members are sorted by key (capabilities, protocolVersion, serverInfo) at every level, as
// every expected response in this file is.
constexpr const char* kInitializeAnswer =
    R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05","serverInfo":{"name":"talvorine-financial-mcp","version":"1.0.0"}}})";

TEST(McpRequestLine, AcceptedForms) {
  const char* init = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})";
  EXPECT_EQ(answer(init), kInitializeAnswer);
  // Member order, unknown members, JSON whitespace around and inside.
  EXPECT_EQ(answer(" \t{ \"method\" : \"initialize\", \"x\": [1,{\"y\":[]}], \"id\": 1, "
                   "\"jsonrpc\": \"2.0\" }\r\n "),
            kInitializeAnswer);
  // In array form the positions are jsonrpc, id, method, params; params may be null or any object.
  EXPECT_EQ(answer(R"(["2.0",1,"initialize",null])"), kInitializeAnswer);
  EXPECT_EQ(answer(R"(["2.0",1,"initialize",{"any":true}])"), kInitializeAnswer);
  // The version text is not checked.
  EXPECT_EQ(answer(R"({"jsonrpc":"1.0","id":1,"method":"initialize"})"), kInitializeAnswer);
  // Explicit null params are absent params.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":null})"), kInitializeAnswer);
}

TEST(McpRequestLine, LinesThatAreNotRequestsGetNoAnswer) {
  const char* cases[] = {
      "",
      "   ",
      "not json",
      "{}",
      "[1,2,3]",
      R"("initialize")",
      "42",
      "null",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize"} x)",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize"}{})",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize")",
      R"({"id":1,"method":"initialize"})",                    // no jsonrpc
      R"({"jsonrpc":"2.0","id":1})",                          // no method
      R"({"jsonrpc":2,"id":1,"method":"initialize"})",        // jsonrpc not a string
      R"({"jsonrpc":"2.0","id":1,"method":["initialize"]})",  // method not a string
      R"({"jsonrpc":null,"id":1,"method":"initialize"})",
      R"({"jsonrpc":"2.0","id":1,"id":2,"method":"initialize"})",  // a member twice
      R"({"jsonrpc":"2.0","id":null,"id":null,"method":"initialize"})",
      R"({"jsonrpc":"2.0","jsonrpc":"2.0","id":1,"method":"initialize"})",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{},"params":{}})",
      R"(["2.0",1,"initialize"])",            // three elements
      R"(["2.0",1,"initialize",null,null])",  // five elements
      R"(["2.0",1,"initialize",null,[]])",
      R"([2.0,1,"initialize",null])",
      R"(["2.0",1,null,null])",
      R"({"jsonrpc":"2.0","id":1e400,"method":"initialize"})",  // beyond the float range
      R"({"jsonrpc":"2.0","id":01,"method":"initialize"})",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize",})",
      R"({"jsonrpc":"2.0","id":"\ud800","method":"initialize"})",         // lone surrogate
      "{\"jsonrpc\":\"2.0\",\"id\":\"a\tb\",\"method\":\"initialize\"}",  // raw control
      R"({"jsonrpc":"2.0","id":1,"method":"initialize"} // comment)",
      "\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}",  // byte-order mark
      "{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"initialize\"}",       // not UTF-8
  };
  // Each case must give no answer: trailing text, a repeated member, a wrong member type, a wrong
  // array length, a number outside the grammar or the float range, a byte-order mark, or bytes
  // that are not UTF-8.
  for (const char* line : cases) EXPECT_EQ(answer(line), "") << line;
}

TEST(McpRequestLine, NotificationsAreNeverAnswered) {
  for (const char* line :
       {R"({"jsonrpc":"2.0","method":"initialize"})", R"({"jsonrpc":"2.0","id":null,"method":"tools/list"})",
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"(["2.0",null,"tools/call",{"name":"financial_check_debt_cliff"}])"}) {
    // A notification must still parse as a request; only its id is empty. The last line shows that
    // the array form takes a null id too.
    std::optional<JsonRpcRequest> request = parse_request(line);
    ASSERT_TRUE(request) << line;
    EXPECT_FALSE(request->id) << line;
  }
}

// The echo keeps integer versus float. For example, "1e2" has an exponent, so it is a float and
// prints as "100.0". "18446744073709551616" is one past the unsigned 64-bit maximum, so it becomes
// the float 1.8446744073709552e19. 1e15 prints in full digits, while 1e16 switches to exponent
// form.
TEST(McpRequestLine, IdIsEchoedWithItsKind) {
  struct Case {
    const char* id;
    const char* echoed;
  } cases[] = {
      {"7", "7"},
      {"0", "0"},
      {"-3", "-3"},
      {"2.5", "2.5"},
      {"1.0", "1.0"},
      {"1e2", "100.0"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e16"},
      {"0.0001", "0.0001"},
      {"1e-7", "1e-7"},
      {"-1.5e300", "-1.5e300"},
      {"8.65", "8.65"},
      {"-0.0", "-0.0"},
      {R"("a")", R"("a")"},
      {R"("")", R"("")"},
      {R"("é\n\u0001\"")", R"("é\n\u0001\"")"},
      {"true", "true"},
      {"[]", "[]"},
      {R"({"z":1,"a":{"y":[1,2.5,"x"],"b":null}})", R"({"a":{"b":null,"y":[1,2.5,"x"]},"z":1})"},
      {R"({"k":1,"k":2})", R"({"k":2})"},  // inside a value the last of a repeated key counts
  };
  for (const Case& c : cases) {
    // Each id is wrapped in a ping request, whose fixed Method-not-found error carries the echoed
    // id.
    std::string line = std::string(R"({"jsonrpc":"2.0","id":)") + c.id + R"(,"method":"ping"})";
    EXPECT_EQ(answer(line), std::string(R"({"jsonrpc":"2.0","id":)") + c.echoed +
                                R"(,"error":{"code":-32601,"message":"Method not found: ping"}})")
        << c.id;
  }
}

TEST(McpRequestLine, NestingDepthIsCapped) {
  // nested_id(d) puts d brackets in the id; with the request object around it, that is d + 1
  // levels. So kMaxRequestDepth - 1 is the deepest id that is still answered.
  auto nested_id = [](int depth) {
    return std::string(R"({"jsonrpc":"2.0","method":"ping","id":)") + std::string(depth, '[') +
           std::string(depth, ']') + "}";
  };
  // The request object is one level of nesting.
  EXPECT_NE(answer(nested_id(kMaxRequestDepth - 1)), "");
  EXPECT_EQ(answer(nested_id(kMaxRequestDepth)), "");
  EXPECT_EQ(answer(nested_id(100000)), "");
  // Unknown members are walked, not stored, but count as well.
  std::string deep_other = R"({"jsonrpc":"2.0","id":1,"method":"ping","x":)" + std::string(kMaxRequestDepth, '{') + "}";
  EXPECT_EQ(answer(deep_other), "");
  // An unterminated line of a million brackets is rejected with no answer as well.
  EXPECT_EQ(answer(std::string(1000000, '[')), "");
}

TEST(McpMethods, UnknownMethodsGetMethodNotFound) {
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":3,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"Method not found: ping"}})");
  using namespace std::string_literals;
  // These are near-misses of the known names: a case change, a trailing space, an empty name, an
  // embedded NUL byte, and the notification's name sent with an id. Each gets -32601 with the name
  // echoed exactly.
  for (const std::string& method :
       {"Initialize"s, "tools/list "s, ""s, "tools/Call"s, "notifications/initialized"s, "initialize\0"s, "m\"\\é"s}) {
    // Building the line through Json and dump() lets the NUL byte, the quote and the backslash be
    // escaped in valid JSON.
    Json request = {{"jsonrpc", "2.0"}, {"id", 9}, {"method", method}};
    Json response = Json::parse(answer(request.dump()));
    EXPECT_EQ(
        response.dump(),
        Json({{"error", {{"code", -32601}, {"message", "Method not found: " + method}}}, {"id", 9}, {"jsonrpc", "2.0"}})
            .dump());
    // An error response carries no result member.
    EXPECT_FALSE(response.contains("result"));
  }
}

TEST(McpMethods, ParametersOfInitializeAndListAreIgnored) {
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":[1,2]})"), kInitializeAnswer);
  std::string plain = answer(R"({"jsonrpc":"2.0","id":5,"method":"tools/list"})");
  // A cursor does not change the listing; the answer equals the one without params.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":5,"method":"tools/list","params":{"cursor":"x"}})"), plain);
}

TEST(McpMethods, ToolsListDescribesTheFiveTools) {
  std::string line = answer(R"(["2.0",7,"tools/list",null])");
  // The raw prefix checks serialisation order: each tool object starts with description, as sorted
  // keys put it first.
  ASSERT_TRUE(line.starts_with(R"({"jsonrpc":"2.0","id":7,"result":{"tools":[{"description":)")) << line;
  Json tools = Json::parse(line)["result"]["tools"];
  struct Expected {
    const char* name;
    const char* argument;
    const char* argument_description;
  } expected[] = {
      {"financial_get_stock_dossier", "symbol", "NSE/BSE stock symbol, e.g. DIXON, RELIANCE, TATAELXSI"},
      {"financial_audit_concall_credibility", "symbol", "Stock symbol to audit"},
      {"financial_detect_shell_loops", "symbol", "Flagship company symbol or CIN"},
      {"financial_sme_ipo_triage", "company_name", "Name of SME entity filing IPO"},
      {"financial_check_debt_cliff", "symbol", "Corporate symbol to check"},
  };
  ASSERT_EQ(tools.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const Expected& e = expected[i];
    // Each tool takes exactly one string argument, which is required.
    Json schema = {{"properties", {{e.argument, {{"description", e.argument_description}, {"type", "string"}}}}},
                   {"required", {e.argument}},
                   {"type", "object"}};
    EXPECT_EQ(tools[i]["name"], e.name);
    EXPECT_EQ(tools[i]["inputSchema"], schema) << e.name;
    // Three members per tool: name, description and inputSchema, nothing more.
    EXPECT_EQ(tools[i].size(), 3u);
  }
  EXPECT_EQ(tools[0]["description"],
            "Returns autonomous 6-vector fundamental, technical, and ratio synthesis for any "
            "NSE/BSE equity");
  EXPECT_EQ(tools[4]["description"],
            "Pinpoints 12-month debt maturity cliffs, interest coverage strain, and insolvency "
            "default horizons");
}

TEST(McpToolsCall, FixedResultsWithTheEchoedArgument) {
  // Without arguments the symbol falls back to "DIXON"; the other fields are fixed numbers and
  // verdicts.
  EXPECT_EQ(call_text(R"({"name":"financial_get_stock_dossier"})"),
            "{\n"
            "  \"composite_score\": 8.65,\n"
            "  \"debt_to_equity\": 0.18,\n"
            "  \"fundamental_health_score\": 8.7,\n"
            "  \"master_verdict\": \"InstitutionalBuyCandidate\",\n"
            "  \"pe_ratio\": 42.5,\n"
            "  \"roce_pct\": 28.4,\n"
            "  \"summary\": \"Pristine capital efficiency with strong S-curve electronics "
            "manufacturing policy tailwinds.\",\n"
            "  \"symbol\": \"DIXON\",\n"
            "  \"tam_growth_score\": 9.1,\n"
            "  \"technical_score\": 8.2\n"
            "}");
  EXPECT_EQ(call_text(R"({"name":"financial_audit_concall_credibility","arguments":{"symbol":"TCS"}})"),
            "{\n  \"credibility_score\": 92,\n  \"evasive_phrase_detected\": 0,\n"
            "  \"promises_met\": 7,\n  \"promises_missed\": 1,\n  \"stance\": \"HighConfidence\",\n"
            "  \"symbol\": \"TCS\"\n}");
  // An empty string is a string, so it is echoed as given rather than replaced by the default.
  EXPECT_EQ(call_text(R"({"name":"financial_detect_shell_loops","arguments":{"symbol":""}})"),
            "{\n  \"circular_loops_detected\": 0,\n  \"shell_risk_score\": 12,\n"
            "  \"symbol\": \"\",\n  \"total_related_party_exposure_cr\": 14.5,\n"
            "  \"verdict\": \"CleanGovernanceStructure\"\n}");
  // A symbol that is not a string falls back to "DIXON", as if it were absent.
  EXPECT_EQ(call_text(R"({"name":"financial_check_debt_cliff","arguments":{"symbol":42}})"),
            "{\n  \"debt_due_in_1_year_pct\": 18.2,\n  \"interest_coverage_ratio\": 8.4,\n"
            "  \"refinancing_risk\": \"InvestmentGradeRobust\",\n  \"symbol\": \"DIXON\"\n}");
}

TEST(McpToolsCall, ArgumentSelection) {
  auto sme = [](const std::string& arguments) {
    return Json::parse(
               call_text(R"({"name":"financial_sme_ipo_triage","arguments":)" + arguments + "}"))["company_name"]
        .get<std::string>();
  };
  EXPECT_EQ(sme(R"({"company_name":" Ace  Pumps\n Ltd "})"), " Ace  Pumps\n Ltd ");
  // Only a string company_name is taken. Another member, a null value, or arguments that are not
  // an object all give the default "DIXON".
  EXPECT_EQ(sme(R"({"symbol":"ACE"})"), "DIXON");
  EXPECT_EQ(sme(R"({"company_name":null})"), "DIXON");
  EXPECT_EQ(sme(R"(["company_name"])"), "DIXON");
  EXPECT_EQ(sme(R"("company_name")"), "DIXON");
  EXPECT_EQ(sme(R"({"company_name":"टाटा \"q\" \\ ✓"})"), "टाटा \"q\" \\ ✓");
  // Text is kept byte for byte, no case change.
  EXPECT_EQ(Json::parse(call_text(R"({"name":"financial_check_debt_cliff","arguments":{"symbol":"dixon"}})"))["symbol"],
            "dixon");
}

TEST(McpToolsCall, UnknownToolIsANormalResult) {
  // Tool names match case-sensitively; an unknown one is reported inside a normal result, not as a
  // JSON-RPC error.
  EXPECT_EQ(call_text(R"({"name":"Financial_get_stock_dossier"})"),
            "{\n  \"error\": \"Unknown tool: Financial_get_stock_dossier\"\n}");
  for (const char* params : {"null", "[]", "7", R"("financial_get_stock_dossier")", R"({})", R"({"name":5})",
                             R"({"arguments":{"symbol":"X"}})"}) {
    // When params is not an object, or its name is missing or not a string, the tool name counts
    // as empty.
    EXPECT_EQ(call_text(params), "{\n  \"error\": \"Unknown tool: \"\n}") << params;
  }
  // Without any params member at all.
  EXPECT_EQ(
      answer(R"({"jsonrpc":"2.0","id":4,"method":"tools/call"})"),
      R"({"jsonrpc":"2.0","id":4,"result":{"content":[{"text":"{\n  \"error\": \"Unknown tool: \"\n}","type":"text"}]}})");
}

TEST(McpToolsCall, ResponseLineCarriesThePrettyTextAsOneString) {
  // The pretty text's line feeds and quotes are escaped inside a single JSON string, and the
  // content item lists text before type.
  EXPECT_EQ(
      answer(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"financial_sme_ipo_triage"}})"),
      R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"text":"{\n  \"company_name\": \"DIXON\",\n  \"pump_dump_vulnerability_score\": 15,\n  \"risk_tier\": \"LowRiskInstitutionalGrade\"\n}","type":"text"}]}})");
}

TEST(McpHandleRequest, MovesTheIdAndFillsExactlyOneOutcome) {
  for (const char* method : {"initialize", "tools/list", "tools/call", "ping"}) {
    // The aggregate order is jsonrpc, id, method, params.
    JsonRpcRequest request{"2.0", Json{{"b", 1}, {"a", 2}}, method, std::nullopt};
    JsonRpcResponse response = handle_request(std::move(request));
    EXPECT_EQ(response.jsonrpc, "2.0");
    EXPECT_EQ(response.id, (Json{{"a", 2}, {"b", 1}}));
    // Exactly one of result and error is set, for the known methods and for the unknown ping
    // alike.
    EXPECT_NE(response.result.has_value(), response.error.has_value()) << method;
  }
  // A request without an id still produces a response object, whose id stays empty.
  JsonRpcResponse no_id = handle_request({"2.0", std::nullopt, "tools/list", std::nullopt});
  EXPECT_FALSE(no_id.id);
}

}  // namespace
}  // namespace talvorine
