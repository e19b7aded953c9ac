// The web page scraper: markup cleaning, keyword scores, and fetches from a
// real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "engine/stream/cdp_scraper.h"
#include "engine/stream/html_strip.h"
#include "platform/error.h"
#include "platform/regex.h"
#include "support/growth.h"
#include "support/http_test_server.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::HttpTestServer;
using testing::url_encode;

// Built once for all tests. With no model folder under the working directory, analyze_intelligence
// falls back to its keyword rules.
const CdpScraper& scraper() {
  static const CdpScraper s;  // no model folder under the test's working directory
  return s;
}

// A reference stripper: it replaces each match of the built-in markup pattern with one space and
// keeps the text between matches, so the hand-written scanner can be checked against the pattern.
std::string regex_strip(std::string_view text) {
  static const Regex re = Regex::builtin(kHtmlStripPattern);
  std::string out;
  std::size_t last = 0;
  for (const Captures& m : re.find_all(text)) {
    out.append(text.substr(last, m.start() - last));
    out += ' ';
    last = m.end();
  }
  out.append(text.substr(last));
  return out;
}

// A script or style block is removed with its contents only when it is closed in lowercase.
// "<SCRIPT>" is dropped like an ordinary tag and keeps its text, and an unclosed "<script>" loses
// only the tag. Any span from "<" to ">" counts as a tag, even "< b and c >", but "<>" does not.
// Entities are not decoded. Unicode spaces collapse to one space and are trimmed from the ends.
TEST(HtmlStrip, CleaningCases) {
  const struct {
    std::string html, text;
  } cases[] = {
      {"<html><head><style>p{color:red}</style><script>var a=1;</script></head><body><p>PLI scheme approved</p>  "
       "for  EMS</body></html>",
       "PLI scheme approved for EMS"},
      {"<SCRIPT>x()</SCRIPT><p>Tax &amp; duty</p>", "x() Tax &amp; duty"},
      {"<script>never closed <b>bold</b>", "never closed bold"},
      {"a < b and c > d", "a d"},
      {"<>x<", "<>x<"},
      {"\u00A0 lead\u3000and\u2003trail \n", "lead and trail"},
      {"<style>unclosed <i>x</i></style", "unclosed x </style"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_page_text(c.html), c.text) << c.html;
}

TEST(HtmlStrip, ScannerAgreesWithThePattern) {
  const std::vector<std::string> atoms = {"<script", "</script>", "<style", "</style>", "<",      ">",      "a",
                                          "b",       " ",         "\n",     "\t",       "\u00A0", "\u2028", "₹",
                                          "x>",      "<p>",       "</",     "script",   "s"};
  // The seed is fixed so that a failing string can be reproduced. Each round joins up to 23 atoms
  // chosen to split tags, closers and multi-byte characters at awkward points.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) text += atoms[rng() % atoms.size()];
    ASSERT_EQ(replace_html_markup(text), regex_strip(text)) << text;
  }
}

TEST(HtmlStrip, UnclosedScriptTagsStayLinear) {
  const auto script_tags = [](std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "<script";
    return text;
  };
  // Four times the tags cost about four times as much; a backtracking scan, sixteen.
  const double ratio = testing::growth_ratio(
      script_tags, [](const std::string& text) { EXPECT_EQ(clean_page_text(text).size(), kMaxScrapedChars); },
      1u << 17);
  // Growth near 4 is linear and near 16 is quadratic, so 8 separates the two. Each output is also
  // cut to kMaxScrapedChars.
  EXPECT_LT(ratio, 8.0);
}

TEST(HtmlStrip, CutsAtTwoThousandCharacters) {
  std::string page;
  // "₹" is three bytes in UTF-8, so 2000 characters take 6000 bytes. The cut counts characters,
  // which drops the trailing " pli scheme", so the score is 0.
  for (int i = 0; i < 2500; ++i) page += "₹";
  page += " pli scheme";
  const std::string text = clean_page_text(page);
  EXPECT_EQ(text, std::string(page.substr(0, 2000 * 3)));
  const WebIntelligence intel = scraper().analyze_intelligence("u", "t", text);
  EXPECT_EQ(intel.policy_score, 0.0f);
  EXPECT_EQ(intel.insights, std::vector<std::string>{"Scraped 2000 chars of real-time intelligence."});
}

