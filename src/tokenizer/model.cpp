/*
 * Builds the model that a definition names, by its "type" string or, when that is absent, by which
 * fields the object has. read_vocab streams a raw vocabulary object straight into a StringIdMap.
 */
#include "tokenizer/model.h"

#include "platform/error.h"
#include "tokenizer/bpe.h"
#include "tokenizer/component.h"
#include "tokenizer/unigram.h"
#include "tokenizer/wordlevel.h"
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
    if (def.find("unk_token") != nullptr) return make_wordlevel(def);
    throw Error("model definition has no type");
  }
  const std::string& type = t->as_string("model type");
  if (type == "BPE") return make_bpe(def);
  if (type == "Unigram") return make_unigram(def);
  if (type == "WordPiece") return make_wordpiece(def);
  if (type == "WordLevel") return make_wordlevel(def);
  unsupported("model", type);
}

std::span<const Json::Path> model_raw_members() {
  // The array is static, so the returned span stays valid for the whole program.
  static const Json::Path paths[] = {{"model", "vocab"}, {"model", "merges"}};
  return paths;
}

void read_vocab(const Json& obj, StringIdMap& vocab, std::string_view what) {
  JsonReader r = obj.reader();
  if (r.value() != JsonKind::Object) json_kind_error(what, "an object");
  // The map is sized from the member count and text length recorded in the raw span, before any
  // member is read.
  vocab.reserve(obj.raw().entries, obj.raw().text.size());
  std::string scratch;
  r.for_each_member(
      [&](std::string_view token, JsonKind kind) {
        if (kind != JsonKind::Number) json_kind_error(what, "an unsigned 32-bit integer");
        vocab.insert(token, r.number().as_u32(what));
      },
      scratch);
  // Ids are indexed once, after every member has been inserted.
  vocab.index_ids();
}

}  // namespace talvorine::tok
