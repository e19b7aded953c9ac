/*
 * Post-processors add special token ids around the id lists of one or two sequences, which stay
 * separate parts. make_post_processor picks ClsSep for BERT and RoBERTa styles and Template for
 * TemplateProcessing. ByteLevel gets Identity, and Sequence chains others in order. added_tokens
 * reports how many special ids a single sequence or a pair gains from each processor.
 */
#include "tokenizer/post_processors.h"

#include <map>
#include <string>

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/component.h"

namespace talvorine::tok {

namespace {

// [CLS] A [SEP] and [CLS] A [SEP] B [SEP] (BERT), or <s> A </s> and
// <s> A </s></s> B </s> (RoBERTa).
class ClsSep final : public PostProcessor {
 public:
  ClsSep(std::uint32_t cls, std::uint32_t sep, bool double_sep) : cls_(cls), sep_(sep), double_sep_(double_sep) {}
  // A single sequence gains cls and sep, 2 ids; for a pair BERT style adds a sep after B (3), and
  // RoBERTa style also puts one before B (4).
  std::size_t added_tokens(bool pair) const override { return pair ? (double_sep_ ? 4 : 3) : 2; }
  void process(std::vector<Ids>& parts, bool add_special_tokens) const override {
    if (!add_special_tokens) return;
    // Part 0 gets cls in front, every later part gets a leading sep only when double_sep, and
    // every part gets a trailing sep.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Ids& p = parts[i];
      if (i == 0)
        p.insert(p.begin(), cls_);
      else if (double_sep_)
        p.insert(p.begin(), sep_);
      p.push_back(sep_);
    }
  }

 private:
  std::uint32_t cls_, sep_;
  bool double_sep_;
};

class Identity final : public PostProcessor {
 public:
  std::size_t added_tokens(bool) const override { return 0; }
  void process(std::vector<Ids>&, bool) const override {}
};

class Template final : public PostProcessor {
 public:
  struct Item {
    bool is_sequence;
    std::size_t sequence;  // 0 for A, 1 for B
    Ids special;
  };
  Template(std::vector<Item> single, std::vector<Item> pair) : single_(std::move(single)), pair_(std::move(pair)) {}

  std::size_t added_tokens(bool pair) const override {
    std::size_t n = 0;
    // Only special items count, each with all the ids it holds.
    for (const Item& it : pair ? pair_ : single_) n += it.is_sequence ? 0 : it.special.size();
    return n;
  }

  void process(std::vector<Ids>& parts, bool add_special_tokens) const override {
    if (parts.size() != 1 && parts.size() != 2) throw Error("TemplateProcessing expects one or two sequences");
    // The template for the number of parts is chosen and a new part list is built from it: each
    // special item becomes a part of its own, and each sequence item a copy of that input part, so
    // "[CLS] $A [SEP]" turns one part into three.
    const auto& items = parts.size() == 2 ? pair_ : single_;
    std::vector<Ids> out;
    for (const Item& it : items) {
      if (it.is_sequence) {
        // A sequence item naming a part that is not there is skipped.
        if (it.sequence < parts.size()) out.push_back(parts[it.sequence]);
      } else if (add_special_tokens) {
        // Without special tokens, only the sequence parts are kept, in template order.
        out.push_back(it.special);
      }
    }
    parts = std::move(out);
  }

 private:
  std::vector<Item> single_, pair_;
};

class Sequence final : public PostProcessor {
 public:
  explicit Sequence(std::vector<std::unique_ptr<PostProcessor>> items) : items_(std::move(items)) {}
  std::size_t added_tokens(bool pair) const override {
    std::size_t n = 0;
    for (const auto& p : items_) n += p->added_tokens(pair);
    return n;
  }
  void process(std::vector<Ids>& parts, bool add_special_tokens) const override {
    // Each processor sees the parts as the previous one left them, so a Template earlier in the
    // chain changes how many parts later ones get.
    for (const auto& p : items_) p->process(parts, add_special_tokens);
  }

