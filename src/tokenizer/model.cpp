#include "tokenizer/model.h"

#include "platform/error.h"
#include "tokenizer/bpe.h"
#include "tokenizer/component.h"
#include "tokenizer/unigram.h"
#include "tokenizer/wordpiece.h"

namespace talvorine::tok {

std::unique_ptr<Model> make_model(const Json& def) {
  if (!def.is_object()) throw Error("model definition must be an object");
  const Json* t = def.find("type");
  // Older files leave the type out; the fields then tell the kind.
  if (t == nullptr) {
    if (def.find("merges") != nullptr) return make_bpe(def);
    if (def.find("unk_id") != nullptr) return make_unigram(def);
    if (def.find("continuing_subword_prefix") != nullptr) return make_wordpiece(def);
    throw Error("model definition has no type");
  }
  const std::string& type = t->as_string("model type");
  if (type == "BPE") return make_bpe(def);
  if (type == "Unigram") return make_unigram(def);
  if (type == "WordPiece") return make_wordpiece(def);
  unsupported("model", type);
}

void read_vocab(const Json& obj, StringIdMap& vocab, std::unordered_map<std::uint32_t, std::string>& reverse,
                std::string_view what) {
  const auto& members = obj.as_object(what);
  vocab.reserve(members.size());
  reverse.reserve(members.size());
  for (const auto& [token, id] : members) {
    std::uint32_t v = id.as_u32(what);
    vocab.insert(token, v);
    reverse[v] = token;
  }
}

}  // namespace talvorine::tok
