// Bhavcopy CSV rows: what is accepted, how fields read, and how records fold
// into the stock database.
#include "engine/ingest/bhavcopy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/report/analysis_engine.h"

namespace talvorine {
namespace {

// The sample's first row written out as a record. The record puts the TIMESTAMP field right after
// the series and holds TOTTRDQTY before TOTALTRADES, dropping the other CSV columns.
const BhavcopyRecord kDixon{"DIXON", "EQ", "31-DEC-2024", 14750.0, 15100.0, 14700.0, 14980.0, 380000.0, 65000};

std::string repeat(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The search resumes past the inserted text, so replacing "\n" with "\r\n" never finds its own
// "\n" again and cannot loop forever.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

TEST(ParseBhavcopyCsv, SampleGivesFourRecords) {
  const std::vector<BhavcopyRecord> records = parse_bhavcopy_csv(kSampleBhavcopyCsv);
  ASSERT_EQ(records.size(), 4U);
  EXPECT_EQ(records[0], kDixon);
  EXPECT_EQ(records[1].symbol, "KAYNES");
  EXPECT_EQ(records[2].symbol, "BEL");
  EXPECT_EQ(records[2].close, 297.5);
  EXPECT_EQ(records[3].symbol, "HAL");
  EXPECT_EQ(records[3].total_trades, 72000U);

  const std::string sample(kSampleBhavcopyCsv);
  EXPECT_EQ(kSampleBhavcopyCsv.size(), 493U);
  // The same text with CRLF line ends, or without its last line feed, must parse to identical
  // records.
  EXPECT_EQ(parse_bhavcopy_csv(replace_all(sample, "\n", "\r\n")), records) << "CRLF line ends";
  EXPECT_EQ(parse_bhavcopy_csv(sample.substr(0, sample.size() - 1)), records) << "no final line feed";
}

TEST(ParseBhavcopyCsv, ExchangeFileWithTrailingCommasAndDigitSymbols) {
  // The exchange's own files end every line with a comma (an empty 14th field).
  const std::string csv =
      "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\r\n"
      "20MICRONS,EQ,61.5,62.9,60.75,61.25,61.3,61.55,120433,7433046.85,31-DEC-2024,2419,INE144J01027,\r\n"
      "BAJAJ-AUTO,EQ,8776,8845.95,8727.3,8810.35,8816,8772.1,327431,2881040125.2,31-DEC-2024,61890,INE917I01010,\r\n"
      "M&M,BE,2900,2950,2880,2940.5,2941,2899,1000,2940500,31-DEC-2024,77,INE101A01026,\r\n";
  const auto records = parse_bhavcopy_csv(csv);
  ASSERT_EQ(records.size(), 3U);
  // The digit-led symbol, the unused LAST, PREVCLOSE, TOTTRDVAL and ISIN columns, and the empty
  // trailing field all pass through without touching the record.
  EXPECT_EQ(records[0], (BhavcopyRecord{"20MICRONS", "EQ", "31-DEC-2024", 61.5, 62.9, 60.75, 61.25, 120433.0, 2419}));
  EXPECT_EQ(records[1].symbol, "BAJAJ-AUTO");
  EXPECT_EQ(records[1].close, 8810.35);
  EXPECT_EQ(records[1].total_trades, 61890U);
  EXPECT_EQ(records[2].symbol, "M&M");
  EXPECT_EQ(records[2].series, "BE");
}

// From the rows: a line needs at least 12 fields, and any extra fields are ignored. Only series EQ
// and BE are kept, compared case-sensitively. A line starting with upper-case SYMBOL is a header,
// and one starting with # after leading blanks is a comment. The close must parse to a finite
// number that is not negative, with zero allowed.
TEST(ParseBhavcopyCsv, WhichLinesAreSkipped) {
  struct Case {
    const char* name;
    std::string csv;
    std::size_t records;
  } cases[] = {
      {"empty text", "", 0},
      {"header, comment and blank lines only", "SYMBOL,SERIES\n# note\n\n   \n\r\n", 0},
      {"12 fields (no ISIN)", "X,EQ,1,2,3,4,5,6,7,8,D,9", 1},
      {"11 fields", "X,EQ,1,2,3,4,5,6,7,8,D", 0},
      {"20 fields", "X,EQ,1,2,3,4,5,6,7,8,D,9,I,a,b,c,d,e,f,g", 1},
      {"series BE", "X,BE,1,2,3,4,5,6,7,8,D,9", 1},
      {"series BZ", "X,BZ,1,2,3,4,5,6,7,8,D,9", 0},
      {"series eq", "X,eq,1,2,3,4,5,6,7,8,D,9", 0},
      {"empty series", "X,,1,2,3,4,5,6,7,8,D,9", 0},
      {"symbol starting with SYMBOL", "SYMBOLICS,EQ,1,2,3,4,5,6,7,8,D,9", 0},
      {"line starting with #", "#X,EQ,1,2,3,4,5,6,7,8,D,9", 0},
      {"indented comment", "  #X,EQ,1,2,3,4,5,6,7,8,D,9", 0},
      {"lower-case symbol header is data", "symbol,EQ,1,2,3,4,5,6,7,8,D,9", 1},
      // A row without a usable close would write a bogus price; it is refused.
      {"close not a number", "X,EQ,1,2,3,abc,5,6,7,8,D,9", 0},
      {"close empty", "X,EQ,1,2,3,,5,6,7,8,D,9", 0},
      {"close inf", "X,EQ,1,2,3,inf,5,6,7,8,D,9", 0},
      {"close NaN", "X,EQ,1,2,3,NaN,5,6,7,8,D,9", 0},
      {"close negative", "X,EQ,1,2,3,-4,5,6,7,8,D,9", 0},
      {"close beyond the double range", "X,EQ,1,2,3,1e400,5,6,7,8,D,9", 0},
      {"close zero", "X,EQ,1,2,3,0,5,6,7,8,D,9", 1},
      {"a refused row does not stop the next", "X,EQ,1,2,3,bad,5,6,7,8,D,9\nY,EQ,1,2,3,4,5,6,7,8,D,9\n", 1},
  };
  // Each case is parsed on its own, and only the record count is checked.
  for (const Case& c : cases) EXPECT_EQ(parse_bhavcopy_csv(c.csv).size(), c.records) << c.name;
}

TEST(ParseBhavcopyCsv, FieldsAreTrimmedAndNumbersReadLeniently) {
  // Fields are trimmed of no-break and ideographic spaces as well as plain ones, and empty numeric
  // fields read as 0.
  const auto records = parse_bhavcopy_csv(" ACME , EQ , , , , 10.5 , , , 1000 , ,\u00a031-DEC-2024\u3000, +12 \n");
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0], (BhavcopyRecord{"ACME", "EQ", "31-DEC-2024", 0.0, 0.0, 0.0, 10.5, 1000.0, 12}));

