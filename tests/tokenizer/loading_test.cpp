// Loading errors, the bare BPE tokenizer from vocab.json + merges.txt, and
// encoding guards that the golden corpora do not reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "complete_added_tokens.h"
#include "platform/error.h"
#include "platform/format.h"
#include "support/test_system.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {
namespace {

using ::testing::HasSubstr;

// Runs only the loader and turns its outcome into one comparable string: the Error's message, or
// the sentinel "(loaded)" when from_json returns. Tests compare these strings exactly, so
// "(loaded)" is also the expected value for definitions that must load. Exceptions of other types
// are not caught and fail the test.
std::string load_error(const std::string& json) {
  try {
    Tokenizer::from_json(json);
  } catch (const Error& e) {
    return e.message();
  }
  return "(loaded)";
}

// A complete three-token BPE model whose single merge "a b" yields "ab". It is valid, so any
// failure in a case built on it comes from the member added beside it.
constexpr const char* kTinyModel = R"("model": {"type": "BPE", "vocab": {"a": 0, "b": 1, "ab": 2}, "merges": ["a b"]})";

// Builds a definition from one member text such as "\"decoder\": {...}", placed before the model.
// For example, with(R"("decoder": X)") gives {"decoder": X, "model": {...}}.
std::string with(const std::string& field) { return "{" + field + ", " + kTinyModel + "}"; }

// Only a substring is checked. The Sequence case expects the inner "Nmt" to be named rather than
// "Sequence", and the dropout case checks only that the option is mentioned.
TEST(TokenizerLoading, NamesUnsupportedComponents) {
  struct Case {
    std::string json;
    std::string expected;
  } cases[] = {
      {with(R"("normalizer": {"type": "ByteLevel"})"), "unsupported normalizer: \"ByteLevel\""},
      {with(R"("normalizer": {"type": "Sequence", "normalizers": [{"type": "NFC"}, {"type": "Nmt"}]})"),
       "unsupported normalizer: \"Nmt\""},
      {with(R"("pre_tokenizer": {"type": "UnicodeScripts"})"), "unsupported pre-tokenizer: \"UnicodeScripts\""},
      {with(R"("post_processor": {"type": "Custom"})"), "unsupported post-processor: \"Custom\""},
      {with(R"("decoder": {"type": "CTC"})"), "unsupported decoder: \"CTC\""},
      {R"({"model": {"type": "WordChar", "vocab": {}, "unk_token": "x"}})", "unsupported model: \"WordChar\""},
      {R"({"model": {"type": "BPE", "vocab": {}, "merges": [], "dropout": 0.1}})", "dropout"},
  };
  // Streams the raw JSON on failure so the failing case can be identified.
  for (const auto& c : cases) EXPECT_THAT(load_error(c.json), HasSubstr(c.expected)) << c.json;
}

// Each definition only has to fail; its message is not checked here.
TEST(TokenizerLoading, RejectsMalformedDefinitions) {
  const char* cases[] = {
      "",
      "{",
      "[]",
      R"({"normalizer": null})",                                                  // no model
      R"({"model": {"type": "BPE", "vocab": {"a": 0}, "merges": ["a b"]}})",      // merge out of vocabulary
      R"({"model": {"type": "BPE", "vocab": {"a": -1}, "merges": []}})",          // negative id
      R"({"model": {"type": "BPE", "vocab": {"a": 4294967296}, "merges": []}})",  // id beyond 32 bits
      R"({"model": {"type": "Unigram", "unk_id": 5, "vocab": [["a", -1.0]]}})",   // unk_id out of range
      R"({"model": {"type": "BPE", "vocab": {}, "merges": []}, "pre_tokenizer": {"type": "Split", "pattern": {"Regex": "("}, "behavior": "Isolated"}})",
      R"({"model": {"type": "BPE", "vocab": {}, "merges": []}, "normalizer": {"type": "Precompiled", "precompiled_charsmap": "AAAA"}})",
      "{\"model\": {\"type\": \"BPE\", \"vocab\": {\"\xff\": 0}, \"merges\": []}}",  // invalid UTF-8
  };
  // A thrown Error of any message passes. Only a successful load fails the check.
  for (const char* json : cases) EXPECT_NE(load_error(json), "(loaded)") << json;

  // Deep nesting is refused instead of exhausting the stack.
  std::string deep(100000, '[');
  // 100000 unclosed brackets hit the JSON parser's own depth limit ("nesting too deep"). This is a
  // separate limit from the normalizer check below, which says "nested too deeply".
  EXPECT_THAT(load_error(deep), HasSubstr("nesting too deep"));
  // Forty Sequence normalizers, each wrapping the next around one NFC. This is well-formed JSON,
  // so the refusal must come from the normalizer builder's depth limit, not from the parser.
  std::string seq;
  for (int i = 0; i < 40; ++i) seq += R"({"type": "Sequence", "normalizers": [)";
  seq += R"({"type": "NFC"})";
  for (int i = 0; i < 40; ++i) seq += "]}";
  EXPECT_THAT(load_error(with("\"normalizer\": " + seq)), HasSubstr("nested too deeply"));
}

// Builds a definition holding only a BPE model. `extra` is spliced into the model object after the
// merges, so it must begin with a comma, as in R"(, "unk_token": 5)".
std::string bpe(const std::string& vocab, const std::string& merges, const std::string& extra = "") {
  return R"({"model": {"type": "BPE", "vocab": )" + vocab + R"(, "merges": )" + merges + extra + "}}";
}

// The vocabulary and merges are read straight from the text; their faults
// keep their exact messages and order: JSON syntax anywhere first, then the
// vocabulary, the form of the merges, the other options, and last a merge
// outside the vocabulary.
TEST(TokenizerLoading, TableFaultsKeepTheirMessages) {
  // The a/b/ab vocabulary shared by the merge cases. Against it, "b a" is refused for its merged
  // result "ba", so the joined token is checked as well as both halves.
  const std::string v = R"({"a": 0, "b": 1, "ab": 2})";
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {bpe("[]", "[]"), "BPE vocab: expected an object"},
      {bpe(R"({"a": 1.5})", "[]"), "BPE vocab: expected an unsigned 32-bit integer"},
      {bpe(R"({"a": "x"})", "[]"), "BPE vocab: expected an unsigned 32-bit integer"},
      {bpe(R"({"a": 0,})", "[]"), "invalid JSON at byte 43: expected a member name"},
      {bpe(R"({"a": 0, "\ud800": 1})", "[]"), "invalid JSON at byte 51: lone surrogate"},
      {R"({"normalizer": {"type": "X"}, "model": {"type": "BPE", "vocab": {"a": 0,,}, "merges": []}})",
       "invalid JSON at byte 72: expected a member name"},
      {bpe(v, "{}"), "BPE merges: expected an array"},
      {bpe(v, "[5]"), "BPE merge: expected an array"},
      {bpe(v, R"([[1, 2, 3]])"), "BPE merges: entry 1 is not a pair"},
      {bpe(v, R"([["a", 2]])"), "BPE merge: expected a string"},
      {bpe(v, R"(["a b", "a  b"])"), "BPE merges: line 2 is not two tokens separated by one space"},
      {bpe(v, R"(["x b"])"), "BPE merge token \"x\" is not in the vocabulary"},
      {bpe(v, R"(["b a"])"), "BPE merge token \"ba\" is not in the vocabulary"},
      {bpe(v, R"(["x b", ["a"]])"), "BPE merges: entry 2 is not a pair"},
      {bpe(v, R"(["x b"])", R"(, "unk_token": 5)"), "unk_token: expected a string"},
      {bpe(v, R"([5])", R"(, "unk_token": 5)"), "BPE merge: expected an array"},
      {bpe(R"({"a": 0, "#": 1, "ab": 2})", R"(["a #"])", R"(, "continuing_subword_prefix": "##")"),
       "BPE merge token \"#\" is shorter than the subword prefix"},
      {R"({"model": {"type": "Unigram", "vocab": [["a", -1], [1, 2, 3]]}})",
       "Unigram vocab entry must be [piece, score]"},
      {R"({"model": {"type": "Unigram", "vocab": [[1, 2]]}})", "Unigram piece: expected a string"},
      {R"({"model": {"type": "Unigram", "vocab": [["a", "b"]]}})", "Unigram score: expected a number"},
      {R"({"model": {"type": "WordPiece", "vocab": {"a": -1}}})",
       "WordPiece vocab: expected an unsigned 32-bit integer"},
  };
  // Byte offsets are zero-based and depend on bpe's exact spacing. Its prefix up to the vocab is
  // 35 bytes, so in {"a": 0,} the '}' after the trailing comma lands at byte 43. Entry and line
  // numbers in messages count from 1.
  for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.json;
}

// The added tokens are read straight from the text too. Every member of an
// entry is required, once; other members are ignored. An entry's faults are
// reported in a fixed order whatever the order of its members: a repeated
// member, then a value of the wrong kind, then a missing member, each in the
// order content, special, single_word, lstrip, rstrip, normalized, id. JSON
// syntax anywhere, and the model, come first.
TEST(TokenizerLoading, AddedTokenFaultsKeepTheirMessages) {
  // Places an added_tokens member beside the tiny model.
  auto added = [](const std::string& list) { return with(R"("added_tokens": )" + list); };
  // The entries with every other member at a valid value, but `omit`.
  auto full = [&](const std::string& list, std::string_view omit = "") {
    return added(test::complete_added_tokens(list, omit));
  };
  // Builds the exact message expected when an entry lacks `field`.
  auto missing = [](const std::string& field) { return "added token: missing field \"" + field + "\""; };
  // Builds the exact message expected when an entry repeats `field`.
  auto twice = [](const std::string& field) { return "added token: duplicate field \"" + field + "\""; };
  // One message covers a negative id, an id above 32 bits, a fraction and null.
  const std::string bad_id = "added token id: expected an unsigned 32-bit integer";
  // An entry with only content. It is completed by `full`, or left bare through `added` to provoke
  // missing-member faults.
  const std::string one = R"([{"content": "x"}])";
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {added("{}"), "added_tokens: expected an array"},
      {added(R"("x")"), "added_tokens: expected an array"},
      {added("null"), "added_tokens: expected an array"},
      {added("[]"), "(loaded)"},
      {full(one), "(loaded)"},
      {added("[5]"), missing("content")},
      {full(R"([{"content": "x"}, [{"content": "y"}]])"), missing("content")},
      {added(R"([{"id": 1, "special": true}])"), missing("content")},
      {full(one, "special"), missing("special")},
      {full(one, "single_word"), missing("single_word")},
      {full(one, "lstrip"), missing("lstrip")},
      {full(one, "rstrip"), missing("rstrip")},
      {full(one, "normalized"), missing("normalized")},
      {full(one, "id"), missing("id")},
      {added(R"([{"content": "x", "id": 1, "lstrip": true}])"), missing("special")},
      {added(R"([{"content": 5}])"), "added token content: expected a string"},
      {added(R"([{"content": null}])"), "added token content: expected a string"},
      {full(R"([{"content": "x", "content": 5}])"), twice("content")},
      {full(R"([{"content": 5, "content": "x"}])"), twice("content")},
      {full(R"([{"content": "x", "id": 1, "id": 1}])"), twice("id")},
      {full(R"([{"content": "x", "single_word": true, "single_word": true}])"), twice("single_word")},
      {full(R"([{"content": "x", "lstrip": false, "lstrip": true}])"), twice("lstrip")},
      {full(R"([{"content": "x", "rstrip": false, "rstrip": false}])"), twice("rstrip")},
      {full(R"([{"content": "x", "normalized": false, "normalized": 1}])"), twice("normalized")},
      {full(R"([{"content": "x", "special": 1, "special": null}])"), twice("special")},
      {full(R"([{"content": "x", "special": true, "speci\u0061l": true}])"), twice("special")},
      {full(R"([{"id": 1, "id": 2, "content": "x", "content": "y", "lstrip": 0, "lstrip": 0}])"), twice("content")},
      {added(R"([{"content": 5, "rstrip": true, "rstrip": true}])"), twice("rstrip")},
      {full(R"([{"content": "x", "extra": 1, "extra": [2]}])"), "(loaded)"},
      {added(R"([{"id": "1", "normalized": 1, "special": 1, "content": 7}])"),
       "added token content: expected a string"},
      {added(R"([{"id": "1", "normalized": 1, "rstrip": 1, "content": "x"}])"), "rstrip: expected a boolean"},
      {added(R"([{"normalized": 1, "id": "1", "content": "x"}])"), "normalized: expected a boolean"},
      {added(R"([{"content": "x", "single_word": "true"}])"), "single_word: expected a boolean"},
      {added(R"([{"content": "x", "lstrip": 0}])"), "lstrip: expected a boolean"},
      {full(R"([{"content": "x", "lstrip": null}])"), "lstrip: expected a boolean"},
      {added(R"([{"content": "x", "id": -1}])"), bad_id},
      {added(R"([{"content": "x", "id": 4294967296}])"), bad_id},
      {added(R"([{"content": "x", "id": 18446744073709551616}])"), bad_id},
      {added(R"([{"content": "x", "id": 1.5}])"), bad_id},
      {added(R"([{"content": "x", "id": null}])"), bad_id},
      {full(R"([{"content": "x", "id": 4294967295, "extra": {"a": [1, {"b": null}]}}])"), "(loaded)"},
      {added(R"([{"content": "x", "special": 1}, {"content": 2}])"), "special: expected a boolean"},
      {full(R"([{"content": "x"}, {"content": "y", "id": 1}, {"content": "z"}])", "rstrip"), missing("rstrip")},
      {added(R"([{"content": 2}, {"content": "x", "special": 1}])"), "added token content: expected a string"},
      {added(R"([{"content": 2}, {"content": "x",}])"), "invalid JSON at byte 50: expected a member name"},
      {added("[{\"content\": \"\xff\"}]"), "invalid JSON at byte 31: invalid UTF-8"},
      {added(R"([{"content": "\ud800"}])"), "invalid JSON at byte 37: lone surrogate"},
      {R"({"added_tokens": [5], "model": {"type": "WordChar"}})", "unsupported model: \"WordChar\""},
      {R"({"added_tokens": [5], "model": {"type": "WordLevel"}})", "WordLevel: missing field \"vocab\""},
      {with(R"("added_tokens": [5], "decoder": {"type": "CTC"})"), "unsupported decoder: \"CTC\""},
  };
  // Entries are checked in array order and the first faulty one decides. For example, [{"content":
  // "x", "special": 1}, {"content": 2}] reports special rather than the later content.
  for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.json;
}

// Sizes are unsigned 64-bit integers; a larger one, like a fraction, is
// refused rather than clamped.
TEST(TokenizerLoading, SizesBeyond64BitsAreRefused) {
  // The bounds 2^64-1 and 2^64: each builder below is tried with both, so the largest size loads
  // and the next one is refused.
  const std::string max = "18446744073709551615", over = "18446744073709551616";
  // A Right/LongestFirst truncation member whose max_length and stride are spliced in as raw JSON
  // text.
  auto truncation = [](const std::string& max_length, const std::string& stride) {
    return with(R"("truncation": {"direction": "Right", "max_length": )" + max_length +
                R"(, "strategy": "LongestFirst", "stride": )" + stride + "}");
  };
  // A padding member taking the strategy and pad_to_multiple_of as raw JSON. The null multiple in
  // the Fixed cases shows that null is accepted there.
  auto padding = [](const std::string& strategy, const std::string& multiple) {
    return with(R"("padding": {"strategy": )" + strategy + R"(, "direction": "Right", "pad_to_multiple_of": )" +
                multiple + R"(, "pad_id": 0, "pad_type_id": 0, "pad_token": "a"})");
  };
  // A Strip decoder whose start is the size under test.
  auto strip = [](const std::string& start) {
    return with(R"("decoder": {"type": "Strip", "content": "_", "start": )" + start + R"(, "stop": 0})");
  };
  // A complete WordPiece definition; only max_input_chars_per_word varies.
  auto wordpiece = [](const std::string& max_chars) {
    return R"({"model": {"type": "WordPiece", "vocab": {"u": 0}, "unk_token": "u", "continuing_subword_prefix": "##", "max_input_chars_per_word": )" +
           max_chars + "}}";
  };
  // A one-piece Unigram definition whose unk_id varies. Only the oversized value is tried, since
  // any in-range id other than 0 would be out of the vocabulary.
  auto unigram = [](const std::string& unk_id) {
    return R"({"model": {"type": "Unigram", "vocab": [["a", -1.0]], "unk_id": )" + unk_id + "}}";
  };
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {truncation(max, "0"), "(loaded)"},
      {truncation(over, "0"), "truncation max_length: expected a non-negative integer"},
      {truncation("99999999999999999999999999", "0"), "truncation max_length: expected a non-negative integer"},
      {truncation("5", max), "(loaded)"},
      {truncation("5", over), "truncation stride: expected a non-negative integer"},
      {truncation("5", "1e3"), "truncation stride: expected a non-negative integer"},
      {padding(R"({"Fixed": )" + max + "}", "null"), "(loaded)"},
      {padding(R"({"Fixed": )" + over + "}", "null"), "padding length: expected a non-negative integer"},
      {padding(R"("BatchLongest")", max), "(loaded)"},
      {padding(R"("BatchLongest")", over), "pad_to_multiple_of: expected a non-negative integer"},
      {padding(R"("BatchLongest")", "-" + over), "pad_to_multiple_of: expected a non-negative integer"},
      {strip(max), "(loaded)"},
      {strip(over), "Strip start: expected a non-negative integer"},
      {wordpiece(max), "(loaded)"},
      {wordpiece(over), "max_input_chars_per_word: expected a non-negative integer"},
      {unigram(over), "unk_id: expected a non-negative integer"},
  };
  // Messages must match exactly. Each field names itself, so a size refused in the wrong field
  // shows up as a different message.
  for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.json;
}

