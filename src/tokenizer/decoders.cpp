/*
 * Turns a list of token strings back into text. Each decoder class rewrites the whole list in
 * place through decode_chain, and make_decoder picks one from the "type" of a JSON definition and
 * checks its fields. A Sequence runs its children in order on the same list, so each one sees the
 * output of the one before. ByteLevel and Fuse collapse the list to one string, so any decoder
 * after them that depends on position sees only index 0. replace_all is the substring substitution
 * they share.
 */
#include "tokenizer/decoders.h"

#include "platform/error.h"
#include "platform/format.h"
#include "platform/text.h"
#include "tokenizer/byte_level.h"
#include "tokenizer/component.h"
#include "tokenizer/pattern.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

// ByteFallback emits this once for each byte of a run of bytes that is not valid UTF-8.
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// Builds a new string in one left-to-right pass over non-overlapping matches, and never rescans
// replaced text: "aaa" with "aa" replaced by "b" gives "ba".
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty()) {
    // An empty string is found at every character boundary, both ends included.
    for (std::size_t i = 0; i < s.size();) {
      // The lead byte decides how far to step, so `to` goes only between whole characters: "ab"
      // with `to` of "_" gives "_a_b_", and an empty s gives just "_".
      std::size_t len = utf8_length(static_cast<unsigned char>(s[i]));
      out.append(to);
      out.append(s, i, len);
      i += len;
    }
    out.append(to);
    s = std::move(out);
    return;
  }
  std::size_t prev = 0;
  std::size_t pos;
  // The search resumes after the end of the match, so text that was just inserted can never match
  // again.
  while ((pos = s.find(from, prev)) != std::string::npos) {
    out.append(s, prev, pos - prev);
    out.append(to);
    prev = pos + from.size();
  }
  out.append(s, prev, std::string::npos);
  s = std::move(out);
}

class ByteLevel final : public Decoder {
 public:
  // Maps every code point of every token back to a byte and joins all tokens into one byte string,
  // then makes that string valid UTF-8. A character whose bytes were split across two tokens is
  // therefore rebuilt whole.
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string bytes;
    for (const std::string& t : tokens) {
      // Records where this token's bytes begin, so a token that fails to map can be rolled back to
      // this point.
      std::size_t mark = bytes.size();
      std::size_t i = 0;
      bool mapped = true;
      while (i < t.size()) {
        auto b = char_to_byte(next_code_point(t, i));
        if (!b) {
          mapped = false;
          break;
        }
        bytes += static_cast<char>(*b);
      }
      // A token with a character outside the table keeps its own bytes.
      if (!mapped) {
        bytes.resize(mark);
        bytes += t;
      }
    }
    // The list always ends up as exactly one token, even when it started empty.
    tokens.assign(1, from_utf8_lossy(bytes));
  }
};

class Metaspace final : public Decoder {
 public:
  Metaspace(std::string replacement, bool strip_first)
      : replacement_(std::move(replacement)), strip_first_(strip_first) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Each occurrence of the replacement becomes a space. In token 0 with strip_first_ set,
      // occurrences are deleted instead, including those in the middle of that token. With
      // replacement R, {R+"Hi", R+"there"} gives {"Hi", " there"}.
      replace_all(tokens[i], replacement_, i == 0 && strip_first_ ? "" : " ");
    }
  }

 private:
  std::string replacement_;
  bool strip_first_;
};

