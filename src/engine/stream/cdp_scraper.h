// The web page scraper: fetches a public page about finance or policy,
// cleans it to a short plain text and turns it into a small piece of
// intelligence (model takeaways when the language model is attached, and a
// policy keyword score).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "models/qwen_llm_adapter.h"
#include "platform/http_client.h"
#include "platform/log_sink.h"

namespace talvorine {

inline constexpr std::size_t kMaxScrapedChars = 2000;

struct WebIntelligence {
  std::string source_url;
  std::string title;
  std::string content;  // the cleaned page text, at most kMaxScrapedChars characters
  std::vector<std::string> insights;
  std::string policy_climate;
  float policy_score = 0.0f;
};

class CdpScraper {
 public:
  // Builds the HTTP client and attaches the local language model when all
  // four of its files exist under model_root()/qwen2-vl-2b. The model's
  // progress and the attach line go to `log` as information, a failed load
  // as one warning.
  explicit CdpScraper(const LogSink& log = {});

  // GET `url` (http or https only, redirects included; at most 8 MiB; a
  // status outside 2xx is a failure) and return its text without markup,
  // white space collapsed, cut to kMaxScrapedChars characters. Throws
  // talvorine::Error "Fast HTTP scrape failed" or "Failed to read response
  // body" with the cause.
  std::string fetch_clean_text(const std::string& url) const;

  // Never fails: without a model (or when the chat fails) the insight is a
  // fallback line.
  WebIntelligence analyze_intelligence(std::string source_url, std::string title, std::string content) const;

  const std::shared_ptr<const QwenLlmAdapter>& llm() const { return llm_; }

 private:
  HttpClient client_;
  std::shared_ptr<const QwenLlmAdapter> llm_;
};

// The cleaning steps of fetch_clean_text on a decoded body.
std::string clean_page_text(std::string_view html);

// Keyword score of (lower-cased) page text and its climate label.
float policy_keyword_score(std::string_view content);
std::string_view policy_climate_label(float score);

}  // namespace talvorine
