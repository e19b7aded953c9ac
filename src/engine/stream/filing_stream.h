// In-memory triage of exchange filings: the headline picks a category, order
// wins and capex announcements get their rupee-crore amount from the
// attachment text (or the headline), and every non-routine result is
// broadcast to the worker's subscribers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/broadcast.h"
#include "platform/http_client.h"
#include "platform/regex.h"

namespace talvorine {

inline constexpr std::size_t kFilingChannelCapacity = 128;
inline constexpr std::size_t kFilingSummaryChars = 500;

// One disclosure as the exchange publishes it.
struct ExchangeFiling {
  std::string filing_id;
  std::string exchange;
  std::string symbol;
  std::string company;
  std::string headline;                       // the only text that is classified
  std::optional<std::string> attachment_url;  // carried, never opened
  std::int64_t timestamp_ms = 0;
  std::uint16_t reserved = 0;  // set to zero by its producers, read by nobody
};

enum class FilingCategory : std::uint8_t {
  OrderWin,
  CapexExpansion,
  FinancialResults,
  LeadershipChange,
  MergerAcquisition,
  CreditRating,
  RegulatoryAction,
  RoutineNotice,
};
std::string_view variant_name(FilingCategory category);

struct TriagedFiling {
  std::optional<double> order_value_cr;  // OrderWin only, when an amount was found
  std::optional<double> capex_value_cr;  // CapexExpansion only, when an amount was found
  std::string filing_id;
  std::string symbol;
  std::string company;
  std::string headline;
  std::string summary;
  std::uint64_t latency_ms = 0;
  std::int64_t timestamp_ms = 0;
  FilingCategory category = FilingCategory::RoutineNotice;

  bool operator==(const TriagedFiling&) const = default;
};

// Sorts a headline into its category with the fixed, ordered pattern set.
class FilingClassifier {
 public:
  // Compiles the eight patterns; one that does not compile panics.
  FilingClassifier();
  // The first category, in the order OrderWin, CapexExpansion,
  // LeadershipChange, MergerAcquisition, RegulatoryAction, FinancialResults,
  // CreditRating, whose pattern matches anywhere in the headline; otherwise
  // RoutineNotice.
  FilingCategory classify(std::string_view headline) const;

 private:
  std::vector<Regex> patterns_;  // in category value order
};

// The first rupee-crore amount in `text`: a number (commas removed, so Indian
// and Western digit grouping read the same) optionally after "Rs", "Rs.",
// "INR" or "₹", followed after optional white space by a word beginning with
// "cr" (any letter case). Only the leftmost such amount is considered: when
// its digits do not parse as a number, the result is empty.
std::optional<double> extract_crore_amount(std::string_view text);

class FilingStreamWorker {
 public:
  FilingStreamWorker();

  // A receiver of the results triaged from now on.
  BroadcastReceiver<TriagedFiling> subscribe() const { return events_.subscribe(); }

  // Triages one filing; `pdf_bytes` is the attachment when the caller has it
  // (read during the call, never kept). Returns nothing for a routine notice
  // without attachment bytes; broadcasts every non-routine result. Never
  // fails: an unreadable attachment falls back to the headline.
  std::optional<TriagedFiling> ingest_filing(ExchangeFiling filing,
                                             std::optional<std::string_view> pdf_bytes = std::nullopt) const;

  std::uint64_t ingested_count() const { return ingested_count_->load(); }
  std::uint64_t broadcast_count() const { return broadcast_count_->load(); }

 private:
  // The worker carries a client and a flag for fetching attachments itself;
  // no operation uses them yet (callers hand the bytes in). libcurl loads
  // only on a request, so holding the client costs nothing.
  HttpClient client_;
  BroadcastSender<TriagedFiling> events_;
  std::shared_ptr<const FilingClassifier> classifier_;
  std::shared_ptr<std::atomic<bool>> shared_flag_;
  std::shared_ptr<std::atomic<std::uint64_t>> ingested_count_;
  std::shared_ptr<std::atomic<std::uint64_t>> broadcast_count_;
};

}  // namespace talvorine
