// Filing triage: classification order, crore amounts, summaries and the
// broadcast of non-routine results.
#include "engine/stream/filing_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/pdf_fixtures.h"
#include "engine/stream/pdf_parser.h"
#include "platform/regex.h"
#include "support/growth.h"

namespace talvorine {
namespace {

// Shared headline: "bags contract" followed by "Rs 2,400 crore" makes it an OrderWin worth 2400.
constexpr const char* kSampleHeadline =
    "Dixon bags contract valued at Rs 2,400 crore for electronic hardware manufacturing executable in 24 months";

// The fixed id, symbol, company and timestamp let tests check that triage copies them unchanged.
ExchangeFiling filing_with(std::string headline) {
  ExchangeFiling f;
  f.filing_id = "BSE_LODR_20241018_982";
  f.exchange = "BSE";
  f.symbol = "DIXON";
  f.company = "Dixon Technologies (India) Ltd";
  f.headline = std::move(headline);
  f.attachment_url = "https://www.bseindia.com/xml-data/corpfiling/AttachLive/sample.pdf";
  f.timestamp_ms = 1729238400123;
  return f;
}

std::size_t char_count(const std::string& s) {
  std::size_t n = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "é" is two bytes but counts
  // once, which lets the summary tests tell characters from bytes.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Categories are tried in a fixed priority and the first match wins. An order win beats capex
// ("bags order for greenfield plant"), a leadership change beats regulatory action, and results
// and M&A both beat a credit rating. Invalid UTF-8 gives RoutineNotice even though "penalty" is
// present.
TEST(FilingClassifier, FirstMatchInPriorityOrderDecides) {
  const FilingClassifier classifier;
  struct Case {
    const char* headline;
    FilingCategory expected;
  } cases[] = {
      {kSampleHeadline, FilingCategory::OrderWin},
      {"Company bags order for greenfield plant", FilingCategory::OrderWin},
      {"Board approves greenfield capex", FilingCategory::CapexExpansion},
      {"Resignation of CFO; penalty levied", FilingCategory::LeadershipChange},
      {"Press release on penalty", FilingCategory::RegulatoryAction},
      {"Financial results and credit rating reaffirmed", FilingCategory::FinancialResults},
      {"Acquisition announced with credit rating upgrade", FilingCategory::MergerAcquisition},
      {"CRISIL assigns AA", FilingCategory::CreditRating},
      {"Newspaper publication", FilingCategory::RoutineNotice},
      {"Something else entirely", FilingCategory::RoutineNotice},
      // A full stop after "Rs" breaks the gap between the verb and the noun.
      {"Dixon bags Rs. 500 crore order", FilingCategory::RoutineNotice},
      // No word boundaries: "won" inside "Wonderla" still counts, the gap allows commas.
      {"Wonderla, the park operator, tender result", FilingCategory::OrderWin},
      {"Receives purchase   ORDER", FilingCategory::OrderWin},
      {"APPOINTMENT OF DIRECTOR", FilingCategory::LeadershipChange},
      {"Invalid \xff UTF-8 penalty", FilingCategory::RoutineNotice},
  };
  for (const Case& c : cases) EXPECT_EQ(classifier.classify(c.headline), c.expected) << c.headline;
}

// "cr" needs no word boundary, so "5 critical" reads as 5. The match that starts leftmost decides:
// "1.5.6cr" gives 5.6, and "1,2x 3cr" gives 3. A point needs a digit before it, so ".5 cr" gives
// 5. Non-ASCII digits match but do not parse, and a later amount does not replace them.
TEST(ExtractCroreAmount, FirstAmountFollowedByCr) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"INR 1,23,456.78 cr", 123456.78},
      {"₹500Crores", 500.0},
      {"Rs 10 crore now and Rs 2,400 crore later", 10.0},
      {"Rs 2,400 million", std::nullopt},
      {"5 critical orders", 5.0},
      {"worth 1,200.50\u00a0CR", 1200.5},
      {"1,2x 3cr", 3.0},
      {"1.5.6cr", 5.6},
      {"12,34,cr", std::nullopt},  // a trailing comma is not part of the number
      {"0.5cr", 0.5},
      {"value .5 cr", 5.0},                   // the number needs a digit before the point
      {"\u0663\u0664 crore", std::nullopt},   // Arabic-Indic digits match but do not parse
      {"\u0663 cr then 7 cr", std::nullopt},  // only the leftmost match counts
      {"no amount here", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(extract_crore_amount(c.text), c.expected) << c.text;
}

TEST(ExtractCroreAmount, AgreesWithThePatternOnRandomText) {
  // The case-insensitive reference pattern: an optional currency mark, a number with comma groups
  // and an optional fraction, then a crore word.
  const Regex pattern = Regex::builtin(R"((?i)(?:rs\.?|inr|₹)?\s*(\d+(?:,\d+)*(?:\.\d+)?)\s*(?:cr|crore|crores))");
  const char* pieces[] = {"1", "2", "0", ",", ".", " ", "\t", "c", "C", "r", "R", "x", "₹", "rs", "\u00a0", "\u0663"};
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 16);
    for (int i = 0; i < len; ++i) text += pieces[rng() % std::size(pieces)];
    // The expected value is strtod of the first match's number with its commas removed. It stays
    // empty when strtod stops short, as with non-ASCII digits.
    std::optional<double> expected;
    if (auto m = pattern.find(text)) {
      std::string digits;
      const std::string_view number = *m->group(text, 1);
      for (char ch : number) {
        if (ch != ',') digits += ch;
      }
      char* end = nullptr;
      const double v = std::strtod(digits.c_str(), &end);
      if (*end == '\0') expected = v;
    }
    ASSERT_EQ(extract_crore_amount(text), expected) << '"' << text << '"';
  }
}