// Keywords match in any case ("INVESTIGATION", "PLI" against "pli"). In these cases scores of 2
// and more read as tailwinds, -1 and 0 as neutral, and -3 as headwinds. Content, title and URL
// pass through unchanged.
TEST(WebIntelligence, KeywordScores) {
  const struct {
    std::string content;
    float score;
    std::string climate;
  } cases[] = {
      {"PLI scheme approved for EMS", 3.0f, "Strong Macro Tailwinds"},
      {"tariff hike and an INVESTIGATION", 0.0f, "Neutral Policy Landscape"},
      {"interest rate cut; investigation", -1.0f, "Neutral Policy Landscape"},
      {"subsidy approved", 2.0f, "Strong Macro Tailwinds"},
      {"tax increase", -3.0f, "Severe Regulatory Headwinds"},
      {"pli scheme, tariff hike, capacity expansion, subsidy approved", 5.0f, "Strong Macro Tailwinds"},
      {"", 0.0f, "Neutral Policy Landscape"},
  };
  for (const auto& c : cases) {
    const WebIntelligence intel =
        scraper().analyze_intelligence("https://x", "Public Financial Intelligence", c.content);
    EXPECT_EQ(intel.policy_score, c.score) << c.content;
    EXPECT_EQ(intel.policy_climate, c.climate) << c.content;
    EXPECT_EQ(intel.content, c.content);
    EXPECT_EQ(intel.title, "Public Financial Intelligence");
    EXPECT_EQ(intel.source_url, "https://x");
  }
  // The insight counts the characters of the content: 27 here.
  EXPECT_EQ(scraper().analyze_intelligence("u", "t", "PLI scheme approved for EMS").insights,
            std::vector<std::string>{"Scraped 27 chars of real-time intelligence."});
}

// page() builds a test-server URL whose query sets the status, content type and body. fetch_error
// returns the Error thrown by fetch_clean_text.
struct ScraperFetch : ::testing::Test {
  HttpTestServer server;
  std::string page(const std::string& body, int status = 200, const std::string& type = "text/html") {
    return server.url("/page?status=" + std::to_string(status) + "&type=" + url_encode(type) +
                      "&body=" + url_encode(body));
  }
  Error fetch_error(const std::string& url) {
    try {
      scraper().fetch_clean_text(url);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "expected " << url << " to fail";
    // A blank Error gives the function a value to return once the failure has been recorded.
    return Error("");
  }
};

TEST_F(ScraperFetch, CleansAFetchedPage) {
  // The fetched body is cleaned like clean_page_text. A Latin-1 page is decoded to UTF-8, and a
  // byte that is not valid UTF-8 becomes U+FFFD.
  EXPECT_EQ(scraper().fetch_clean_text(page("<p>PLI  scheme</p>\n<b>₹ 22,000</b>")), "PLI scheme ₹ 22,000");
  EXPECT_EQ(scraper().fetch_clean_text(page("")), "");
  EXPECT_EQ(scraper().fetch_clean_text(server.url("/latin1")), "café PLI scheme");
  EXPECT_EQ(scraper().fetch_clean_text(page("bad \xFF byte", 200, "text/plain")), "bad \uFFFD byte");
  // Redirects between http URLs are followed.
  EXPECT_EQ(scraper().fetch_clean_text(server.url("/redirect?to=" + url_encode(page("<i>moved</i>")))), "moved");
}

TEST_F(ScraperFetch, ErrorStatusesAreFetchFailures) {
  // 301 is included: as served by the /page route, it is a failure like 404 and 500. Each error
  // has one outer message and one cause that starts with the status.
  for (int status : {404, 500, 301}) {
    const Error e = fetch_error(page("<h1>Oops</h1>", status));
    EXPECT_EQ(e.message(), "Fast HTTP scrape failed");
    ASSERT_EQ(e.causes().size(), 1u);
    EXPECT_TRUE(e.causes()[0].starts_with("HTTP status " + std::to_string(status))) << e.causes()[0];
  }
}

TEST_F(ScraperFetch, OnlyHttpAndHttpsAreFetched) {
  // A file URL, an ftp URL, a redirect to a file URL, a string that is not a URL and a connection
  // to port 1 all fail the same way, with a single cause.
  for (const std::string& url : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
                                 server.url("/redirect?to=" + url_encode("file:///etc/passwd")),
                                 std::string("not a url"), std::string("http://127.0.0.1:1/")}) {
    const Error e = fetch_error(url);
    EXPECT_EQ(e.message(), "Fast HTTP scrape failed") << url;
    EXPECT_EQ(e.causes().size(), 1u) << url;
  }
}