 private:
  std::vector<std::unique_ptr<PostProcessor>> items_;
};

// A ["token", id] pair.
std::uint32_t token_pair_id(const Json& def, std::string_view key, std::uint32_t fallback) {
  // A missing or null key gives the caller's fallback id; otherwise the value must be an array of
  // exactly two: a string token, checked but unused, and an unsigned 32-bit id.
  const Json* v = def.find(key);
  if (v == nullptr || v->is_null()) return fallback;
  const auto& pair = v->as_array(key);
  if (pair.size() != 2) throw Error(fmt("{} must be [token, id]", key));
  pair[0].as_string(key);
  return pair[1].as_u32(key);
}

std::vector<Template::Item> template_items(const Json& list, const std::map<std::string, Ids>& specials,
                                           std::string_view what) {
  std::vector<Template::Item> items;
  for (const Json& piece : list.as_array(what)) {
    // Sequence is looked for first, so a piece holding both keys counts as a sequence.
    if (const Json* s = piece.find("Sequence")) {
      const std::string& id = required(*s, "id", what).as_string(what);
      if (id != "A" && id != "B") throw Error(fmt("{}: sequence id must be A or B", what));
      // A maps to part 0 and B to part 1.
      items.push_back(Template::Item{true, id == "A" ? 0u : 1u, {}});
    } else if (const Json* t = piece.find("SpecialToken")) {
      const std::string& id = required(*t, "id", what).as_string(what);
      auto it = specials.find(id);
      if (it == specials.end()) throw Error(fmt("{}: missing special token {}", what, quoted_excerpt(id)));
      // The special token's ids are copied into the item, so the items do not refer back to the
      // map.
      items.push_back(Template::Item{false, 0, it->second});
    } else {
      throw Error(fmt("{}: piece must be a Sequence or a SpecialToken", what));
    }
  }
  return items;
}

std::unique_ptr<PostProcessor> make_template(const Json& def) {
  std::map<std::string, Ids> specials;
  if (const Json* st = def.find("special_tokens"); st != nullptr && !st->is_null()) {
    for (const auto& [name, tok] : st->as_object("special_tokens")) {
      Ids ids;
      for (const Json& id : required(tok, "ids", "special token").as_array("special token ids")) {
        ids.push_back(id.as_u32("special token id"));
      }
      // The tokens name the ids for show only; the ids are what is inserted,
      // however many tokens there are.
      for (const Json& t : required(tok, "tokens", "special token").as_array("special token tokens")) {
        t.as_string("special token token");
      }
      // Assignment replaces any earlier entry of the same name.
      specials[name] = std::move(ids);
    }
  }
  return std::make_unique<Template>(
      template_items(required(def, "single", "TemplateProcessing"), specials, "single template"),
      template_items(required(def, "pair", "TemplateProcessing"), specials, "pair template"));
}

}  // namespace

std::unique_ptr<PostProcessor> make_post_processor(const Json& def, int depth) {
  check_depth(depth, "post-processor");
  const std::string& type = component_type(def, "post-processor");
  if (type == "TemplateProcessing") return make_template(def);
  if (type == "RobertaProcessing") {
    // The fallback ids apply when cls or sep is missing or null; RoBERTa style also puts a sep
    // before the second sequence.
    return std::make_unique<ClsSep>(token_pair_id(def, "cls", 0), token_pair_id(def, "sep", 2), true);
  }
  if (type == "BertProcessing") {
    return std::make_unique<ClsSep>(token_pair_id(def, "cls", 101), token_pair_id(def, "sep", 102), false);
  }
  // As a post-processor, ByteLevel adds no ids and leaves the parts unchanged.
  if (type == "ByteLevel") return std::make_unique<Identity>();
  if (type == "Sequence") {
    std::vector<std::unique_ptr<PostProcessor>> items;
    for (const Json& item : required(def, "processors", "Sequence").as_array("processors")) {
      items.push_back(make_post_processor(item, depth + 1));
    }
    return std::make_unique<Sequence>(std::move(items));
  }
  unsupported("post-processor", type);
}

}  // namespace talvorine::tok
