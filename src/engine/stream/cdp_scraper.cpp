/*
 * Fetches a web page over HTTP, decodes its body to UTF-8 by the Content-Type charset, strips the
 * markup and cuts the text to kMaxScrapedChars. Separately, it turns text into a WebIntelligence
 * record. The local language model is attached once in the constructor. analyze_intelligence asks
 * the model for takeaways when it is present and always adds a keyword policy score and its label.
 */
#include "engine/stream/cdp_scraper.h"

#include <unicode/ucnv.h>

#include <array>
#include <chrono>

#include "engine/stream/html_strip.h"
#include "models/model_paths.h"
#include "platform/error.h"
#include "platform/text.h"

namespace talvorine {
namespace {

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
constexpr const char* kSystemPrompt = "You are a professional equity macro analyst. Be concise.";

struct KeywordGroup {
  std::array<std::string_view, 3> phrases;
  float points;
};
// Each group adds its points at most once, on the first of its phrases found. The empty string
// only fills the three-slot array and is skipped.
constexpr std::array<KeywordGroup, 3> kKeywordGroups{{
    {{"pli scheme", "tariff hike", "capacity expansion"}, 3.0f},
    {{"interest rate cut", "subsidy approved", ""}, 2.0f},
    {{"tax increase", "anti-dumping duty revoked", "investigation"}, -3.0f},
}};

std::shared_ptr<const QwenLlmAdapter> attach_llm(const LogSink& log) {
  const std::string folder = join_path(model_root(), "qwen2-vl-2b");
  const std::string llm = join_path(folder, "llmmodel.onnx");
  const std::string vision = join_path(folder, "visionmodel.onnx");
  const std::string encoder = join_path(folder, "vision_encoder.onnx");
  const std::string tokenizer = join_path(folder, "tokenizer.json");
  // All four files must exist before loading is tried. If any is missing, the scraper has no model
  // and nothing is logged.
  for (const std::string* p : {&llm, &vision, &encoder, &tokenizer}) {
    if (!path_exists(*p)) return nullptr;
  }
  try {
    auto adapter = std::make_shared<const QwenLlmAdapter>(llm, vision, tokenizer, log);
    log.info("Successfully attached Local Qwen LLM from " + llm);
    return adapter;
  } catch (const std::exception& e) {  // a failed allocation too: the run goes on without the model
    log.warning("Failed to initialize Local Qwen LLM: " + one_line_of(e));
    return nullptr;
  }
}

// The charset parameter of a Content-Type value, lower-cased ASCII, unquoted.
std::string charset_of(std::string_view content_type) {
  std::string lower(content_type);
  for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  // Example: 'text/html; Charset="ISO-8859-1"' is lower-cased, the text after "charset=" is taken,
  // and stripping the quotes yields "iso-8859-1".
  std::string value = lower.substr(at + 8);
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.back() == ' ' || value.back() == '"')) value.pop_back();
  while (!value.empty() && (value.front() == ' ' || value.front() == '"')) value.erase(0, 1);
  return value;
}

// The body as UTF-8: decoded with the named character set (UTF-8 when none
// is named or the name is unknown); undecodable bytes become U+FFFD.
std::string decode_body(const std::string& body, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return from_utf8_lossy(body);
  UErrorCode status = U_ZERO_ERROR;
  // The buffer allows four output bytes per input byte plus slack; n from ucnv_convert is the
  // length actually written.
  std::string out(body.size() * 4 + 4, '\0');
  const int32_t n = ucnv_convert("UTF-8", charset.c_str(), out.data(), static_cast<int32_t>(out.size()), body.data(),
                                 static_cast<int32_t>(body.size()), &status);
  if (U_FAILURE(status)) return from_utf8_lossy(body);  // an unknown name: read as UTF-8
  out.resize(static_cast<std::size_t>(n));
  return from_utf8_lossy(out);
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte, which is the number of code points.
  // For example, "héllo" is 6 bytes and 5 characters.
  for (char ch : text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

}  // namespace

CdpScraper::CdpScraper(const LogSink& log)
    : client_(HttpClientOptions{std::chrono::seconds(10), std::string(kUserAgent)}), llm_(attach_llm(log)) {}

std::string clean_page_text(std::string_view html) {
  return collapse_white_space(replace_html_markup(html), kMaxScrapedChars);
}

std::string CdpScraper::fetch_clean_text(const std::string& url) const {
  HttpResponse response;
  try {
    response = client_.get(url);
  } catch (const HttpError& e) {
    if (e.during_body()) throw Error("Failed to read response body", {e.message()});
    throw Error("Fast HTTP scrape failed", {e.message()});
  }
  // The URL goes into the error so the message names the page that failed.
  if (response.status < 200 || response.status > 299) {
    throw Error("Fast HTTP scrape failed", {"HTTP status " + std::to_string(response.status) + " for " + url});
  }
  return clean_page_text(decode_body(response.body, response.content_type));
}

float policy_keyword_score(std::string_view content) {
  // Invalid UTF-8 is repaired before lower-casing, so the phrase search always runs on valid
  // UTF-8.
  const std::string lower = to_lower(is_valid_utf8(content) ? std::string(content) : from_utf8_lossy(content));
  float score = 0.0f;
  for (const KeywordGroup& g : kKeywordGroups) {
    for (std::string_view phrase : g.phrases) {
      if (!phrase.empty() && lower.find(phrase) != std::string::npos) {
        score += g.points;
        break;
      }
    }
  }
  return score;
}

std::string_view policy_climate_label(float score) {
  // Example: "pli scheme" plus "investigation" scores 3 - 3 = 0, which is neutral. Adding "subsidy
  // approved" makes 2, which reads as strong tailwinds.
  if (score > 1.5f) return "Strong Macro Tailwinds";
  if (score < -1.5f) return "Severe Regulatory Headwinds";
  return "Neutral Policy Landscape";
}

WebIntelligence CdpScraper::analyze_intelligence(std::string source_url, std::string title, std::string content) const {
  WebIntelligence intel;
  // The whole content goes into the prompt. Its length is bounded only when it came from
  // fetch_clean_text.
  if (llm_) {
    const std::string prompt = "Analyze the following financial/policy text:\nTitle: " + title +
                               "\nContent: " + content +
                               "\nList 2 key takeaways and state whether it is Bullish, Bearish, or Neutral.";
    try {
      ChatStream stream = llm_->stream_chat({ChatMessage{"user", prompt}}, kSystemPrompt, CancelFlag());
      std::string answer;
      while (auto piece = stream.next()) answer += *piece;
      // Pieces are appended until next() returns empty. An empty answer still adds one empty
      // insight, and that suppresses the fallback line below.
      intel.insights.emplace_back(trim(answer));
    } catch (const Error&) {
      // A chat that cannot start leaves only the fallback line.
    }
  }
  intel.policy_score = policy_keyword_score(content);
  intel.policy_climate = std::string(policy_climate_label(intel.policy_score));
  if (intel.insights.empty()) {
    intel.insights.push_back("Scraped " + std::to_string(char_count(content)) + " chars of real-time intelligence.");
  }
  // The strings are moved only now because the prompt and the keyword score read title and content
  // above.
  intel.source_url = std::move(source_url);
  intel.title = std::move(title);
  intel.content = std::move(content);
  return intel;
}

}  // namespace talvorine