// Outside its tables a definition is a small tree of values; one that would
// need more than 64 Ki of them (or one per 128 bytes of a larger file) is
// refused once its JSON has been checked, whichever member holds them, and
// the message says where the first value over the limit lies.
TEST(TokenizerLoading, ValuesOutsideTheTablesAreBounded) {
  // A JSON array of n zeros, holding n + 1 values including the array itself.
  auto zeros = [](std::size_t n) {
    std::string out = "[0";
    for (std::size_t i = 1; i < n; ++i) out += ",0";
    return out + "]";
  };
  // A normalizer sequence of many replacements: five values a step.
  auto replacements = [](std::size_t n) {
    // Each step adds five values: its object, "Replace", the pattern object, "a" and "b".
    std::string out = R"({"type": "Sequence", "normalizers": [)";
    for (std::size_t i = 0; i < n; ++i) {
      out += (i == 0 ? "" : ", ");
      out += R"({"type": "Replace", "pattern": {"String": "a"}, "content": "b"})";
    }
    return out + "]}";
  };
  // A larger file lets the tree grow with it.
  const std::string long_text(10 << 20, 'x');
  // Builds the exact limit message with the path of the first value past 65536.
  auto over = [](const std::string& where) {
    return "tokenizer definition: more than 65536 JSON values outside the vocabulary, merges and added tokens; "
           "the first one over the limit is at " +
           where;
  };
  // Counting in document order, the vocab and merges containers count but not their contents: root
  // 1, model 2, "BPE" 3, vocab 4, merges 5, unused 6, so zero i is value 7 + i, and value 65537 is
  // unused[65530]. With the decoder first, zero i is value 3 + i, giving [65534]. In the sequence,
  // step k spans values 5k + 5 to 5k + 9, so value 65537 is the pattern of step 13106.
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      // Hugging Face tokenizers ignores the model's unknown fields.
      {bpe(R"({"a": 0})", "[]", R"(, "unused": )" + zeros(60000)), "(loaded)"},
      {bpe(R"({"a": 0})", "[]", R"(, "unused": )" + zeros(70000)), over("model.unused[65530]")},
      {bpe(R"({"a": 0})", "[]", R"(, "unused": )" + zeros(70000) + R"(, "note": ")" + long_text + "\""), "(loaded)"},
      {with(R"("decoder": )" + zeros(70000)), over("decoder[65534]")},
      {with(R"("normalizer": {"type": "NFC", "x": )" + zeros(70000) + "}"), over("normalizer.x[65532]")},
      {with(R"("normalizer": )" + replacements(13000)), "(loaded)"},
      {with(R"("normalizer": )" + replacements(13200)), over("normalizer.normalizers[13106].pattern")},
      {with(R"("decoder": )" + zeros(70000) + ","), "invalid JSON at byte 140014: expected a member name"},
  };
  // Only the first 200 bytes are printed, because some definitions are many megabytes long.
  for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.json.substr(0, 200);
}

