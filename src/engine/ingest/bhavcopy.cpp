#include "engine/ingest/bhavcopy.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/huge_pages.h"
#include "platform/text.h"

namespace talvorine {

const std::string_view kSampleBhavcopyCsv =
    "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN\n"
    "DIXON,EQ,14750.0,15100.0,14700.0,14980.0,14970.0,14700.0,380000,5692400000,31-DEC-2024,65000,INE935N01020\n"
    "KAYNES,EQ,5150.0,5320.0,5120.0,5280.0,5275.0,5100.0,185000,976800000,31-DEC-2024,32000,INE918Z01012\n"
    "BEL,EQ,292.0,299.0,291.0,297.5,297.0,290.0,8500000,2528750000,31-DEC-2024,98000,INE263A01024\n"
    "HAL,EQ,4400.0,4520.0,4380.0,4490.0,4485.0,4390.0,920000,4130800000,31-DEC-2024,72000,INE066F01012\n";

namespace {

constexpr std::size_t kRequiredFields = 12;

// The shortest line that can qualify: eleven commas, "EQ" and a one-digit
// close.
constexpr std::size_t kShortestRow = 14;

bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Unicode white-space trim with a fast path for the usual field that starts
// and ends with a printable ASCII character.
std::string_view trim_field(std::string_view s) {
  if (!s.empty()) {
    const auto first = static_cast<unsigned char>(s.front());
    const auto last = static_cast<unsigned char>(s.back());
    if (first < 0x80 && last < 0x80 && !is_ascii_space(first) && !is_ascii_space(last)) return s;
  }
  return trim(s);
}

// Calls `on_row` with every line of `csv` that may hold a row: trimmed, and
// neither shorter than the shortest row, a header nor a comment. Any carriage
// return before a line feed goes with the trim.
template <typename OnRow>
void for_each_candidate_row(std::string_view csv, OnRow&& on_row) {
  std::size_t pos = 0;
  while (pos < csv.size()) {
    const void* nl = std::memchr(csv.data() + pos, '\n', csv.size() - pos);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - csv.data()) : csv.size();
    const std::string_view line = trim_field(csv.substr(pos, end - pos));
    pos = end + 1;
    if (line.size() < kShortestRow || line.starts_with("SYMBOL") || line.starts_with('#')) continue;
    on_row(line);
  }
}

// A decimal floating-point number in the usual text form: optional sign,
// digits with an optional point and fraction, optional exponent; "inf",
// "infinity" and "nan" in any letter case.
std::optional<double> parse_f64(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return std::nullopt;
  }
  if (s.empty() || s.find('(') != std::string_view::npos) return std::nullopt;  // no "nan(...)" payloads
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ptr != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: the correctly rounded infinity or zero.
    return std::strtod(std::string(s).c_str(), nullptr);
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// An unsigned decimal integer: one optional "+", then digits only, within 64 bits.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

// Appends the record of `line` to `records` when the line qualifies. The
// record is filled where it lies in the vector, so its text is written once.
void parse_row(std::string_view line, std::vector<BhavcopyRecord>& records) {
  std::array<std::string_view, kRequiredFields> fields;
  std::size_t count = 0;
  std::string_view rest = line;
  while (count < kRequiredFields) {
    const std::size_t comma = rest.find(',');
    fields[count++] = trim_field(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count < kRequiredFields) return;
  const std::string_view series = fields[1];
  if (series != "EQ" && series != "BE") return;
  // A close that is missing or not a real price would overwrite a known
  // stock's price, so such a row is refused as a whole.
  const std::optional<double> close = parse_f64(fields[5]);
  if (!close || !std::isfinite(*close) || *close < 0.0) return;

  BhavcopyRecord& record = records.emplace_back();
  record.symbol = fields[0];
  record.series = series;
  record.timestamp = fields[10];
  record.open = parse_f64(fields[2]).value_or(0.0);
  record.high = parse_f64(fields[3]).value_or(0.0);
  record.low = parse_f64(fields[4]).value_or(0.0);
  record.close = *close;
  record.volume = parse_f64(fields[8]).value_or(0.0);
  record.total_trades = parse_u64(fields[11]).value_or(0);
}

}  // namespace

std::vector<BhavcopyRecord> parse_bhavcopy_csv(std::string_view csv) {
  // Room for exactly the lines that may hold a row, so the records are filled
  // in place and never moved; counting them costs little next to parsing them.
  std::size_t candidates = 0;
  for_each_candidate_row(csv, [&](std::string_view) { ++candidates; });
  std::vector<BhavcopyRecord> records;
  records.reserve(candidates);
  // Millions of rows need hundreds of megabytes of fresh memory.
  advise_huge_pages(records.data(), records.capacity() * sizeof(BhavcopyRecord));
  // Room left by refused rows is never touched: it costs address space but no
  // memory, where trimming it would copy every record.
  for_each_candidate_row(csv, [&](std::string_view line) { parse_row(line, records); });
  return records;
}

std::size_t apply_bhavcopy(StockDatabase& stocks, const std::vector<BhavcopyRecord>& records) {
  std::size_t applied = 0;
  for (const BhavcopyRecord& row : records) {
    if (std::optional<StockRecord> known = stocks.get(row.symbol)) {
      known->price = row.close;
      stocks.insert(std::move(*known));
    } else {
      StockRecord fresh;
      fresh.symbol = row.symbol;
      fresh.exchange = "NSE";
      fresh.company_name = row.symbol + " Ltd";
      fresh.sector = "Unclassified";
      fresh.price = row.close;
      // fmax takes the floor when the product is not a number.
      fresh.market_cap_cr = std::fmax((row.volume * row.close) * 0.1, 50.0);
      fresh.pe_ratio = 20.0;
      fresh.pe_mean = 22.0;
      fresh.pe_std_dev = 3.0;
      stocks.insert(std::move(fresh));
    }
    ++applied;
  }
  return applied;
}

}  // namespace talvorine
