// Definitions built to hurt the loader: keys that flood a table's slots, and
// merge lists that announce far more entries than they hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/flood_keys.h"
#include "support/growth.h"
#include "support/proc_status.h"
#include "support/process.h"
#include "support/test_system.h"
#include "tokenizer/bpe.h"
#include "tokenizer/hash.h"
#include "tokenizer/json.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using testing::flooding_pairs;
using testing::vocab_json;
using testing::vocab_keys;

std::string bpe_definition(const std::string& vocab, const std::string& merges) {
  return R"({"model": {"type": "BPE", "vocab": )" + vocab + R"(, "merges": )" + merges + "}}";
}

// n merges of two tokens whose ids flood the merge table.
std::string flooding_merges(std::size_t n) {
  std::string vocab = "{", merges = "[";
  const auto pairs = flooding_pairs(n);
  for (std::size_t j = 0; j < n; ++j) {
    const std::string a = "a" + std::to_string(j), b = "b" + std::to_string(j);
    vocab += (j > 0 ? ", \"" : "\"") + a + "\": " + std::to_string(pairs[j].first) + ", \"" + b +
             "\": " + std::to_string(pairs[j].second) + ", \"" + a + b + "\": " + std::to_string(j);
    merges += (j > 0 ? ", [\"" : "[\"") + a + "\", \"" + b + "\"]";
  }
  return bpe_definition(vocab + "}", merges + "]");
}

// A Unigram model (as the reranker's) whose pieces flood the text table.
std::string unigram_definition(std::size_t n) {
  std::string pieces = "[";
  for (const std::string& key : vocab_keys(n, true)) pieces += (pieces.size() > 1 ? ", [\"" : "[\"") + key + "\", -1]";
  return R"({"model": {"type": "Unigram", "vocab": )" + pieces + "]}}";
}

TEST(HostileTables, FloodingKeysLoadInLinearTime) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "every memory access goes through the race detector's shadow, which distorts what a table's cache "
                  "misses cost; the other builds check the growth";
#endif
  TALVORINE_SKIP_ON_WINDOWS(
      "under Wine the heap hands large blocks back to the system when they are freed, so four times the keys cost "
      "9 to 14 times as much even when no two of them collide; the Linux builds check the growth of the same tables");
  struct Case {
    const char* name;
    std::string (*make)(std::size_t);
    bool vocab_json_file;
    std::size_t keys;  // few enough that the tables stay in cache
  } cases[] = {
      {"tokenizer.json vocabulary", [](std::size_t n) { return bpe_definition(vocab_json(vocab_keys(n, true)), "[]"); },
       false, 3000},
      {"vocab.json", [](std::size_t n) { return vocab_json(vocab_keys(n, true)); }, true, 3000},
      {"Unigram pieces", unigram_definition, false, 3000},
      {"WordLevel vocabulary",
       [](std::size_t n) {
         return R"({"model": {"type": "WordLevel", "unk_token": "a", "vocab": )" + vocab_json(vocab_keys(n, true)) + "}}";
       },
       false, 3000},
      {"merge pairs", flooding_merges, false, 1000},
  };
  for (const Case& c : cases) {
    const double ratio = talvorine::testing::growth_ratio(
        c.make,
        [&](const std::string& text) {
          if (c.vocab_json_file) {
            tok::make_bpe_from_texts(text, "");
          } else {
            Tokenizer::from_json(text);
          }
        },
        c.keys, 7);
    EXPECT_LT(ratio, 8.0) << c.name << ": four times the keys cost " << ratio << " times as much";
  }
}

// What loading `json` gives, written out: the ids of each text, the token of
// each low id, or the error.
std::string outcome(const std::string& json, const std::vector<std::string>& texts) {
  try {
    Tokenizer tok = Tokenizer::from_json(json);
    std::string out;
    for (const std::string& text : texts) {
      try {
        for (std::uint32_t id : tok.encode(text).ids) out += std::to_string(id) + " ";
      } catch (const Error& e) {
        out += e.message();
      }
      out += "\n";
    }
    for (std::uint32_t id = 0; id < 2000; ++id) out += tok.id_to_token(id).value_or("-") + "\n";
    return out;
  } catch (const Error& e) {
    return "error: " + e.message();
  }
}