TEST(ExtractCroreAmount, StaysLinearOnLongDigitRuns) {
  // A backtracking match would take minutes here.
  const std::string digits(200000, '7');
  // 200,000 digits with no crore word must fail quickly.
  EXPECT_EQ(extract_crore_amount(digits + " x"), std::nullopt);
  // Digits cannot join across two commas in a row, so only "2 cr" matches.
  EXPECT_EQ(extract_crore_amount(std::string(100000, '1') + std::string(50000, ',') + "2 cr"), 2.0);
  std::string chain;
  for (int i = 0; i < 50000; ++i) chain += "1,";
  // 50,001 digits: beyond the double range, read as infinity.
  EXPECT_EQ(extract_crore_amount(chain + "5 cr"), HUGE_VAL);
  // A chain of one-digit groups, each a place a match could start: four times
  // the groups cost about four times as much.
  const auto groups = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += "1,";
    return text + " x";
  };
  // Growth near 4 is linear and near 16 is quadratic, so 8 separates the two.
  const double ratio = testing::growth_ratio(
      groups, [](const std::string& text) { EXPECT_EQ(extract_crore_amount(text), std::nullopt); }, 50000);
  EXPECT_LT(ratio, 8.0);
}

// A non-routine filing is returned, counted once as ingested and once as broadcast, and delivered
// to the subscriber once as an equal copy. With no attachment, the summary is the headline.
TEST(FilingStreamWorker, TriagesTheSampleFilingAndBroadcastsIt) {
  const FilingStreamWorker worker;
  auto subscription = worker.subscribe();
  const std::optional<TriagedFiling> result = worker.ingest_filing(filing_with(kSampleHeadline));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->category, FilingCategory::OrderWin);
  EXPECT_EQ(result->order_value_cr, 2400.0);
  EXPECT_EQ(result->capex_value_cr, std::nullopt);
  EXPECT_EQ(result->summary, kSampleHeadline);
  EXPECT_EQ(result->headline, kSampleHeadline);
  EXPECT_EQ(result->filing_id, "BSE_LODR_20241018_982");
  EXPECT_EQ(result->symbol, "DIXON");
  EXPECT_EQ(result->company, "Dixon Technologies (India) Ltd");
  EXPECT_EQ(result->timestamp_ms, 1729238400123);
  EXPECT_EQ(worker.ingested_count(), 1U);
  EXPECT_EQ(worker.broadcast_count(), 1U);
  auto sent = subscription.try_recv();
  ASSERT_EQ(sent.status, RecvStatus::Value);
  EXPECT_EQ(*sent.value, *result);
  EXPECT_EQ(subscription.try_recv().status, RecvStatus::Empty);
}

