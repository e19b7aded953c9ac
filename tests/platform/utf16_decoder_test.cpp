/*
 * Feeds UTF-16 pieces to one Utf16Decoder per case and compares the UTF-8 that each decode call
 * appends, and what finish adds. A high surrogate at the end of a piece is held until the next
 * piece, and a split pair joins into one four-byte sequence. An unpaired surrogate comes out as
 * its own three-byte encoding, not as a replacement character.
 */
#include "platform/utf16_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvorine {
namespace {

// UTF-16 read in pieces, as a console hands typed text over: what each piece
// gives at once, and what the end of the text adds.
TEST(Utf16Decoder, PiecesGiveTheUtf8OfTheTextWithPairsJoinedAcrossThem) {
  // after_each holds one expected output per piece, in order; at_end is what finish gives for a
  // high surrogate still held at the end.
  struct Case {
    const char* what;
    std::vector<std::u16string> pieces;
    std::vector<std::string> after_each;
    std::string at_end;
  } cases[] = {
      {"ASCII and the BMP", {u"Acme \u20B9 \u091F\u093E\u091F\u093E"}, {"Acme \u20B9 \u091F\u093E\u091F\u093E"}, ""},
      {"a pair in one piece", {u"x\U0001F600y"}, {"x\U0001F600y"}, ""},
      {"a pair split between pieces", {u"x\xD83D", u"\xDE00y"}, {"x", "\U0001F600y"}, ""},
      {"empty pieces between the halves", {u"\xD83D", u"", u"", u"\xDE00"}, {"", "", "", "\U0001F600"}, ""},
      {"a high surrogate followed by no low one", {u"\xD83D", u"z"}, {"", "\xED\xA0\xBDz"}, ""},
      {"two high surrogates, then a low one", {u"\xD83D\xD83D", u"\xDE00"}, {"\xED\xA0\xBD", "\U0001F600"}, ""},
      {"a lone low surrogate", {u"a\xDE00"}, {"a\xED\xB8\x80"}, ""},
      {"a high surrogate at the end of the text", {u"a\xD83D"}, {"a"}, "\xED\xA0\xBD"},
      {"a line end as the console gives it", {u"{}\r\n"}, {"{}\r\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh decoder per case, so no held surrogate carries over from one case to the next.
    Utf16Decoder decoder;
    std::vector<std::string> outs;
    for (const std::u16string& piece : c.pieces) {
      std::string out;
      // out starts empty for each piece, so each entry is exactly what that piece produced.
      decoder.decode(piece, out);
      outs.push_back(out);
    }
    EXPECT_EQ(outs, c.after_each);
    std::string end;
    decoder.finish(end);
    EXPECT_EQ(end, c.at_end);
  }
}

}  // namespace
}  // namespace talvorine