  struct Case {
    const char* field;
    double value;  // as OPEN
  } floats[] = {
      {"+1.5", 1.5},   {"-2", -2.0},    {"5.", 5.0},       {".25", 0.25},
      {"1e3", 1000.0}, {"2E-1", 0.2},   {"abc", 0.0},      {"", 0.0},
      {"++1", 0.0},    {"+-1", 0.0},    {"0x10", 0.0},     {".", 0.0},
      {"1e", 0.0},     {"nan(1)", 0.0}, {"INF", HUGE_VAL}, {"-Infinity", -HUGE_VAL},
  };
  for (const Case& c : floats) {
    // The close is 1, so the row is always kept and only OPEN varies.
    const auto r = parse_bhavcopy_csv(std::string("X,EQ,") + c.field + ",0,0,1,0,0,0,0,D,0");
    ASSERT_EQ(r.size(), 1U) << c.field;
    EXPECT_EQ(r[0].open, c.value) << c.field;
  }
  // A plain nan reads as NaN for OPEN, whereas NaN in the close refuses the row.
  EXPECT_TRUE(std::isnan(parse_bhavcopy_csv("X,EQ,nan,0,0,1,0,0,0,0,D,0")[0].open));

  struct Trades {
    const char* field;
    std::uint64_t value;
  } trades[] = {
      {"+42", 42},
      {"-5", 0},
      {"1.5", 0},
      {"+", 0},
      {"-", 0},
      {"", 0},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", 0},
      {"12a", 0},
  };
  for (const Trades& t : trades) {
    // The close is 1 again, so only TOTALTRADES varies.
    const auto r = parse_bhavcopy_csv(std::string("X,EQ,0,0,0,1,0,0,0,0,D,") + t.field);
    ASSERT_EQ(r.size(), 1U) << t.field;
    EXPECT_EQ(r[0].total_trades, t.value) << t.field;
  }
}

// A text, the rows it gives, and its data lines: those neither blank, a header
// nor a comment.
struct RoomCase {
  const char* name;
  std::string csv;
  std::size_t records;
  // The lines that are neither blank, header nor comment, which is the most records the text could
  // give.
  std::size_t data_lines;
};

// The records of `c.csv`, checked for their count and for room within the
// data lines.
std::vector<BhavcopyRecord> parse_within_data_lines(const RoomCase& c) {
  std::vector<BhavcopyRecord> records = parse_bhavcopy_csv(c.csv);
  EXPECT_EQ(records.size(), c.records) << c.name;
  // Capacity shows the room that was reserved, so it must not exceed the lines that could hold a
  // row.
  EXPECT_LE(records.capacity(), c.data_lines) << c.name;
  return records;
}

// Room for the records is reserved for the lines that may hold a row. A head
// unlike the rest of the text, in either direction, must neither lose rows nor
// leave room for more records than the text has data lines, nor for many times
// as many as it gives.
TEST(ParseBhavcopyCsv, HeadUnlikeTheRestKeepsEveryRowAndLittleSpareRoom) {
  const std::string header =
      "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\n";
  // These rows have an empty symbol and empty fields but still parse, since only the close must be
  // valid. Being short, they make the head look like a text with many rows per byte.
  const std::string short_rows = repeat(",EQ,,,,0,,,,,,\n", 300);
  const std::string medium_rows = repeat("ACME,EQ,1,2,3,4,5,6,7,8,31-DEC-2024,9\n", 300);
  const std::string long_rows = repeat("ACME,EQ,1,2,3,4,5,6,7,8,31-DEC-2024,9,INE000000000,\n", 3000);
  const std::string with_header = header + long_rows;
  // The 4 MiB run of x or of line feeds after the short rows is one data line or none. A reserve
  // scaled from the short head must not size itself for that run.
  const RoomCase cases[] = {
      {"one long line", std::string(1 << 22, 'x'), 0, 1},
      {"short rows, then one long line", short_rows + std::string(1 << 22, 'x'), 300, 301},
      {"short rows, then blank lines", short_rows + std::string(1 << 22, '\n'), 300, 300},
      {"blank lines, then rows", std::string(1 << 16, '\n') + long_rows, 3000, 3000},
      {"short rows, then long rows", short_rows + long_rows, 3300, 3300},
      {"medium rows, then long rows", medium_rows + long_rows, 3300, 3300},
      {"long rows, then short rows", long_rows + short_rows + short_rows, 3600, 3600},
      {"empty text", "", 0, 0},
      {"header only", header, 0, 0},
      {"header, comments and blank lines", header + "# a comment as long as any row\n\n \r\n", 0, 0},
      {"header, then rows alike", with_header, 3000, 3000},
      {"CRLF line ends", replace_all(with_header, "\n", "\r\n"), 3000, 3000},
      {"no final line feed", with_header.substr(0, with_header.size() - 1), 3000, 3000},
  };
  for (const RoomCase& c : cases) {
    const std::vector<BhavcopyRecord> records = parse_within_data_lines(c);
    // The reserve must also stay within twice the records plus one, so it is never many times what
    // the text yields.
    EXPECT_LE(records.capacity(), 2 * records.size() + 1) << c.name;
  }
}

// Rows of other series are refused after the room is reserved; the room they
// leave is never more than their lines.
TEST(ParseBhavcopyCsv, RefusedRowsLeaveRoomForNoMoreThanTheirLines) {
  const std::string eq = repeat("ACME,EQ,1,2,3,4,5,6,7,8,31-DEC-2024,9,INE000000000,\n", 1000);
  // BZ rows count as data lines but are refused after the reserve, so only the data-line bound is
  // checked here. 1000 BZ lines may leave room for up to 1000 records while none are kept.
  const std::string bz = repeat("ACME,BZ,1,2,3,4,5,6,7,8,31-DEC-2024,9,INE000000000,\n", 1000);
  const RoomCase cases[] = {
      {"other series only", bz, 0, 1000},
      {"one row in four", eq + bz + bz + bz, 1000, 4000},
  };
  for (const RoomCase& c : cases) parse_within_data_lines(c);
}

TEST(ApplyBhavcopy, SampleUpdatesOnlyFourPrices) {
  // The engine's database starts with 20 stocks, and all four sample symbols are among them, so
  // applying the sample updates four prices and adds no record.
  AnalysisEngine engine;
  StockDatabase& db = *engine.stocks();
  const StockRecord dixon_before = *db.get("DIXON");
  const StockRecord tcs_before = *db.get("TCS");
  EXPECT_EQ(apply_bhavcopy(db, parse_bhavcopy_csv(kSampleBhavcopyCsv)), 4U);
  EXPECT_EQ(db.len(), 20U);
  StockRecord dixon_after = *db.get("DIXON");
  EXPECT_EQ(dixon_after.price, 14980.0);
  // Restoring the old price lets whole-record equality prove that nothing else moved.
  dixon_after.price = dixon_before.price;
  EXPECT_EQ(dixon_after, dixon_before) << "nothing but the price changes";
  EXPECT_EQ(db.get("KAYNES")->price, 5280.0);
  EXPECT_EQ(db.get("BEL")->price, 297.5);
  EXPECT_EQ(db.get("HAL")->price, 4490.0);
  EXPECT_EQ(*db.get("TCS"), tcs_before);
  // An empty list applies nothing and returns 0.
  EXPECT_EQ(apply_bhavcopy(db, {}), 0U);
}

TEST(ApplyBhavcopy, UnknownSymbolsBecomeNewRecords) {
  AnalysisEngine engine;
  StockDatabase& db = *engine.stocks();
  // Five rows over four new symbols, with TWICE appearing twice.
  const auto records = parse_bhavcopy_csv(
      " ACME , EQ , 10 , 11 , 9 , 10.5 , , , 1000 , , 31-DEC-2024 , +12 \n"
      "TINY,EQ,1,1,1,20,0,0,10,0,D,0\n"
      "ODD,EQ,1,1,1,0,0,0,inf,0,D,0\n"
      "TWICE,EQ,1,1,1,100,0,0,10,0,D,0\n"
      "TWICE,EQ,1,1,1,101,0,0,99999,0,D,0\n");
  ASSERT_EQ(records.size(), 5U);
  // The returned count is the records applied, 5, while the database grows by four, from 20 to 24.
  EXPECT_EQ(apply_bhavcopy(db, records), 5U);
  EXPECT_EQ(db.len(), 24U);

  // A new symbol gets fixed defaults: NSE, the symbol plus " Ltd", sector Unclassified, no
  // statements and no cached signal.
  const StockRecord acme = *db.get("ACME");
  EXPECT_EQ(acme.cached_signal, std::nullopt);
  EXPECT_EQ(acme.exchange, "NSE");
  EXPECT_EQ(acme.company_name, "ACME Ltd");
  EXPECT_EQ(acme.sector, "Unclassified");
  EXPECT_TRUE(acme.income_statements.empty() && acme.balance_sheets.empty() && acme.cash_flows.empty());
  EXPECT_EQ(acme.price, 10.5);
  // 1050.0 equals close 10.5 times quantity 1000 divided by ten, and TWICE's 100.0 fits the same
  // reading of its first row.
  EXPECT_EQ(acme.market_cap_cr, 1050.0);
  EXPECT_EQ(acme.pe_ratio, 20.0);
  EXPECT_EQ(acme.pe_mean, 22.0);
  EXPECT_EQ(acme.pe_std_dev, 3.0);

  // TINY's product is far below the floor, so 50.0 applies. For ODD, an infinite quantity times a
  // zero close is NaN, which also falls to the floor.
  EXPECT_EQ(db.get("TINY")->market_cap_cr, 50.0) << "floor";
  EXPECT_EQ(db.get("ODD")->market_cap_cr, 50.0) << "inf * 0 is not a number";
  // The second row finds the record the first one made and only moves its price.
  const StockRecord twice = *db.get("TWICE");
  // The second TWICE row only moves the price, so the market cap keeps the value from the first
  // row.
  EXPECT_EQ(twice.price, 101.0);
  EXPECT_EQ(twice.market_cap_cr, 100.0);
}

}  // namespace
}  // namespace talvorine