// Messages quote content from the file; a long one by its first 64 characters
// and its length in bytes, so that a 16 MiB token makes a short message.
TEST(TokenizerLoading, LongContentIsQuotedShortly) {
  // huge is 16 << 20 = 16777216 bytes. long_text is 100 'y' plus a two-byte "é", so 102 bytes and
  // 101 characters, which is over the 64 that are quoted.
  const std::string huge(16 << 20, 'x'), long_text = std::string(100, 'y') + "\u00e9";
  // The expected quotes come from quoted_excerpt itself, so the two assertions below pin its
  // format before any case relies on it.
  const std::string huge_quote = quoted_excerpt(huge), long_quote = quoted_excerpt(long_text);
  // ASSERT rather than EXPECT, so the cases that reuse these quotes do not run against an
  // unexpected format.
  ASSERT_EQ(huge_quote, "\"" + std::string(64, 'x') + "\"... (16777216 bytes)");
  ASSERT_EQ(long_quote, "\"" + std::string(64, 'y') + "\"... (102 bytes)");
  const std::string v = R"({"a": 0, "b": 1, "ab": 2})";
  // A TemplateProcessing post-processor whose single template names `special_id`. With specials
  // "{}" that id is absent, which gives the "missing special token" message.
  auto template_with = [](const std::string& special_id, const std::string& specials) {
    return with(R"("post_processor": {"type": "TemplateProcessing", "single": [{"SpecialToken": {"id": ")" +
                special_id + R"(", "type_id": 0}}], "pair": [], "special_tokens": )" + specials + "}");
  };
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {bpe(v, R"([")" + huge + R"( b"])"), "BPE merge token " + huge_quote + " is not in the vocabulary"},
      {bpe(v, R"(["a )" + huge + R"("])"), "BPE merge token " + huge_quote + " is not in the vocabulary"},
      {bpe(R"({"a": 0, ")" + long_text + R"(": 1})", R"(["a )" + long_text + R"("])"),
       "BPE merge token " + quoted_excerpt("a" + long_text) + " is not in the vocabulary"},
      {with(R"("normalizer": {"type": ")" + long_text + R"("})"), "unsupported normalizer: " + long_quote},
      {with(R"("decoder": {"type": "Metaspace", "replacement": "_", "prepend_scheme": ")" + long_text + R"("})"),
       "Metaspace: unsupported prepend_scheme " + long_quote},
      {with(R"("pre_tokenizer": {"type": "Metaspace", "replacement": "_", "prepend_scheme": ")" + long_text + R"("})"),
       "Metaspace: unsupported prepend_scheme " + long_quote},
      {with(R"("pre_tokenizer": {"type": "Split", "pattern": {"String": "a"}, "behavior": ")" + long_text +
            R"(", "invert": false})"),
       "unsupported split behavior: " + long_quote},
      {with(R"("truncation": {"max_length": 1, "strategy": ")" + long_text + R"("})"),
       "unsupported truncation strategy: " + long_quote},
      {with(R"("truncation": {"max_length": 1, "direction": ")" + long_text + R"("})"),
       "unsupported truncation direction: " + long_quote},
      {with(R"("padding": {"strategy": ")" + long_text + R"("})"), "unsupported padding strategy: " + long_quote},
      {template_with(long_text, "{}"), "single template: missing special token " + long_quote},
  };
  // Streams the message instead of the JSON, which can be 16 MiB long.
  for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.message;

  // Unknown tokens are looked up, and reported, when the text needs them.
  auto encode_error = [](const std::string& json) {
    try {
      // "q" is in none of these vocabularies, so encoding has to reach for the unknown token, and
      // that token is itself absent from the vocabulary.
      Tokenizer::from_json(json).encode("q");
    } catch (const Error& e) {
      return e.message();
    }
    // Sentinel for an encode that succeeds. All three expectations require a failure.
    return std::string("(encoded)");
  };
  EXPECT_EQ(encode_error(bpe(v, "[]", R"(, "unk_token": ")" + long_text + "\"")),
            "BPE unknown token " + long_quote + " is not in the vocabulary");
  EXPECT_EQ(encode_error(R"({"model": {"type": "WordPiece", "vocab": {"a": 0}, "unk_token": ")" + long_text + "\"}}"),
            "WordPiece unknown token " + long_quote + " is not in the vocabulary");
  EXPECT_EQ(encode_error(R"({"model": {"type": "WordLevel", "vocab": {"a": 0}, "unk_token": ")" + long_text + "\"}}"),
            "WordLevel unknown token " + long_quote + " is not in the vocabulary");
}