TEST(HostileTables, ResultsDoNotDependOnTheHashKey) {
  const std::string fixtures = std::string(TALVORINE_FIXTURE_DIR) + "/tokenizer/";
  std::vector<std::string> texts;
  std::istringstream corpus(testing::read_file(fixtures + "corpus.jsonl"));
  for (std::string line; std::getline(corpus, line) && texts.size() < 400;) {
    texts.push_back(tok::Json::parse(line).as_string("corpus line"));
  }
  const std::string definitions[] = {
      testing::read_file(fixtures + "llama_bpe.json"),
      testing::read_file(fixtures + "misc_bpe.json"),
      testing::read_file(fixtures + "bert_wordpiece.json"),
      testing::read_file(fixtures + "xlmr_unigram.json"),
      // Texts and ids given twice, added tokens inside and outside the vocabulary.
      R"({"added_tokens": [{"content": "ab"}, {"content": "<x>", "special": true}, {"content": "<y>"},
                           {"content": "<x>", "normalized": false}],
          "model": {"type": "BPE", "vocab": {"a": 0, "b": 1, "ab": 2, "a": 3, "c": 2}, "merges": ["a b"]}})",
      R"({"model": {"type": "Unigram", "vocab": [["a", -1], ["b", -2], ["ab", -0.5], ["a", -3]], "unk_id": 1}})",
      R"({"model": {"type": "WordLevel", "vocab": {"a": 0, "b": 1, "ab": 2, "a": 3, "c": 2}, "unk_token": "b"}})",
      bpe_definition(vocab_json(vocab_keys(1000, true)), "[]"),
      flooding_merges(500),
      // Of several merges outside the vocabulary, the first is named.
      bpe_definition(R"({"a": 0, "b": 1, "c": 2})", R"(["a b", "b c", "c a"])"),
  };
  for (const std::string& def : definitions) {
    std::string under_process_key = outcome(def, texts);
    for (std::uint64_t seed : {1, 2}) {
      tok::ScopedHashSeed key(seed);
      EXPECT_EQ(outcome(def, texts), under_process_key) << "seed " << seed << " on " << def.substr(0, 200);
    }
  }
}

// The peak resident memory of the process grows by this much while `work` runs.
// None when the kernel does not let the peak be reset.
std::optional<std::size_t> peak_growth_bytes(const std::function<void()>& work) {
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";  // the peak restarts at the current resident size
  reset.close();
  if (!reset) return std::nullopt;
  const std::size_t before = testing::proc_status_kib("VmHWM:");
  work();
  return (testing::proc_status_kib("VmHWM:") - before) * 1024;
}

// Tables are sized from counts a definition announces before its entries are
// checked; a failed load must not pay for entries it never had.
TEST(HostileTables, FailedLoadsPeakNearTheirSize) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the race detector's shadow memory counts in the peak";
#endif
  constexpr std::size_t kEntries = 4 << 20;
  const std::string empty_lines(2 * kEntries, '\n');
  std::string zeros = "[0";
  for (std::size_t i = 1; i < kEntries; ++i) zeros += ",0";
  const std::string zero_merges = bpe_definition(R"({"a": 0})", zeros + "]");
  std::string same_key = "{";
  for (std::size_t i = 0; i < kEntries / 2; ++i) same_key += "\"\":0,";
  same_key = bpe_definition(same_key + "\"a\": \"x\"}", "[]");
  // Outside the tables: every value there is a node of the general tree.
  const std::string tiny_model = bpe_definition(R"({"a": 0})", "[]");
  auto with_member = [&](const std::string& member) { return "{" + member + ", " + tiny_model.substr(1); };
  const std::string zero_decoder = with_member(R"("decoder": )" + zeros + "]");
  const std::string zero_unknown = with_member(R"("unknown": )" + zeros + "]");
  std::string members = R"({"type": "NFC")";
  for (std::size_t i = 0; i < kEntries / 2; ++i) members += R"(,"":0)";
  const std::string wide_normalizer = with_member(R"("normalizer": )" + members + "}");
  struct Case {
    const char* name;
    std::size_t input_bytes;
    std::function<void()> load;
    const char* error;  // part of the message
  } cases[] = {
      {"merges.txt of empty lines", empty_lines.size(), [&] { tok::make_bpe_from_texts(R"({"a": 0})", empty_lines); },
       "line 1"},
      {"merges array of numbers", zero_merges.size(), [&] { Tokenizer::from_json(zero_merges); }, "BPE merge"},
      {"vocabulary of one key", same_key.size(), [&] { Tokenizer::from_json(same_key); }, "BPE vocab"},
      {"decoder array of zeros", zero_decoder.size(), [&] { Tokenizer::from_json(zero_decoder); }, "JSON values"},
      {"unknown member of zeros", zero_unknown.size(), [&] { Tokenizer::from_json(zero_unknown); }, "JSON values"},
      {"normalizer of many members", wide_normalizer.size(), [&] { Tokenizer::from_json(wide_normalizer); },
       "JSON values"},
  };
  for (const Case& c : cases) {
    std::string message;
    const std::optional<std::size_t> growth = peak_growth_bytes([&] {
      try {
        c.load();
      } catch (const Error& e) {
        message = e.message();
      }
    });
    if (!growth) GTEST_SKIP() << "the peak resident size cannot be reset here";
    EXPECT_THAT(message, ::testing::HasSubstr(c.error)) << c.name;
    EXPECT_LT(*growth, 3 * c.input_bytes) << c.name << ": the failed load's peak grew by " << *growth << " bytes";
  }
}

}  // namespace
}  // namespace talvorine
