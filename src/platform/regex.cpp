/*
 * Wraps Oniguruma, loaded at run time on first use, behind the Regex class. onig() resolves one
 * function table, and every call goes through it. compile fills an OnigCompileInfo for the chosen
 * syntax. Each search runs through Impl::search with a Region on the caller's stack, so a compiled
 * pattern carries no per-search state. Text that is not valid UTF-8 never reaches the engine, and
 * searches on it find nothing. Search errors become Error, while a failed library load or a
 * built-in pattern that does not compile panics.
 */
#include "platform/regex.h"

#include <oniguruma.h>

#include <string>

#include "platform/error.h"
#include "platform/system_libraries.h"
#include "platform/text.h"

namespace talvorine {

namespace {

// Oniguruma is opened on the first regular expression, so that runs without
// one (most reports, the MCP server) do not pay for loading it.
struct OnigLibrary {
  decltype(&::onig_initialize) initialize;
  decltype(&::onig_new_deluxe) new_deluxe;
  decltype(&::onig_free) free;
  decltype(&::onig_search) search;
  decltype(&::onig_region_init) region_init;
  decltype(&::onig_region_free) region_free;
  decltype(&::onig_number_of_captures) number_of_captures;
  decltype(&::onig_error_code_to_str) error_code_to_str;
  OnigEncoding utf8;
  OnigSyntaxType* perl;
  OnigSyntaxType* oniguruma;
  OnigCaseFoldType default_case_fold;
};

OnigLibrary load_oniguruma() {
  try {
    // Static, so the library stays loaded and every pointer taken from it below stays valid for
    // the process.
    static const DynamicLibrary lib = open_oniguruma();
    OnigLibrary o{};
    o.initialize = lib.function<decltype(o.initialize)>("onig_initialize");
    o.new_deluxe = lib.function<decltype(o.new_deluxe)>("onig_new_deluxe");
    o.free = lib.function<decltype(o.free)>("onig_free");
    o.search = lib.function<decltype(o.search)>("onig_search");
    o.region_init = lib.function<decltype(o.region_init)>("onig_region_init");
    o.region_free = lib.function<decltype(o.region_free)>("onig_region_free");
    o.number_of_captures = lib.function<decltype(o.number_of_captures)>("onig_number_of_captures");
    o.error_code_to_str = lib.function<decltype(o.error_code_to_str)>("onig_error_code_to_str");
    o.utf8 = static_cast<OnigEncoding>(lib.symbol("OnigEncodingUTF8"));
    o.perl = static_cast<OnigSyntaxType*>(lib.symbol("OnigSyntaxPerl"));
    o.oniguruma = static_cast<OnigSyntaxType*>(lib.symbol("OnigSyntaxOniguruma"));
    // The case-fold flag is copied by value; the encoding and syntax entries stay pointers into
    // the loaded library.
    o.default_case_fold = *static_cast<OnigCaseFoldType*>(lib.symbol("OnigDefaultCaseFoldFlag"));
    // Oniguruma keeps process-wide tables per encoding; set them up for UTF-8 only.
    OnigEncoding encodings[] = {o.utf8};
    if (o.initialize(encodings, 1) != ONIG_NORMAL) throw Error("onig_initialize failed");
    return o;
  } catch (const Error& e) {
    // A missing symbol or a failed initialisation ends the process: the regex engine has no
    // fallback.
    panic("failed to initialise the regular-expression engine: " + e.message());
  }
}

const OnigLibrary& onig() {
  // A function-local static, so concurrent first callers still load and initialise the library
  // only once.
  static const OnigLibrary lib = load_oniguruma();
  return lib;
}

std::string onig_message(int code, OnigErrorInfo* info = nullptr) {
  OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
  // The error info is passed only when there is one. A non-positive length gives an empty message.
  int n = info != nullptr ? onig().error_code_to_str(buf, code, info) : onig().error_code_to_str(buf, code);
  return foreign_message(std::string_view(reinterpret_cast<const char*>(buf), n > 0 ? static_cast<std::size_t>(n) : 0));
}

const OnigUChar* bytes(std::string_view text) {
  // An empty view may carry a null pointer; Oniguruma wants a real address.
  static const char empty = 0;
  return reinterpret_cast<const OnigUChar*>(text.data() != nullptr ? text.data() : &empty);
}

// UTF-8 continuation bytes have the form 10xxxxxx; for example 0xA9 & 0xC0 gives 0x80.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves pos past continuation bytes to the start of the next character, or to text.size(). For
// "é!" (C3 A9 21), pos 1 becomes 2.
std::size_t next_char_boundary(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_continuation(text[pos])) ++pos;
  return pos;
}

// A region that lives on the caller's stack: one per search, so that one
// compiled pattern can serve several threads at once.
class Region {
 public:
  Region() { onig().region_init(&region_); }
  // The 0 frees only what the region holds, not the region struct itself, which is a member of
  // this object.
  ~Region() { onig().region_free(&region_, 0); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  OnigRegion* get() { return &region_; }

 private:
  OnigRegion region_;
};

}  // namespace

struct Regex::Impl {
  // Owned by this Impl and freed in its destructor when set.
  regex_t* re = nullptr;
  ~Impl() {
    if (re != nullptr) onig().free(re);
  }

