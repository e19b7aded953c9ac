#include "app/mcp_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "support/test_input.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

using testing::TestInput;

// Every line the reader returns until the end, then whether it ended with an
// error and that error's message.
struct Outcome {
  std::vector<std::string> lines;
  std::string error;
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) { *os << o.lines.size() << " lines, error \"" << o.error << "\""; }
Outcome read_all(const std::string& data, std::size_t max_line = kMaxLineBytes) {
  TestInput file = TestInput::file(data);
  LineReader reader(file.fd(), max_line);
  Outcome out;
  try {
    while (auto line = reader.next()) out.lines.emplace_back(*line);
    EXPECT_FALSE(reader.next());  // the end stays the end
  } catch (const Error& e) {
    out.error = e.message();
  }
  return out;
}

using Lines = std::vector<std::string>;
constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

TEST(McpLineReader, SplitsLinesAndStripsTheirEnds) {
  EXPECT_EQ(read_all("a\nb\r\n\n\r\nc\r\r\n  \nlast").lines, (Lines{"a", "b", "", "", "c\r", "  ", "last"}));
  EXPECT_EQ(read_all("").lines, Lines{});
  EXPECT_EQ(read_all("\n").lines, Lines{""});
  EXPECT_EQ(read_all("x\r").lines, Lines{"x\r"});  // no line feed: nothing to strip
  EXPECT_EQ(read_all("é€😀\n").lines, Lines{"é€😀"});
}

TEST(McpLineReader, LinesAcrossReadsAndBufferGrowth) {
  std::string big(200000, 'x');
  std::string data = "first\n" + big + "\n" + std::string(70000, 'y') + "\nend";
  EXPECT_EQ(read_all(data).lines, (Lines{"first", big, std::string(70000, 'y'), "end"}));
}

TEST(McpLineReader, OverlongLinesAreSkippedWholly) {
  EXPECT_EQ(read_all("12345678\n123456789\nok\n123456789", 8).lines, (Lines{"12345678", "ok"}));
  // Longer than a read, with a two-byte character split across two reads.
  std::string head(65533, 'x');  // the next character straddles the first read
  std::string data = "a\n" + head + "é" + std::string(300000, 'z') + "\nnext\n";
  EXPECT_EQ(read_all(data, 10), (Outcome{{"a", "next"}, ""}));
  // The same at the real cap: a line of exactly 16 MiB is kept, with either
  // line end; one byte more is not.
  std::string at_cap(kMaxLineBytes, 'k');
  Outcome o = read_all(at_cap + "\n" + at_cap + "\r\n" + at_cap + "k\r\n" + "after");
  ASSERT_EQ(o.lines.size(), 3u);
  EXPECT_EQ(o.lines[0].size(), kMaxLineBytes);
  EXPECT_EQ(o.lines[1].size(), kMaxLineBytes);
  EXPECT_EQ(o.lines[2], "after");
}

// Every line read from `chunks`, each arriving in a read of its own.
Lines read_chunks(const std::vector<std::string>& chunks, std::size_t max_line) {
  TestInput input = TestInput::chunks(chunks);
  LineReader reader(input.fd(), max_line);
  Lines out;
  while (auto line = reader.next()) out.emplace_back(*line);
  return out;
}

TEST(McpLineReader, TheCapCountsALineWithoutItsEnd) {
  struct Case {
    std::vector<std::string> chunks;
    Lines lines;
  } cases[] = {
      {{"12345678\r\n"}, {"12345678"}},
      {{"12345678\n"}, {"12345678"}},
      {{"12345678\r", "\nok\n"}, {"12345678", "ok"}},  // the line feed comes in the next read
      {{"1234", "5678\r", "\n"}, {"12345678"}},
      {{"123456789\r\n", "ok\n"}, {"ok"}},
      {{"123456789", "\r\nok\n"}, {"ok"}},
      {{"12345678\r\r\n", "ok\n"}, {"ok"}},  // only one carriage return is the line end
      {{"1234567\r"}, {"1234567\r"}},        // no line feed: the carriage return is content
      {{"ok\n", "12345678\r"}, {"ok"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_chunks(c.chunks, 8), c.lines) << ::testing::PrintToString(c.chunks);
}

// A client on a message pipe may send a message of no bytes: the server reads
// on, and the lines around it are answered.
TEST(McpLineReader, AMessageOfNoBytesDoesNotEndTheInput) {
  if (!testing::kOnWindows) GTEST_SKIP() << "Linux's pipes carry no messages";
  struct Case {
    std::vector<std::string> chunks;
    Lines lines;
  } cases[] = {
      {{"{\"id\":1}\n", "", "{\"id\":2}\n"}, {"{\"id\":1}", "{\"id\":2}"}},
      {{"", "ok\n"}, {"ok"}},
      {{"par", "", "tial\n", ""}, {"partial"}},
      {{"last", ""}, {"last"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_chunks(c.chunks, 64), c.lines) << ::testing::PrintToString(c.chunks);
}

TEST(McpLineReader, InvalidUtf8EndsReading) {
  const char* bad[] = {"\xff", "\xc3", "\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"};
  for (const char* b : bad) {
    EXPECT_EQ(read_all(std::string("ok\nbad ") + b + " line\nnever\n"), (Outcome{{"ok"}, kNotUtf8})) << b;
    // Also in a last line without a line feed.
    EXPECT_EQ(read_all(std::string("ok\n") + b), (Outcome{{"ok"}, kNotUtf8})) << b;
  }
  // A skipped line is still checked, including a sequence cut by a read or
  // by the end of input.
  std::string head(65533, 'x');  // the next character straddles the first read
  EXPECT_EQ(read_all("a\n" + head + "\xe2\x82" + "x\nb\n", 10), (Outcome{{"a"}, kNotUtf8}));
  EXPECT_EQ(read_all("a\n" + head + "\xe2\x82", 10), (Outcome{{"a"}, kNotUtf8}));
  EXPECT_EQ(read_all("a\n" + std::string(200000, 'x') + "\xff\nb\n", 10), (Outcome{{"a"}, kNotUtf8}));
}

TEST(McpLineReader, ReadErrorIsTheSystemError) {
  TestInput dir = TestInput::directory();
  LineReader reader(dir.fd());
  try {
    reader.next();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), testing::open_directory_read_error());
  }
}

}  // namespace
}  // namespace talvorine
