#include "platform/error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace talvorine {
namespace {

// The text a warning line gives for whatever was thrown.
TEST(Error, OneLineOfAnyException) {
  const Error ours = Error("no tokenizer", {"file missing"}).context("attach failed");
  const std::exception& as_base = ours;
  EXPECT_EQ(one_line_of(as_base), "attach failed: no tokenizer: file missing");
  EXPECT_EQ(one_line_of(std::bad_alloc()), "out of memory");
  EXPECT_EQ(one_line_of(std::bad_array_new_length()), "out of memory");
  EXPECT_EQ(one_line_of(std::length_error("vector::reserve")), "vector::reserve");
}

// A library's or the system's text becomes one line: line ends at its end
// go, and one inside becomes a space, so that a warning stays one line.
TEST(Error, ForeignMessageIsOneLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"ModelProto does not have a graph.\n", "ModelProto does not have a graph."},
      {"The system cannot find the file specified.\r\n", "The system cannot find the file specified."},
      {"two ends\n\r\n\r", "two ends"},
      {"ends in blanks \t\n", "ends in blanks \t"},
      {"failed:\nProtobuf parsing failed.", "failed: Protobuf parsing failed."},
      {"a\r\nb\rc\n\nd", "a b c  d"},
      {"\n", ""},
      {"", ""},
      {"  already one line  ", "  already one line  "},
      {"टाटा ₹\n", "टाटा ₹"},
  };
  for (const auto& c : cases) EXPECT_EQ(foreign_message(c.text), c.line) << c.text;
}

}  // namespace
}  // namespace talvorine
