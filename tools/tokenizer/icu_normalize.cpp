// A helper of tools/tokenizer/make_unicode_tables.mjs: ICU's Normalizer2 (the
// library the tokenizer links) over NUL-separated UTF-8 strings on standard
// input, written back NUL-separated. Development-time only.
//
// usage: icu_normalize nfc|nfd|nfkc|nfkd < strings
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string form = argv[1];
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = form == "nfc"    ? icu::Normalizer2::getNFCInstance(status)
                              : form == "nfd"  ? icu::Normalizer2::getNFDInstance(status)
                              : form == "nfkc" ? icu::Normalizer2::getNFKCInstance(status)
                                               : icu::Normalizer2::getNFKDInstance(status);
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string out;
  for (std::size_t p = 0; p <= in.size();) {
    std::size_t q = in.find('\0', p);
    if (q == std::string::npos) q = in.size();
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(in.data() + p, static_cast<int32_t>(q - p)));
    n->normalize(s, status).toUTF8String(out);
    if (q < in.size()) out += '\0';
    p = q + 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return U_FAILURE(status) ? 1 : 0;
}