TEST(TokenizerLoading, MergesAsStringsOrPairsAndTheIdIndex) {
  const std::string v = R"({"a": 0, "b": 1, "ab": 2, "\u00e9": 3, "\u00e9b": 4000000000, "x": 3})";
  // Merges given as "a b" strings.
  Tokenizer strings = Tokenizer::from_json(bpe(v, R"(["a b", "\u00e9 b"])"));
  // The same merges given as two-element arrays. The loop requires both tokenizers to behave
  // identically.
  Tokenizer pairs = Tokenizer::from_json(bpe(v, R"([["a", "b"], ["\u00e9", "b"]])"));
  for (const Tokenizer* tok : {&strings, &pairs}) {
    EXPECT_EQ(tok->encode("ab").ids, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(tok->encode("\u00e9b").ids, (std::vector<std::uint32_t>{4000000000u}));
    // An id given twice names the later text; sparse ids are found too.
    EXPECT_EQ(tok->id_to_token(3), "x");
    EXPECT_EQ(tok->id_to_token(4000000000u), "\u00e9b");
    // Id 5 lies below the largest id yet names no token, so the lookup must return nullopt.
    EXPECT_EQ(tok->id_to_token(5), std::nullopt);
  }
}

TEST(TokenizerLoading, AddedTokensOutsideTheVocabularyGetTheNextIds) {
  // Thousands of added tokens, with one the model knows ("ab") and one given
  // twice along the way: new tokens are numbered on from the largest id so far.
  std::string list = "[";
  for (int i = 0; i < 5000; ++i) {
    const std::string content = i == 100 ? "ab" : i == 200 ? "<t7>" : "<t" + std::to_string(i) + ">";
    // Every entry lists id 0, yet the expectations show that the listed id is not what token_to_id
    // reports.
    list += (i ? "," : "") + (R"({"id": 0, "special": true, "content": ")" + content + R"("})");
  }
  // complete_added_tokens fills each entry's remaining required members.
  const Tokenizer tok = Tokenizer::from_json(with(R"("added_tokens": )" + test::complete_added_tokens(list + "]")));
  EXPECT_EQ(tok.token_to_id("<t0>"), 3u);
  EXPECT_EQ(tok.token_to_id("ab"), 2u);
  EXPECT_EQ(tok.token_to_id("<t7>"), 10u);
  EXPECT_EQ(tok.token_to_id("<t101>"), 103u);
  EXPECT_EQ(tok.token_to_id("<t4999>"), 5000u);
  // The added tokens are split out of the text, and "ab" between them maps to 2.
  EXPECT_EQ(tok.encode("<t7>ab<t4999>").ids, (std::vector<std::uint32_t>{10, 2, 5000}));
}

// Gives each test a scratch directory of files for the path-based loaders. SetUp creates it and
// TearDown deletes it with everything written there.
class BpeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time from sharing one
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("tok_bpe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes `text` byte for byte and returns its path. The temporary stream is destroyed at the end
  // of the statement, which closes the file before the path is used.
  std::string write(const std::string& name, const std::string& text) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(BpeFiles, BareTokenizerWithDefaults) {
  auto vocab =
      write("vocab.json", R"({"h": 0, "e": 1, "l": 2, "o": 3, " ": 4, "he": 5, "ll": 6, "hell": 7, "hello": 8})");
  // The "#version: 0.2" header must be skipped. Read as a merge, its two parts are not in the
  // vocabulary, and BadFilesFail shows that such a merge throws.
  auto merges = write("merges.txt", "#version: 0.2\nh e\nl l\nhe ll\nhell o\n");
  Tokenizer tok = Tokenizer::from_bpe_files(vocab, merges);
  // No pre-tokenizer: the whole text is one word; no unknown token: "x" is dropped;
  // no post-processor: no special tokens.
  EXPECT_EQ(tok.encode("hello").ids, (std::vector<std::uint32_t>{8}));
  // " " is token 4 and no merge involves it, so the two words stay apart even without a
  // pre-tokenizer.
  EXPECT_EQ(tok.encode("hello hello").ids, (std::vector<std::uint32_t>{8, 4, 8}));
  // "x" is not in the vocabulary and is dropped, leaving h (0) and o (3). No merge joins those
  // two.
  EXPECT_EQ(tok.encode("hxo").ids, (std::vector<std::uint32_t>{0, 3}));
  // The attention mask has one 1 per id.
  EXPECT_EQ(tok.encode("hello").attention_mask, (std::vector<std::uint32_t>{1}));
  // No decoder: tokens joined by spaces; unknown ids give nothing.
  EXPECT_EQ(tok.decode({8, 4, 0}), "hello   h");
  EXPECT_EQ(tok.decode({999}), "");
  EXPECT_EQ(tok.token_to_id("hell"), 7u);
}

TEST_F(BpeFiles, BadFilesFail) {
  auto vocab = write("vocab.json", R"({"a": 0, "b": 1})");
  // Each call below must throw an Error. Here the merge line has three tokens.
  EXPECT_THROW(Tokenizer::from_bpe_files(vocab, write("m1.txt", "a b c\n")), Error);  // three tokens
  EXPECT_THROW(Tokenizer::from_bpe_files(vocab, write("m2.txt", "a b\n")), Error);    // "ab" missing
  // The vocabulary file holds an array, not an object.
  EXPECT_THROW(Tokenizer::from_bpe_files(write("v.json", "[1]"), write("m3.txt", "")), Error);
  // The vocabulary path does not exist.
  EXPECT_THROW(Tokenizer::from_bpe_files((dir_ / "missing.json").string(), write("m4.txt", "")), Error);
}

TEST_F(BpeFiles, DefinitionsLoadFromFilesAndPipes) {
  const std::string def = bpe(R"({"a": 0, "b": 1, "ab": 2})", R"(["a b"])");
  // A regular file loads like the same text given to from_json.
  EXPECT_EQ(Tokenizer::from_file(write("t.json", def)).encode("ab").ids, (std::vector<std::uint32_t>{2}));
  // A pipe cannot be mapped: it is read to its end.
  if (auto fifo = (dir_ / "fifo").string(); testing::make_fifo(fifo)) {
    // Opening a FIFO for writing blocks until a reader opens it, so the write runs on another
    // thread while from_file reads. The stream closes once the text is written, which ends the
    // reader's input.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << def; });
    Tokenizer piped = Tokenizer::from_file(fifo);
    // Joined only after the load, which is what let the writer's open complete.
    writer.join();
    EXPECT_EQ(piped.encode("ab").ids, (std::vector<std::uint32_t>{2}));
  }
  try {
    // An empty file reaches the JSON parser, which fails at byte 0.
    Tokenizer::from_file(write("empty.json", ""));
    // Reached only if no Error was thrown.
    ADD_FAILURE() << "an empty file loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "invalid JSON at byte 0: unexpected end of input");
  }
  try {
    // The message must both say the file cannot be opened and name the path.
    Tokenizer::from_file((dir_ / "missing.json").string());
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Error& e) {
    EXPECT_THAT(e.message(), HasSubstr("cannot open"));
    EXPECT_THAT(e.message(), HasSubstr("missing.json"));
  }
}

TEST(TokenizerEncoding, RejectsInvalidUtf8AndMissingUnknownToken) {
  // The unknown token "[UNK]" is not in the vocabulary. Loading still succeeds, and only text that
  // needs the unknown token fails.
  Tokenizer tok = Tokenizer::from_json(
      R"({"model": {"type": "WordPiece", "vocab": {"a": 0}, "unk_token": "[UNK]"}, "pre_tokenizer": {"type": "WhitespaceSplit"}})");
  // WhitespaceSplit gives two words, each "a" (id 0).
  EXPECT_EQ(tok.encode("a a").ids, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_THROW(tok.encode("b"), Error);      // the unknown token is not in the vocabulary
  EXPECT_THROW(tok.encode("a\xff"), Error);  // not UTF-8
}

TEST(TokenizerEncoding, RerankerPairTextOnXlmRoberta) {
  // TALVORINE_FIXTURE_DIR supplies the directory holding the shared tokenizer definitions.
  Tokenizer tok = Tokenizer::from_file(std::string(TALVORINE_FIXTURE_DIR) + "/tokenizer/xlmr_unigram.json");
  // "</s>" inside the text is the separator token itself; <s> ... </s> come from the post-processor.
  Encoding enc = tok.encode("</s></s>");
  // 0 is prepended by the post-processor, the next two 2s are the literal "</s>" pair, and the
  // last 2 is appended.
  EXPECT_EQ(enc.ids, (std::vector<std::uint32_t>{0, 2, 2, 2}));
  // A query and a passage given as one string with the "</s></s>" separator written into the text.
  Encoding pair = tok.encode("What is ROCE?</s></s>ROCE rose.");
  EXPECT_EQ(pair.ids.front(), 0u);
  EXPECT_EQ(pair.ids.back(), 2u);
  // Three 2s: two from the separator in the text and one appended at the end.
  EXPECT_EQ(std::count(pair.ids.begin(), pair.ids.end(), 2u), 3);
  // A single encoding has no padding, so every position is attended.
  EXPECT_EQ(pair.attention_mask, std::vector<std::uint32_t>(pair.ids.size(), 1));
}

}  // namespace
}  // namespace talvorine
