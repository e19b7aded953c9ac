// Commentary evidence: mentions, pledge negation, evidence ranking and the signal.
#include "engine/evidence/commentary_evidence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "support/sample_commentary.h"

namespace talvorine {
namespace {

// Built once on first use and shared by every test in this file.
const FinancialRegexSet& regexes() {
  static const FinancialRegexSet set = FinancialRegexSet::create();
  return set;
}

TEST(CommentaryEvidence, SampleCommentaryGivesTheExactMentions) {
  // Pins the sample's length, so a change to the shared text fails here first instead of showing
  // up as unclear mention mismatches below.
  ASSERT_EQ(testing::kSampleCommentary.size(), 398U);
  const CommentaryInsights in = regexes().analyze_commentary(testing::kSampleCommentary);
  // Mentions are matched spans, not whole sentences. The capex span stops at "cr", while the
  // capacity span runs on through the facility.
  const std::vector<std::string> capex = {"capex of Rs 400 cr"};
  const std::vector<std::string> order_book = {
      "order book and pipeline from global smartphone OEMs stands at Rs 18,500 cr"};
  const std::vector<std::string> capacity = {
      "greenfield capex of Rs 400 crore for our new mobile and display manufacturing facility in Noida"};
  EXPECT_EQ(in.capex_mentions, capex);
  EXPECT_EQ(in.order_book_mentions, order_book);
  EXPECT_EQ(in.capacity_mentions, capacity);
  EXPECT_TRUE(in.pledge_mentions.empty());  // "0.0% of total equity"
  EXPECT_EQ(in.signal, CommentarySignal::Expansion);
  // Without a reranker, each mention keeps its text order and gets the default score, 0.75 here.
  const std::vector<ScoredChunk> evidence = {{capex[0], 0.75F}, {order_book[0], 0.75F}, {capacity[0], 0.75F}};
  EXPECT_EQ(in.ranked_evidence, evidence);
}

// Negation holds only when a zero, nil, none or "no pledge" stands as its own token. 0.0% and
// 0.00% negate, but 10%, 20.0% and 0.05% do not. nil, none and no inside longer words (nilkamal,
// nonetheless, casino) do not count. The rows with non-ASCII characters pin which neighbouring
// characters end a token.
TEST(CommentaryEvidence, PledgeNegationCountsOnlyWholeTokens) {
  struct Case {
    const char* text;
    bool negated;
  } cases[] = {
      {"pledged shares remain 0.0% of total equity.", true},
      {"pledged shares stand at 0% of equity", true},
      {"0% pledged", true},
      {"pledged shares rose to 10% of equity", false},
      {"pledged shares rose to 1.0% of equity", false},
      {"pledged shares rose to 20.0% of equity", false},
      {"pledged shares rose to 12% of equity", false},
      {"pledged shares: nil", true},
      {"pledged shares are zero.", true},
      {"pledged shares: none", true},
      {"pledged shares nonetheless rose to 12%", false},
      {"pledged shares of nilkamal holdings", false},
      {"pledged shares show no pledge creation", true},
      {"pledged shares of casino pledge holders", false},
      {"pledged shares at 0.00% of equity", true},
      {"pledged shares rose to 10.00% of equity", false},
      {"pledged shares rose to 0.05% of equity", false},
      {"pledged shares at \u0968.0% of equity", false},  // after a Devanagari digit
      {"pledged shares: none\u2014promoters hold all", true},
      {"pledged shares nil\u00a0as on date", true},
      {"pledged shares \u2014no pledge created", true},
      {"pledged shares of nil\u00e9 holdings", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pledge_is_negated(c.text), c.negated) << c.text;
}

// PledgeRisk is chosen before Expansion, so a text with both capex and a live pledge reports
// PledgeRisk. An order book on its own stays Neutral, and "nonetheless" is not a negation, so that
// pledge still counts.
TEST(CommentaryEvidence, SignalFollowsThePledgeThenExpansionOrder) {
  struct Case {
    const char* text;
    CommentarySignal signal;
  } cases[] = {
      {"", CommentarySignal::Neutral},
      {"Nothing to report this quarter.", CommentarySignal::Neutral},
      {"Our order book stands at Rs 900 crore.", CommentarySignal::Neutral},
      {"Capex of Rs 50 cr this year.", CommentarySignal::Expansion},
      {"Brownfield debottlenecking at Pune.", CommentarySignal::Expansion},
      {"Capex of Rs 50 cr.\nPromoter pledged shares rose to 10% of equity.", CommentarySignal::PledgeRisk},
      {"Promoter pledged shares rose to 12% of equity.", CommentarySignal::PledgeRisk},
      {"Promoter pledged shares nonetheless fell.", CommentarySignal::PledgeRisk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(regexes().analyze_commentary(c.text).signal, c.signal) << c.text;
  }
  const CommentaryInsights in = regexes().analyze_commentary("Promoter pledged shares rose to 10% of equity.");
  // The pledge mention starts at "pledged", leaving out "Promoter", and keeps the closing period.
  EXPECT_EQ(in.pledge_mentions, std::vector<std::string>{"pledged shares rose to 10% of equity."});
}

TEST(CommentaryEvidence, PatternDetails) {
  // "cr" is the unit's first alternative, so "crore" is cut after "cr".
  EXPECT_EQ(regexes().analyze_commentary("Capex of Rs 400 crore for Noida").capex_mentions,
            std::vector<std::string>{"Capex of Rs 400 cr"});
  // No number, or a number in the next sentence or line: no mention.
  EXPECT_TRUE(regexes().analyze_commentary("Committed fresh capex plans for Noida.").capex_mentions.empty());
  EXPECT_TRUE(regexes().analyze_commentary("Capex is planned. Rs 400 crore").capex_mentions.empty());
  EXPECT_TRUE(regexes().analyze_commentary("Capex is planned\nfor 400 crore").capex_mentions.empty());
  // Blanks before the number may include a line break.
  EXPECT_EQ(regexes().analyze_commentary("Capex is planned\n400 crore").capex_mentions,
            std::vector<std::string>{"Capex is planned\n400 cr"});
  // Invalid UTF-8 finds nothing and does not fail.
  EXPECT_EQ(regexes().analyze_commentary("capex of \xff 400 cr").signal, CommentarySignal::Neutral);
}

// Seven capex sentences in a row: seven distinct documents.
std::string seven_capex_sentences() {
  // Each sentence carries a different amount, so no two mentions are equal and none collapse as
  // duplicates.
  std::string text;
  for (int i = 1; i <= 7; ++i) text += "Capex of Rs " + std::to_string(i) + " cr.\n";
  return text;
}

TEST(CommentaryEvidence, WithoutRerankerTheFirstFiveDocumentsScoreDefault) {
  const CommentaryInsights in = regexes().analyze_commentary(seven_capex_sentences());
  ASSERT_EQ(in.capex_mentions.size(), 7U);
  // Seven mentions against the kMaxEvidence limit show that the list is cut to the first mentions
  // in text order.
  ASSERT_EQ(in.ranked_evidence.size(), kMaxEvidence);
  for (std::size_t i = 0; i < kMaxEvidence; ++i) {
    EXPECT_EQ(in.ranked_evidence[i], (ScoredChunk{in.capex_mentions[i], kDefaultEvidenceScore}));
  }
}

// Scores a document by its length: a real ranking with a predictable order.
std::vector<ScoredChunk> rank_by_length(std::string_view, std::vector<std::string> docs) {
  std::vector<ScoredChunk> out;
  for (std::string& d : docs) {
    const auto score = static_cast<float>(d.size());
    out.push_back({std::move(d), score});
  }
  // stable_sort keeps text order among equal lengths, so ties rank the same on every run.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  return out;
}

TEST(CommentaryEvidence, RerankerSeesAllDocumentsAndTheFiveBestRemain) {
  // The added eighth sentence is the longest and comes last in the text. It can rank first only if
  // the reranker sees every document before the list is cut.
  std::string text = seven_capex_sentences() + "Capex of Rs 123456 cr.\n";
  std::vector<std::string> seen;
  std::string query;
  // Captures by reference to record the query and the documents passed in.
  const Reranker reranker = [&](std::string_view q, std::vector<std::string> docs) {
    query = q;
    seen = docs;
    return rank_by_length(q, std::move(docs));
  };
  const CommentaryInsights in = regexes().analyze_commentary(text, &reranker);
  EXPECT_EQ(query, kCommentaryRerankQuery);
  // All eight documents reach the reranker; the cut to kMaxEvidence is applied to its result.
  EXPECT_EQ(seen.size(), 8U);
  ASSERT_EQ(in.ranked_evidence.size(), kMaxEvidence);
  EXPECT_EQ(in.ranked_evidence[0].text, "Capex of Rs 123456 cr");
}

TEST(CommentaryEvidence, AdjacentDuplicateDocumentsCollapseBeforeRanking) {
  // Two equal capex mentions side by side collapse; the capacity and pledge mentions stay.
  const std::string text =
      "Capex of Rs 5 cr.\nCapex of Rs 5 cr.\nGreenfield unit at Pune\nPromoter pledged shares rose to 12%";
  std::vector<std::string> seen;
  const Reranker reranker = [&](std::string_view q, std::vector<std::string> docs) {
    seen = docs;
    return rank_by_length(q, std::move(docs));
  };
  regexes().analyze_commentary(text, &reranker);
  // Documents arrive in the order capex, capacity, pledge. The pledge document is the matched span
  // starting at "pledged".
  const std::vector<std::string> expected = {"Capex of Rs 5 cr", "Greenfield unit at Pune",
                                             "pledged shares rose to 12%"};
  EXPECT_EQ(seen, expected);
}

TEST(CommentaryEvidence, FailingRerankerLeavesEvidenceEmptyOnly) {
  bool called = false;
  // analyze_commentary catches the thrown Error. Only ranked_evidence is lost; the mentions and
  // the signal are still returned.
  const Reranker failing = [&](std::string_view, std::vector<std::string>) -> std::vector<ScoredChunk> {
    called = true;
    throw Error("session lock poisoned");
  };
  const CommentaryInsights in = regexes().analyze_commentary(testing::kSampleCommentary, &failing);
  EXPECT_TRUE(called);
  EXPECT_TRUE(in.ranked_evidence.empty());
  EXPECT_EQ(in.capex_mentions.size(), 1U);
  EXPECT_EQ(in.signal, CommentarySignal::Expansion);

  // Reset so the next call proves the reranker is skipped when there are no documents.
  called = false;
  EXPECT_TRUE(regexes().analyze_commentary("no mentions here", &failing).ranked_evidence.empty());
  EXPECT_FALSE(called);  // no documents, no call
}

}  // namespace
}  // namespace talvorine
