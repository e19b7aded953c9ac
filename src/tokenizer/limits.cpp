/*
 * Reads the truncation and padding settings of a definition and applies them to one encoding.
 * Truncation::apply cuts the separate sequences by strategy until their summed length fits the
 * limit it is given. Padding::apply lengthens one id list and its mask together. A missing
 * direction means Right for both.
 */
#include "tokenizer/limits.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

namespace {
// A missing or null direction gives Right; any string other than "Right" or "Left" throws with
// `what` and an excerpt of the value.
Side side_from_json(const Json& def, std::string_view what) {
  const Json* d = def.find("direction");
  if (d == nullptr || d->is_null()) return Side::Right;
  const std::string& s = d->as_string(what);
  if (s == "Right") return Side::Right;
  if (s == "Left") return Side::Left;
  throw Error(fmt("unsupported {}: {}", what, quoted_excerpt(s)));
}

// Right keeps the first `length` ids and Left the last; a list no longer than `length` is left
// alone.
void truncate(Ids& ids, std::size_t length, Side side) {
  if (length >= ids.size()) return;
  if (side == Side::Right) {
    ids.resize(length);
  } else {
    ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(length));
  }
}
}  // namespace

std::optional<Truncation> Truncation::from_json(const Json* def) {
  if (def == nullptr || def->is_null()) return std::nullopt;
  Truncation t;
  t.max_length = required(*def, "max_length", "truncation").as_size("truncation max_length");
  t.direction = side_from_json(*def, "truncation direction");
  if (const Json* s = def->find("strategy"); s != nullptr && !s->is_null()) {
    const std::string& name = s->as_string("truncation strategy");
    if (name == "LongestFirst")
      t.strategy = Strategy::LongestFirst;
    else if (name == "OnlyFirst")
      t.strategy = Strategy::OnlyFirst;
    else if (name == "OnlySecond")
      t.strategy = Strategy::OnlySecond;
    else
      throw Error(fmt("unsupported truncation strategy: {}", quoted_excerpt(name)));
  }
  // The stride is only checked to be a non-negative size; its value is not kept.
  if (const Json* s = def->find("stride"); s != nullptr && !s->is_null()) s->as_size("truncation stride");
  return t;
}

void Truncation::apply(std::vector<Ids>& parts, std::size_t max_length) const {
  // A zero limit empties every sequence, and no strategy is consulted.
  if (max_length == 0) {
    for (Ids& p : parts) p.clear();
    return;
  }
  std::size_t total = 0;
  for (const Ids& p : parts) total += p.size();
  if (total <= max_length) return;
  std::size_t to_remove = total - max_length;
  if (strategy == Strategy::LongestFirst) {
    // Here the total exceeds a limit of at least 1, so parts cannot be empty; a single sequence is
    // simply cut to the limit.
    if (parts.size() < 2) {
      truncate(parts[0], max_length, direction);
      return;
    }
    std::size_t n1 = parts[0].size();
    std::size_t n2 = parts[1].size();
    bool swapped = n1 > n2;
    if (swapped) std::swap(n1, n2);
    // The test uses the configured this->max_length, while the split uses the argument; with an
    // argument of 5, parts[0] is cut to 2 and parts[1] to 3, and no swap back follows.
    if (n1 >= this->max_length) {
      // Both sequences are at least as long as the configured limit: the
      // first keeps the smaller half. This is what Hugging Face tokenizers
      // does, and the ids must match it.
      n1 = max_length / 2;
      n2 = n1 + max_length % 2;
    } else {
      // The shorter one is kept whole when the longer can give up enough,
      // else both are cut and the longer keeps the odd place.
      n2 = n1 > max_length ? n1 : std::max(n1, max_length - n1);
      if (n1 + n2 > max_length) {
        n1 = max_length / 2;
        n2 = n1 + max_length % 2;
      }
      // The swap back returns each figure to its own sequence; with halves of a limit of 7 (3 and
      // 4), the originally longer sequence gets the 4.
      if (swapped) std::swap(n1, n2);
    }
    truncate(parts[0], n1, direction);
    truncate(parts[1], n2, direction);
    return;
  }
  std::size_t index = strategy == Strategy::OnlyFirst ? 0 : 1;
  if (index >= parts.size()) throw Error("truncation: the second sequence is missing");
  Ids& target = parts[index];
  // The whole excess comes from one sequence, and at least one id must remain: with a limit of 10,
  // a total of 12 and a target of 5 leave 3, while a target of 2 or fewer throws.
  if (target.size() <= to_remove) throw Error("truncation: the sequence to truncate is too short");
  truncate(target, target.size() - to_remove, direction);
}

std::optional<Padding> Padding::from_json(const Json* def) {
  if (def == nullptr || def->is_null()) return std::nullopt;
  Padding p;
  if (const Json* s = def->find("strategy"); s != nullptr && !s->is_null()) {
    if (s->is_string()) {
      // A string strategy must be "BatchLongest" and leaves fixed_length empty; any other value
      // must be an object with a "Fixed" size.
      if (s->as_string("padding strategy") != "BatchLongest") {
        throw Error(fmt("unsupported padding strategy: {}", quoted_excerpt(s->as_string("padding strategy"))));
      }
    } else {
      p.fixed_length = required(*s, "Fixed", "padding strategy").as_size("padding length");
    }
  }
  p.direction = side_from_json(*def, "padding direction");
  if (const Json* m = def->find("pad_to_multiple_of"); m != nullptr && !m->is_null()) {
    p.multiple_of = m->as_size("pad_to_multiple_of");
  }
  if (const Json* id = def->find("pad_id"); id != nullptr && !id->is_null()) p.pad_id = id->as_u32("pad_id");
  return p;
}

void Padding::apply(std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& mask) const {
  // 10 ids with multiple_of 8 give an extra of 6 and a target of 16; a fixed length is rounded the
  // same way, and the check stops the sum wrapping past SIZE_MAX.
  std::size_t target = fixed_length.value_or(ids.size());
  if (multiple_of > 0 && target % multiple_of != 0) {
    std::size_t extra = multiple_of - target % multiple_of;
    if (target > SIZE_MAX - extra) throw Error("padding length overflows");
    target += extra;
  }
  // Padding never shortens: a target at or below the current length changes nothing.
  if (target <= ids.size()) return;
  // A definition may ask for any length; refuse absurd ones rather than exhaust memory.
  constexpr std::size_t kMaxPaddedLength = std::size_t{1} << 24;
  if (target > kMaxPaddedLength) throw Error(fmt("padding length {} is too large", target));
  std::size_t n = target - ids.size();
  // Each pad id gets a mask entry of 0 at the same end, so ids and mask grow by the same n.
  if (direction == Side::Right) {
    ids.insert(ids.end(), n, pad_id);
    mask.insert(mask.end(), n, 0);
  } else {
    ids.insert(ids.begin(), n, pad_id);
    mask.insert(mask.begin(), n, 0);
  }
}

}  // namespace talvorine::tok
