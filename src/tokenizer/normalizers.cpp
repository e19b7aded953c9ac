/*
 * Each normalizer rewrites the whole string in place, and make_normalizer builds one from its
 * definition by the "type" string. Sequence runs its items in definition order, each on the
 * previous one's output. It builds them recursively, with a depth that check_depth bounds. Missing
 * flags default here: Strip strips neither side, and BertNormalizer cleans text, spaces Chinese
 * characters and lowercases.
 */
#include "tokenizer/normalizers.h"

#include <vector>

#include "platform/error.h"
#include "tokenizer/component.h"
#include "tokenizer/pattern.h"
#include "tokenizer/precompiled.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

class UnicodeForm final : public Normalizer {
 public:
  explicit UnicodeForm(NormForm form) : form_(form) {}
  void normalize(std::string& text) const override { text = normalize_form(text, form_); }

 private:
  NormForm form_;
};

class Lowercase final : public Normalizer {
 public:
  void normalize(std::string& text) const override { text = lowercase(text); }
};

class Strip final : public Normalizer {
 public:
  Strip(bool left, bool right) : left_(left), right_(right) {}
  void normalize(std::string& text) const override {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Whole code points are decoded from the front and skipped while they are white space; `begin`
    // moves only past a white-space one.
    if (left_) {
      while (begin < end) {
        std::size_t i = begin;
        if (!is_whitespace(next_code_point(text, i))) break;
        begin = i;
      }
    }
    if (right_) {
      // The start of the last code point is found by stepping back over continuation bytes
      // (10xxxxxx), never past `begin`, so the two scans cannot cross; for text ending in the two
      // bytes of "é", the scan steps back one byte to its lead byte.
      while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        if (!is_whitespace(next_code_point(text, i))) break;
        end = start;
      }
    }
    // Text that is empty or all white space leaves begin == end and becomes empty.
    text = text.substr(begin, end - begin);
  }

 private:
  bool left_, right_;
};

class Replace final : public Normalizer {
 public:
  Replace(Pattern pattern, std::string content) : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void normalize(std::string& text) const override { text = pattern_.replace_all(text, content_); }

 private:
  Pattern pattern_;
  std::string content_;
};

class Prepend final : public Normalizer {
 public:
  explicit Prepend(std::string prefix) : prefix_(std::move(prefix)) {}
  void normalize(std::string& text) const override {
    // Empty text stays empty; nothing is prepended to it.
    if (!text.empty()) text.insert(0, prefix_);
  }

 private:
  std::string prefix_;
};

class BertNormalizer final : public Normalizer {
 public:
  BertNormalizer(bool clean_text, bool chinese, bool strip_accents, bool lower)
      : clean_text_(clean_text), chinese_(chinese), strip_accents_(strip_accents), lower_(lower) {}

  void normalize(std::string& text) const override {
    // Cleaning and Chinese spacing share one pass over the code points; accent stripping and
    // lowercasing follow in that order, each over the whole result.
    if (clean_text_ || chinese_) {
      std::string out;
      out.reserve(text.size());
      std::size_t i = 0;
      while (i < text.size()) {
        char32_t c = next_code_point(text, i);
        if (clean_text_) {
          // Control characters go first, the white-space ones (U+000B, U+000C,
          // U+0085) included; tab, line feed and carriage return stay as white space.
          if (is_bert_control(c)) continue;
          if (is_bert_whitespace(c)) c = ' ';
        }
        if (chinese_ && is_chinese_char(c)) {
          // Each Chinese character gets a space on either side, so two in a row end up two spaces
          // apart.
          out += ' ';
          append_utf8(out, c);
          out += ' ';
        } else {
          append_utf8(out, c);
        }
      }
      text = std::move(out);
    }
    if (strip_accents_) {
      // Accents are stripped by decomposing to NFD and dropping every nonspacing mark: "é" becomes
      // "e" plus U+0301, and only the "e" is kept, so the text stays in decomposed form
      // afterwards.
      std::string decomposed = normalize_form(text, NormForm::NFD);
      std::string out;
      out.reserve(decomposed.size());
      std::size_t i = 0;
      while (i < decomposed.size()) {
        std::size_t at = i;
        if (!is_nonspacing_mark(next_code_point(decomposed, i))) {
          // The bytes of each kept code point are copied straight from `decomposed`, from `at` up
          // to the position after decoding.
          out.append(decomposed, at, i - at);
        }
      }
      text = std::move(out);
    }
    if (lower_) text = lowercase(text);
  }

 private:
  bool clean_text_, chinese_, strip_accents_, lower_;
};

class Sequence final : public Normalizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Normalizer>> items) : items_(std::move(items)) {}
  void normalize(std::string& text) const override {
    for (const auto& n : items_) n->normalize(text);
  }

 private:
  std::vector<std::unique_ptr<Normalizer>> items_;
};

}  // namespace

std::unique_ptr<Normalizer> make_normalizer(const Json& def, int depth) {
  check_depth(depth, "normalizer");
  const std::string& type = component_type(def, "normalizer");
  if (type == "NFC") return std::make_unique<UnicodeForm>(NormForm::NFC);
  if (type == "NFD") return std::make_unique<UnicodeForm>(NormForm::NFD);
  if (type == "NFKC") return std::make_unique<UnicodeForm>(NormForm::NFKC);
  if (type == "NFKD") return std::make_unique<UnicodeForm>(NormForm::NFKD);
  if (type == "Lowercase") return std::make_unique<Lowercase>();
  if (type == "Strip") {
    return std::make_unique<Strip>(bool_or(def, "strip_left", false), bool_or(def, "strip_right", false));
  }
  if (type == "Replace") {
    return std::make_unique<Replace>(Pattern::from_json(required(def, "pattern", "Replace"), "Replace pattern"),
                                     required(def, "content", "Replace").as_string("Replace content"));
  }
  if (type == "Prepend") {
    return std::make_unique<Prepend>(required(def, "prepend", "Prepend").as_string("Prepend"));
  }
  if (type == "Precompiled") return make_precompiled(def);
  if (type == "BertNormalizer") {
    bool lower = bool_or(def, "lowercase", true);
    // strip_accents follows lowercase when it is missing or null, so a lowercasing definition
    // strips accents unless it says false.
    bool strip = lower;
    if (const Json* s = def.find("strip_accents"); s != nullptr && !s->is_null()) {
      strip = s->as_bool("strip_accents");
    }
    return std::make_unique<BertNormalizer>(bool_or(def, "clean_text", true),
                                            bool_or(def, "handle_chinese_chars", true), strip, lower);
  }
  if (type == "Sequence") {
    std::vector<std::unique_ptr<Normalizer>> items;
    for (const Json& item : required(def, "normalizers", "Sequence").as_array("normalizers")) {
      // Nested items get depth + 1, so check_depth sees how deep a chain of Sequence objects goes.
      items.push_back(make_normalizer(item, depth + 1));
    }
    return std::make_unique<Sequence>(std::move(items));
  }
  unsupported("normalizer", type);
}

}  // namespace talvorine::tok