class WordPiece final : public Decoder {
 public:
  WordPiece(std::string prefix, bool cleanup) : prefix_(std::move(prefix)), cleanup_(cleanup) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::string& t = tokens[i];
      // Token 0 is never changed. A later token that starts with the prefix loses it and so joins
      // the previous token; any other later token gains a leading space. {"un", "##able", "x"}
      // gives {"un", "able", " x"}.
      if (i != 0) {
        if (t.starts_with(prefix_)) {
          t.erase(0, prefix_.size());
        } else {
          t = " " + t;
        }
      }
      // Cleanup runs on each token by itself, so its patterns only match within a single token.
      // The space added above is part of the token: "." became " ." and cleanup turns it back into
      // ".".
      if (cleanup_) cleanup(t);
    }
  }

  // Undoes the spacing that word splitting put before punctuation and clitics.
  static void cleanup(std::string& t) {
    replace_all(t, " .", ".");
    replace_all(t, " ?", "?");
    replace_all(t, " !", "!");
    replace_all(t, " ,", ",");
    replace_all(t, " ' ", "'");
    replace_all(t, " n't", "n't");
    replace_all(t, " 'm", "'m");
    replace_all(t, " do not", " don't");
    replace_all(t, " 's", "'s");
    replace_all(t, " 've", "'ve");
    replace_all(t, " 're", "'re");
  }

 private:
  std::string prefix_;
  bool cleanup_;
};

class BpeDecoder final : public Decoder {
 public:
  explicit BpeDecoder(std::string suffix) : suffix_(std::move(suffix)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Each occurrence of the suffix becomes a space, except in the last token, where it is
      // removed. {"he", "llo</w>", "world</w>"} gives {"he", "llo ", "world"}.
      replace_all(tokens[i], suffix_, i + 1 == tokens.size() ? "" : " ");
    }
  }

 private:
  std::string suffix_;
};

class ByteFallback final : public Decoder {
 public:
  // Collects runs of consecutive "<0xNN>" tokens into pending. A run whose bytes form valid UTF-8
  // becomes a single token; any other run becomes one replacement character per byte. A token that
  // is not a byte token flushes the run first, so the order of output matches the input.
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::vector<std::string> out;
    std::string pending;
    auto flush = [&] {
      if (pending.empty()) return;
      if (is_valid_utf8(pending)) {
        out.push_back(pending);
      } else {
        for (std::size_t k = 0; k < pending.size(); ++k) out.emplace_back(kReplacementChar);
      }
      pending.clear();
    };
    for (std::string& t : tokens) {
      if (auto b = byte_token(t)) {
        pending += static_cast<char>(*b);
      } else {
        flush();
        out.push_back(std::move(t));
      }
    }
    // Flushes a run that reaches the end of the list.
    flush();
    tokens = std::move(out);
  }

 private:
  // "<0xAB>" gives 0xAB.
  static std::optional<unsigned char> byte_token(std::string_view t) {
    // Exactly six characters with two hex digits of either case: "<0x4f>" gives 4*16+15 = 79,
    // while "<0x4>" and "<0xZZ>" are not byte tokens.
    if (t.size() != 6 || !t.starts_with("<0x") || t[5] != '>') return std::nullopt;
    int v = 0;
    for (char c : t.substr(3, 2)) {
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    return static_cast<unsigned char>(v);
  }
};

class Fuse final : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string all;
    // The tokens are joined in order with no separator; an empty list gives one empty token.
    for (const auto& t : tokens) all += t;
    tokens.assign(1, std::move(all));
  }
};

class Strip final : public Decoder {
 public:
  Strip(char32_t content, std::size_t start, std::size_t stop) : content_(content), start_(start), stop_(stop) {}
  // Each token is decoded into code points. Up to start_ leading copies of content_ and up to
  // stop_ trailing copies are removed, and the rest is encoded again.
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (std::string& t : tokens) {
      std::vector<char32_t> chars;
      for (std::size_t i = 0; i < t.size();) chars.push_back(next_code_point(t, i));
      std::size_t begin = 0;
      while (begin < start_ && begin < chars.size() && chars[begin] == content_) ++begin;
      std::size_t end = chars.size();
      std::size_t cut = 0;
      // end never passes begin, so removal from the two ends cannot overlap: "__" with start 1 and
      // stop 5 gives begin 1, end 1 and an empty token.
      while (cut < stop_ && end > begin && chars[end - 1] == content_) {
        --end;
        ++cut;
      }
      std::string out;
      for (std::size_t k = begin; k < end; ++k) append_utf8(out, chars[k]);
      t = std::move(out);
    }
  }

 private:
  char32_t content_;
  std::size_t start_, stop_;
};