// A capex filing puts its amount in capex_value_cr and leaves order_value_cr empty.
TEST(FilingStreamWorker, CapexAmountGoesToItsOwnField) {
  const FilingStreamWorker worker;
  const auto result = worker.ingest_filing(filing_with("Board approves greenfield capex of ₹1,200 crore"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->category, FilingCategory::CapexExpansion);
  EXPECT_EQ(result->capex_value_cr, 1200.0);
  EXPECT_EQ(result->order_value_cr, std::nullopt);
}

// A routine filing with no attachment returns nothing but still counts as ingested. The "Rs."
// headline is routine because of the full stop.
TEST(FilingStreamWorker, RoutineNoticeWithoutAttachmentIsDropped) {
  const FilingStreamWorker worker;
  auto subscription = worker.subscribe();
  EXPECT_EQ(worker.ingest_filing(filing_with("Newspaper publication")), std::nullopt);
  EXPECT_EQ(worker.ingest_filing(filing_with("Dixon bags Rs. 500 crore order")), std::nullopt);
  EXPECT_EQ(worker.ingested_count(), 2U);
  EXPECT_EQ(worker.broadcast_count(), 0U);
  EXPECT_EQ(subscription.try_recv().status, RecvStatus::Empty);
}

// A routine notice with an attachment is returned with a summary from the PDF text. Its amounts
// stay empty even though that text holds "Rs 500 crore", and it is not broadcast.
TEST(FilingStreamWorker, RoutineNoticeWithAttachmentIsSummarisedButNotBroadcast) {
  const FilingStreamWorker worker;
  auto subscription = worker.subscribe();
  const std::string pdf = pdf_fixture("multipage.pdf");
  const auto result = worker.ingest_filing(filing_with("Newspaper publication"), pdf);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->category, FilingCategory::RoutineNotice);
  EXPECT_EQ(result->summary, "Order win Rs 500 crore no break");
  EXPECT_EQ(result->order_value_cr, std::nullopt);
  EXPECT_EQ(result->capex_value_cr, std::nullopt);
  EXPECT_EQ(worker.broadcast_count(), 0U);
  EXPECT_EQ(subscription.try_recv().status, RecvStatus::Empty);
}

// When the attachment parses, its text alone supplies the amount, so a readable PDF without one
// does not fall back to the headline's 2400. Only an unreadable file does.
TEST(FilingStreamWorker, AmountComesFromTheAttachmentWhenItCanBeRead) {
  const FilingStreamWorker worker;
  struct Case {
    const char* name;
    std::string pdf;
    std::optional<double> order_value;
  } cases[] = {
      {"attachment with an amount", pdf_fixture("multipage.pdf"), 500.0},
      {"attachment without an amount", pdf_fixture("accented.pdf"), std::nullopt},
      {"attachment without text", pdf_fixture("blank.pdf"), std::nullopt},
      {"unreadable attachment falls back to the headline", pdf_fixture("not_a_pdf.bin"), 2400.0},
  };
  for (const Case& c : cases) {
    const auto result = worker.ingest_filing(filing_with(kSampleHeadline), c.pdf);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->category, FilingCategory::OrderWin) << c.name;
    EXPECT_EQ(result->order_value_cr, c.order_value) << c.name;
  }
}

TEST(FilingStreamWorker, SummaryIsTheFirst500CharactersNotBytes) {
  const FilingStreamWorker worker;
  // From the attachment: 60 ten-character words starting with "é", 659 characters.
  const std::string text = extract_pdf_text(pdf_fixture("accented.pdf"));
  ASSERT_EQ(char_count(text), 659U);
  auto result = worker.ingest_filing(filing_with(kSampleHeadline), pdf_fixture("accented.pdf"));
  ASSERT_TRUE(result);
  EXPECT_EQ(char_count(result->summary), 500U);
  // More than 500 bytes for 500 characters shows the cut counts code points and never splits a
  // multi-byte character.
  EXPECT_GT(result->summary.size(), 500U);
  EXPECT_TRUE(text.starts_with(result->summary));

  // From the headline when the attachment cannot be read.
  std::string headline = "Company wins order worth ₹75 crore; ";
  while (char_count(headline) < 700) headline += "ünïcödé ";
  // A string_view of bytes that are not a PDF takes the unreadable path. The summary is cut from
  // the headline and the amount 75 is read from it.
  result = worker.ingest_filing(filing_with(headline), std::string_view("not a pdf"));
  ASSERT_TRUE(result);
  EXPECT_EQ(char_count(result->summary), 500U);
  EXPECT_TRUE(headline.starts_with(result->summary));
  EXPECT_EQ(result->order_value_cr, 75.0);

  // Without an attachment the whole headline is the summary, however long.
  result = worker.ingest_filing(filing_with(headline));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->summary, headline);
}

}  // namespace
}  // namespace talvorine
