#include "engine/stream/filing_stream.h"

#include <array>
#include <chrono>

#include "engine/evidence/grouped_number.h"
#include "engine/stream/pdf_parser.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace talvorine {

std::string_view variant_name(FilingCategory category) {
  switch (category) {
    case FilingCategory::OrderWin:
      return "OrderWin";
    case FilingCategory::CapexExpansion:
      return "CapexExpansion";
    case FilingCategory::FinancialResults:
      return "FinancialResults";
    case FilingCategory::LeadershipChange:
      return "LeadershipChange";
    case FilingCategory::MergerAcquisition:
      return "MergerAcquisition";
    case FilingCategory::CreditRating:
      return "CreditRating";
    case FilingCategory::RegulatoryAction:
      return "RegulatoryAction";
    case FilingCategory::RoutineNotice:
      return "RoutineNotice";
  }
  return "RoutineNotice";
}

namespace {

// One pattern per category, in category value order.
constexpr std::array<const char*, 8> kCategoryPatterns = {
    R"((?i)(?:bags?|bagged|awarded|receives?|received|secures?|secured|wins?|won)(?:[\s\w,]{0,60}?)(?:order|contract|tender|mandate|project|agreement)|order\s+win|purchase\s+order)",
    R"((?i)capacity\s+expansion|greenfield|brownfield|commercial\s+production|new\s+manufacturing\s+facility|capex|capital\s+expenditure)",
    R"((?i)financial\s+results|outcome\s+of\s+board\s+meeting|investor\s+presentation|earnings\s+call|press\s+release)",
    R"((?i)(?:appointment|resignation|cessation|re-appointment)\s+of\s+(?:managing\s+director|chief\s+executive|chief\s+financial|director|kmp|cfo|ceo|auditor))",
    R"((?i)acquisition|amalgamation|merger|demerger|joint\s+venture|slump\s+sale|strategic\s+investment)",
    R"((?i)credit\s+rating|rating\s+reaffirmed|rating\s+upgraded|rating\s+downgraded|crisil|icra|care\s+ratings)",
    R"((?i)tax\s+demand|gst\s+notice|penalty|sebi\s+order|show\s+cause|litigation|search\s+and\s+seizure)",
    R"((?i)loss\s+of\s+share|duplicate\s+share|postal\s+ballot|annual\s+general\s+meeting|voting\s+results|compliance\s+certificate|newspaper\s+publication)",
};

// Leadership, merger and regulatory terms win over results and rating terms.
constexpr std::array<FilingCategory, 7> kClassificationOrder = {
    FilingCategory::OrderWin,          FilingCategory::CapexExpansion,   FilingCategory::LeadershipChange,
    FilingCategory::MergerAcquisition, FilingCategory::RegulatoryAction, FilingCategory::FinancialResults,
    FilingCategory::CreditRating,
};

// The first `max_chars` characters of valid UTF-8 text (all of it when shorter).
std::string first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == max_chars) return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

}  // namespace

FilingClassifier::FilingClassifier() {
  patterns_.reserve(kCategoryPatterns.size());
  for (const char* pattern : kCategoryPatterns) patterns_.push_back(Regex::builtin(pattern));
}

FilingCategory FilingClassifier::classify(std::string_view headline) const {
  for (FilingCategory category : kClassificationOrder) {
    if (patterns_[static_cast<std::size_t>(category)].is_match(headline)) return category;
  }
  // The routine-notice pattern would give the same answer either way.
  return FilingCategory::RoutineNotice;
}