TEST_F(ScraperFetch, BodiesOverEightMegabytesAreRefused) {
  // 8 << 20 is 8,388,608 bytes, the number in the message.
  const std::size_t cap = 8u << 20;
  // A declared length over the cap is refused before the body is read.
  const Error e = fetch_error(server.url("/big?bytes=" + std::to_string(cap + 1)));
  EXPECT_EQ(e.message(), "Fast HTTP scrape failed");
  EXPECT_EQ(e.causes(), std::vector<std::string>{"response body exceeds 8388608 bytes"});
  // Whole bodies are read by a client with the scraper's cap but without its
  // ten-second limit, which 8 MiB can exceed in an instrumented build on a
  // busy machine.
  const HttpClient client;
  // A body of exactly the cap is accepted, so the limit includes its bound.
  EXPECT_EQ(client.get(server.url("/big?bytes=" + std::to_string(cap))).body.size(), cap);
  try {
    // A chunked body has no declared length, so the cap has to be applied while the body is read.
    client.get(server.url("/big?bytes=" + std::to_string(cap + 1) + "&chunked=1"));
    ADD_FAILURE() << "a chunked body over the cap was accepted";
  } catch (const HttpError& chunked) {
    EXPECT_EQ(chunked.message(), "response body exceeds 8388608 bytes");
  }
}

TEST_F(ScraperFetch, TimeoutEndsTheRequest) {
  HttpClientOptions options;
  options.timeout = std::chrono::milliseconds(300);
  const HttpClient client(options);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.get(server.url("/slow")), HttpError);
  const auto took = std::chrono::steady_clock::now() - start;
  // The elapsed time must be at least the timeout and well under three seconds. This shows the
  // client gave up rather than waiting for the slow answer.
  EXPECT_GE(took, *options.timeout);
  EXPECT_LT(took, std::chrono::seconds(3)) << "the request waited for the answer";
}

TEST(HttpProxy, EnvironmentVariables) {
  TALVORINE_SKIP_ON_WINDOWS("Windows' environment names ignore case: HTTP_PROXY and http_proxy are one variable");
  const char* names[] = {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",   "ALL_PROXY",
                         "all_proxy",  "NO_PROXY",   "no_proxy",    "REQUEST_METHOD"};
  // Each variable is cleared before and after the test, so it neither depends on the caller's
  // environment nor leaks into later tests.
  for (const char* n : names) testing::unset_env(n);
  EXPECT_EQ(proxy_for("http"), "");
  testing::set_env("ALL_PROXY", "http://all:1");
  EXPECT_EQ(proxy_for("https"), "http://all:1");
  testing::set_env("HTTP_PROXY", "http://upper:1");
  testing::set_env("http_proxy", "http://lower:1");
  // The uppercase name wins over the lowercase one.
  EXPECT_EQ(proxy_for("http"), "http://upper:1");
  testing::set_env("REQUEST_METHOD", "GET");
  // Once REQUEST_METHOD is set, as under CGI, the uppercase HTTP_PROXY is ignored and the
  // lowercase one is used.
  EXPECT_EQ(proxy_for("http"), "http://lower:1");
  testing::unset_env("http_proxy");
  // With the lowercase one gone the lookup falls to ALL_PROXY, still ignoring the uppercase
  // variable.
  EXPECT_EQ(proxy_for("http"), "http://all:1");
  testing::set_env("https_proxy", "http://secure:1");
  EXPECT_EQ(proxy_for("https"), "http://secure:1");
  testing::set_env("no_proxy", "localhost");
  EXPECT_EQ(no_proxy_list(), "localhost");
  for (const char* n : names) testing::unset_env(n);
}

}  // namespace
}  // namespace talvorine