class Replace final : public Decoder {
 public:
  Replace(Pattern pattern, std::string content) : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    // The pattern is applied to each token separately, so no match can span two tokens.
    for (std::string& t : tokens) t = pattern_.replace_all(t, content_);
  }

 private:
  Pattern pattern_;
  std::string content_;
};

class Sequence final : public Decoder {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Decoder>> items) : items_(std::move(items)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (const auto& d : items_) d->decode_chain(tokens);
  }

 private:
  std::vector<std::unique_ptr<Decoder>> items_;
};

// Accepts exactly one code point and throws on an empty string or on any bytes left after the
// first character.
char32_t single_char(const std::string& s, std::string_view what) {
  std::size_t i = 0;
  if (s.empty()) throw Error(fmt("{} must be a single character", what));
  char32_t c = next_code_point(s, i);
  if (i != s.size()) throw Error(fmt("{} must be a single character", what));
  return c;
}

std::unique_ptr<Decoder> make_metaspace(const Json& def) {
  const std::string& rep = required(def, "replacement", "Metaspace").as_string("Metaspace replacement");
  // Only validates the field; the returned character is discarded, and the whole string is stored
  // as the replacement.
  single_char(rep, "Metaspace replacement");
  bool strip_first = true;
  // An absent or null prepend_scheme keeps strip_first true; only "never" turns it off.
  if (const Json* s = def.find("prepend_scheme"); s != nullptr && !s->is_null()) {
    const std::string& name = s->as_string("prepend_scheme");
    if (name != "always" && name != "first" && name != "never") {
      throw Error(fmt("Metaspace: unsupported prepend_scheme {}", quoted_excerpt(name)));
    }
    strip_first = name != "never";
  }
  // Checked after prepend_scheme, so add_prefix_space set to false turns stripping off whatever
  // the scheme says.
  if (const Json* a = def.find("add_prefix_space"); a != nullptr && !a->is_null() && !a->as_bool("add_prefix_space")) {
    strip_first = false;
  }
  return std::make_unique<Metaspace>(rep, strip_first);
}

}  // namespace

std::unique_ptr<Decoder> make_decoder(const Json& def, int depth) {
  // Rejects the definition once nesting passes the limit; Sequence passes depth+1 for each child,
  // so recursion stays bounded.
  check_depth(depth, "decoder");
  const std::string& type = component_type(def, "decoder");
  if (type == "ByteLevel") return std::make_unique<ByteLevel>();
  if (type == "Metaspace") return make_metaspace(def);
  if (type == "WordPiece") {
    // Defaults: prefix "##" with cleanup on.
    return std::make_unique<WordPiece>(string_or(def, "prefix", "##"), bool_or(def, "cleanup", true));
  }
  if (type == "BPEDecoder") return std::make_unique<BpeDecoder>(string_or(def, "suffix", "</w>"));
  if (type == "ByteFallback") return std::make_unique<ByteFallback>();
  if (type == "Fuse") return std::make_unique<Fuse>();
  if (type == "Strip") {
    // content must be a single character, and start and stop must be non-negative integers.
    return std::make_unique<Strip>(
        single_char(required(def, "content", "Strip").as_string("Strip content"), "Strip content"),
        required(def, "start", "Strip").as_size("Strip start"), required(def, "stop", "Strip").as_size("Strip stop"));
  }
  if (type == "Replace") {
    return std::make_unique<Replace>(Pattern::from_json(required(def, "pattern", "Replace"), "Replace pattern"),
                                     required(def, "content", "Replace").as_string("Replace content"));
  }
  if (type == "Sequence") {
    std::vector<std::unique_ptr<Decoder>> items;
    for (const Json& item : required(def, "decoders", "Sequence").as_array("decoders")) {
      items.push_back(make_decoder(item, depth + 1));
    }
    return std::make_unique<Sequence>(std::move(items));
  }
  // Any other type name reaches here and is reported as unsupported.
  unsupported("decoder", type);
}

}  // namespace talvorine::tok