// The amount pattern is
//   (?i)(?:rs\.?|inr|₹)?\s*(\d+(?:,\d+)*(?:\.\d+)?)\s*(?:cr|crore|crores)
// matched leftmost-first. A backtracking engine takes quadratic time on long
// digit runs, and this runs on attachment text, so it is scanned here in one
// pass with the same result:
// - the optional prefix and the white space before the number contain no
//   digit, so the leftmost match is the leftmost digit run whose number
//   extent is followed by "cr";
// - every repetition in the number must end at a non-digit and the unit must
//   start at white space or "c", so only the greedy extent can succeed: the
//   run, then each ",digits" that follows, then at most one ".digits";
// - a start inside a run reaches the same end as the run's first digit, so
//   only first digits of runs need trying.
std::optional<double> extract_crore_amount(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;  // the pattern matches nothing there
  enum Kind : std::uint8_t { Digit, Comma, Dot, Space, C, R, Other };
  std::vector<Kind> kind;
  std::vector<std::size_t> offset;  // byte offset of each character, plus the end
  kind.reserve(text.size());
  offset.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char d = decode_utf8_at(text, i);
    Kind k = Other;
    if (unicode::is_decimal_digit(d.cp))
      k = Digit;
    else if (d.cp == ',')
      k = Comma;
    else if (d.cp == '.')
      k = Dot;
    else if (unicode::is_white_space(d.cp))
      k = Space;
    else if (d.cp == 'c' || d.cp == 'C')
      k = C;
    else if (d.cp == 'r' || d.cp == 'R')
      k = R;
    kind.push_back(k);
    offset.push_back(i);
    i += d.len;
  }
  offset.push_back(text.size());
  const std::size_t n = kind.size();
  const auto is = [&](std::size_t i, Kind k) { return i < n && kind[i] == k; };

  // Filled right to left: where the digit run at i ends, where the
  // comma-joined chain of runs that starts at i ends, and the first
  // character at or after i that is not white space.
  std::vector<std::size_t> run_end(n + 1, n), chain_end(n + 1, n), past_space(n + 1, n);
  for (std::size_t i = n; i-- > 0;) {
    past_space[i] = kind[i] == Space ? past_space[i + 1] : i;
    if (kind[i] != Digit) continue;
    run_end[i] = is(i + 1, Digit) ? run_end[i + 1] : i + 1;
    const std::size_t t = run_end[i];
    chain_end[i] = is(t, Comma) && is(t + 1, Digit) ? chain_end[t + 1] : t;
  }
  for (std::size_t s = 0; s < n; ++s) {
    if (kind[s] != Digit || (s > 0 && kind[s - 1] == Digit)) continue;
    std::size_t e = chain_end[s];
    if (is(e, Dot) && is(e + 1, Digit)) e = run_end[e + 1];
    const std::size_t u = past_space[e];
    if (is(u, C) && is(u + 1, R)) return parse_grouped_number(text.substr(offset[s], offset[e] - offset[s]));
  }
  return std::nullopt;
}

// In this order: client, channel (its first receiver dropped, so a new worker
// has no subscriber), classifier, flag and counters.
FilingStreamWorker::FilingStreamWorker()
    : client_(HttpClientOptions{std::chrono::seconds(10),
                                "Mozilla/5.0 (Windows NT 10.0; Win64; x64) PellanoraFinancialSuperEngine/1.0"}),
      events_(broadcast_channel<TriagedFiling>(kFilingChannelCapacity).first),
      classifier_(std::make_shared<const FilingClassifier>()),
      shared_flag_(std::make_shared<std::atomic<bool>>(false)),
      ingested_count_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      broadcast_count_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::optional<TriagedFiling> FilingStreamWorker::ingest_filing(ExchangeFiling filing,
                                                               std::optional<std::string_view> pdf_bytes) const {
  const auto started = std::chrono::steady_clock::now();
  ingested_count_->fetch_add(1);
  const FilingCategory category = classifier_->classify(filing.headline);
  if (category == FilingCategory::RoutineNotice && !pdf_bytes) return std::nullopt;

  TriagedFiling result;
  std::string attachment_text;
  std::string_view working = filing.headline;
  if (pdf_bytes) {
    try {
      attachment_text = extract_pdf_text(*pdf_bytes);
      working = attachment_text;
    } catch (const Error&) {
      // An unreadable attachment leaves the headline as the working text.
    }
    result.summary = first_chars(working, kFilingSummaryChars);
  } else {
    result.summary = filing.headline;
  }
  if (category == FilingCategory::OrderWin) result.order_value_cr = extract_crore_amount(working);
  if (category == FilingCategory::CapexExpansion) result.capex_value_cr = extract_crore_amount(working);

  const auto elapsed = std::chrono::steady_clock::now() - started;
  result.latency_ms =
      elapsed.count() > 0
          ? static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())
          : 0;
  result.filing_id = std::move(filing.filing_id);
  result.symbol = std::move(filing.symbol);
  result.company = std::move(filing.company);
  result.headline = std::move(filing.headline);
  result.timestamp_ms = filing.timestamp_ms;
  result.category = category;
  if (category != FilingCategory::RoutineNotice) {
    broadcast_count_->fetch_add(1);
    events_.send(result);
  }
  return result;
}

}  // namespace talvorine