  // Searches text[from..] (the text before `from` stays visible to look-behind
  // and \b). Returns Oniguruma's result: a match offset or ONIG_MISMATCH.
  int search(std::string_view text, std::size_t from, OnigRegion* region) const {
    const OnigUChar* begin = bytes(text);
    const OnigUChar* end = begin + text.size();
    // Offsets in the result and the region count from begin, not from `from`, so callers use them
    // directly as offsets into text.
    int r = onig().search(re, begin, end, begin + from, end, region, ONIG_OPTION_NONE);
    // ONIG_MISMATCH is the ordinary no-match result. Any other negative code, such as exceeding
    // the retry limit, is an error.
    if (r < 0 && r != ONIG_MISMATCH) {
      throw Error("regular-expression search failed: " + onig_message(r));
    }
    return r;
  }
};

std::optional<std::string_view> Captures::group(std::string_view text, std::size_t i) const {
  if (i >= groups.size() || !groups[i]) return std::nullopt;
  return text.substr(groups[i]->start, groups[i]->end - groups[i]->start);
}

Regex::Regex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

Regex Regex::compile(std::string_view pattern, RegexSyntax syntax) {
  if (!is_valid_utf8(pattern)) throw Error("regular expression is not valid UTF-8");
  OnigCompileInfo info{};
  info.num_of_elements = 5;
  const OnigLibrary& lib = onig();
  info.pattern_enc = lib.utf8;
  info.target_enc = lib.utf8;
  if (syntax == RegexSyntax::Perl) {
    info.syntax = lib.perl;
    info.option = ONIG_OPTION_NONE;
    // Single-character folding only: (?i)ss must not match "ß".
    info.case_fold_flag = 0;
  } else {
    // Oniguruma's defaults, as tokenizer definitions are written against them.
    info.syntax = lib.oniguruma;
    info.option = ONIG_OPTION_NONE;
    info.case_fold_flag = lib.default_case_fold;
  }
  auto impl = std::make_unique<Impl>();
  OnigErrorInfo einfo{};
  const OnigUChar* begin = bytes(pattern);
  int r = lib.new_deluxe(&impl->re, begin, begin + pattern.size(), &info, &einfo);
  if (r != ONIG_NORMAL) {
    // Cleared before throwing, so ~Impl, which runs as impl unwinds, does not free a pattern that
    // was never built.
    impl->re = nullptr;
    throw Error(onig_message(r, &einfo));
  }
  return Regex(std::move(impl));
}

Regex Regex::builtin(std::string_view pattern) {
  try {
    // Built-in patterns always use Perl syntax.
    return compile(pattern, RegexSyntax::Perl);
  } catch (const Error& e) {
    std::string message = "built-in regular expression does not compile: ";
    message.append(pattern);
    message += ": ";
    message += e.message();
    // The message names the pattern, so the broken built-in can be found.
    panic(message);
  }
}

bool Regex::is_match(std::string_view text) const {
  // Invalid UTF-8 is refused before searching. The null region asks only whether any match exists.
  if (!is_valid_utf8(text)) return false;
  return impl_->search(text, 0, nullptr) >= 0;
}

namespace {

Captures to_captures(const OnigRegion* region) {
  Captures caps;
  // num_regs counts group 0 plus every capture group.
  caps.groups.reserve(static_cast<std::size_t>(region->num_regs));
  for (int i = 0; i < region->num_regs; ++i) {
    // Marks a group that did not take part; for example, the second group of (a)|(b) matched on
    // "a".
    if (region->beg[i] == ONIG_REGION_NOTPOS) {
      caps.groups.emplace_back(std::nullopt);
    } else {
      caps.groups.emplace_back(
          Captures::Span{static_cast<std::size_t>(region->beg[i]), static_cast<std::size_t>(region->end[i])});
    }
  }
  return caps;
}

}  // namespace

std::optional<Captures> Regex::find(std::string_view text, std::size_t from) const {
  // A `from` past the end, or text that is not valid UTF-8, finds nothing instead of throwing.
  if (from > text.size() || !is_valid_utf8(text)) return std::nullopt;
  Region region;
  if (impl_->search(text, next_char_boundary(text, from), region.get()) < 0) return std::nullopt;
  return to_captures(region.get());
}

std::vector<Captures> Regex::find_all(std::string_view text) const {
  std::vector<Captures> out;
  if (!is_valid_utf8(text)) return out;
  // One region serves every search in the loop, and each search refills it.
  Region region;
  std::size_t pos = 0;
  // Empty until the first match, so an empty match at offset 0 is kept.
  std::optional<std::size_t> last_end;
  // Trace for "a*" on "baab": pos 0 gives 0..0, which is kept. Searching again at 0 gives 0..0
  // equal to last_end, so pos steps to 1, giving 1..3, which is kept. At 3 the empty 3..3 equals
  // last_end, so pos steps to 4 and 4..4 is kept. At 4 the empty 4..4 repeats with pos at the end,
  // so the loop breaks.
  while (pos <= text.size()) {
    if (impl_->search(text, pos, region.get()) < 0) break;
    auto start = static_cast<std::size_t>(region.get()->beg[0]);
    auto end = static_cast<std::size_t>(region.get()->end[0]);
    if (start == end && last_end == end) {
      // An empty match right where the previous match ended: step over one
      // whole character and look again, so the loop always makes progress.
      if (pos == text.size()) break;
      pos = next_char_boundary(text, pos + 1);
      continue;
    }
    out.push_back(to_captures(region.get()));
    last_end = end;
    // A non-empty match resumes at its end. An empty one resumes in place and is then stepped over
    // by the check above.
    pos = end;
  }
  return out;
}

// Read from the compiled pattern, so the count is the same for every match, even when some groups
// did not take part.
std::size_t Regex::group_count() const { return static_cast<std::size_t>(onig().number_of_captures(impl_->re)); }

}  // namespace talvorine
