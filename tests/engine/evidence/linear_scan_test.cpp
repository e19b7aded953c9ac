// The linear scanners against the regular expressions they stand in for:
// same spans and groups on hand-picked texts and on many random texts built
// from the patterns' own pieces and the characters that trip case folding,
// "\s" and "\d".
#include "engine/evidence/linear_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/evidence/commentary_evidence.h"
#include "engine/evidence/fact_extractor.h"

namespace talvorine {
namespace {

using Spans = std::vector<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>>;

// Flattens each match to one start/end pair per group, with nullopt for a group that took no part.
// Scanner and regex results can then be compared as plain values.
Spans spans_of(const std::vector<Captures>& all) {
  Spans out;
  for (const Captures& c : all) {
    auto& groups = out.emplace_back();
    for (const auto& g : c.groups) {
      groups.push_back(g ? std::optional(std::pair(g->start, g->end)) : std::nullopt);
    }
  }
  return out;
}

// A single find result becomes an empty list or a one-match list, the same shape find_all returns.
Spans spans_of(const std::optional<Captures>& one) { return one ? spans_of(std::vector<Captures>{*one}) : Spans{}; }

// Pairs one pattern with its hand-written scanner; all chooses whether the regex side runs
// find_all or find.
struct Subject {
  const char* name;
  std::string_view pattern;
  std::function<Spans(std::string_view)> scanner;
  bool all;  // find_all rather than find
};

// The two mention patterns are compared on every match, the four fact patterns only on their first
// match.
const Subject kSubjects[] = {
    {"capex", kCapexPattern, [](std::string_view t) { return spans_of(scan_capex(t)); }, true},
    {"order_book", kOrderBookPattern, [](std::string_view t) { return spans_of(scan_order_book(t)); }, true},
    {"inr_crore_value", kInrCroreValuePattern, [](std::string_view t) { return spans_of(scan_inr_crore_value(t)); },
     false},
    {"usd_million_value", kUsdMillionValuePattern,
     [](std::string_view t) { return spans_of(scan_usd_million_value(t)); }, false},
    {"capacity", kCapacityPattern, [](std::string_view t) { return spans_of(scan_capacity(t)); }, false},
    {"counterparty", kCounterpartyPattern, [](std::string_view t) { return spans_of(scan_counterparty(t)); }, false},
};

void expect_same(const Subject& s, const Regex& re, const std::string& text) {
  // Runs the regex the way the subject specifies and expects the scanner to give identical spans,
  // printing the text on a mismatch.
  const Spans expected = s.all ? spans_of(re.find_all(text)) : spans_of(re.find(text));
  EXPECT_EQ(s.scanner(text), expected) << s.name << " on \"" << text << "\"";
}

TEST(LinearScan, MatchesThePatternsOnChosenTexts) {
  // Texts mix real sentences, grouping separators and units in several cases. They also include
  // non-ASCII digits, spaces and letters whose case folding or class membership differs from
  // ASCII.
  const std::string texts[] = {
      "",
      "Committed fresh greenfield capex of Rs 400 crore for our new facility.",
      "Total unexecuted order book and pipeline from global smartphone OEMs stands at Rs 18,500 crore.",
      "capex 12,34,5.6.7 crores and capital   expenditure of INR 5 bn; investment outlay ₹ 9 mn",
      "bid pipeline of 3 cr. pipeline 4\norder book\n5 cr",
      "CAPEX of Rs.400 Cr, CapEx rs 12 crores",
      "worth Rs 18,500 crore; valued at USD 50 million; $50 mn",
      "The sum of   INR 7.5 CR and 9 crore",
      "500mw 1,200 MW 2 lakh units 10 mtpa 5 units/annum 3 klpd 4 tpa 7 gw 8 MWh",
      "awarded by M/s. Bharat Heavy Electricals Ltd and from NTPC Limited, with Ministry of Power",
      "order from the Government of India Ministry by ab corp",
      "from   Xy    ltd from K\u212a co authority",
      "capex \u0663\u0664 crore, \u017fum of 9 cr, capital\u00a0expenditure\u2028of 5",
      "\u0130nr 5 cr and \u0131nr 6 cr; r\u017f 7 crore",
  };
  for (const Subject& s : kSubjects) {
    // Compiled once per subject and reused for every text.
    const Regex re = Regex::builtin(s.pattern);
    for (const std::string& t : texts) expect_same(s, re, t);
  }
}

TEST(LinearScan, MatchesThePatternsOnRandomTexts) {
  // Pieces are fragments of the patterns plus separators and awkward characters, so random joins
  // often land near a match boundary.
  const std::vector<std::string> pieces = {
      "capex",
      "capital",
      "expenditure",
      "investment",
      "outlay",
      "order",
      "book",
      "unexecuted",
      "orders",
      "pipeline",
      "bid",
      "rs",
      "Rs.",
      "INR",
      "₹",
      "cr",
      "crore",
      "crores",
      "mn",
      "bn",
      "million",
      "usd",
      "USD",
      "$",
      "valued",
      "at",
      "worth",
      "of",
      "contract",
      "sum",
      "amounting",
      "to",
      "aggregate",
      "value",
      "from",
      "by",
      "with",
      "awarded",
      "M/s",
      "m/s.",
      "Ltd",
      "limited",
      "corp",
      "corporation",
      "inc",
      "government",
      "ministry",
      "authority",
      "mw",
      "GW",
      "mtpa",
      "tpa",
      "klpd",
      "lakh",
      "units",
      "units/annum",
      "1",
      "23",
      "4,5",
      "6.7",
      ",",
      ".",
      " ",
      "  ",
      "\n",
      "\r",
      "\t",
      "\u00a0",
      "\u2028",
      "\u017f",
      "\u212a",
      "\u0130",
      "\u0131",
      "\u0663",
      "x",
      "A",
      "&",
      "Bharat",
      "abcdefghijklmnopqrstuvwxyz abcdefghij",
      "e",
  };
  std::vector<Regex> regexes;
  // Built in kSubjects order, so index k pairs each regex with its subject.
  for (const Subject& s : kSubjects) regexes.push_back(Regex::builtin(s.pattern));
  // The fixed seed makes the 4000 texts the same on every run, so any failure reproduces.
  std::mt19937 rng(20241018);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  // A length of 0 is allowed, so empty text is tried too.
  std::uniform_int_distribution<int> length(0, 40);
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += pieces[pick(rng)];
    for (std::size_t k = 0; k < std::size(kSubjects); ++k) expect_same(kSubjects[k], regexes[k], text);
    // Stops after the first failing text, so one mismatch does not fill the log with thousands of
    // repeats.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace talvorine
