#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_input.h"
#include "support/test_system.h"

namespace talvorine {
namespace {

// Standard input on Windows may be a pipe of messages. One longer than the
// read fills it, and the rest comes with the following reads: no byte is
// lost and no error is reported.
TEST(FileRead, AMessageLongerThanTheReadComesInPieces) {
  if (!testing::kOnWindows) {
    GTEST_SKIP() << "Linux's pipes carry no messages (its packet sockets drop what does not fit the read)";
  }
  const auto input = testing::TestInput::chunks({"0123456789", "ab", std::string(5000, 'z')});
  std::vector<std::string> reads;
  char buf[4];
  while (const std::size_t n = read_descriptor(input.fd(), buf, sizeof buf)) reads.emplace_back(buf, n);
  ASSERT_GE(reads.size(), 4u);
  EXPECT_EQ(reads[0], "0123");
  EXPECT_EQ(reads[1], "4567");
  EXPECT_EQ(reads[2], "89");
  EXPECT_EQ(reads[3], "ab");
  std::string all;
  for (const auto& r : reads) all += r;
  EXPECT_EQ(all, "0123456789ab" + std::string(5000, 'z'));
}

// A message of no bytes on a message pipe (a writer's write of nothing) is
// not the end of the input: only the end of the pipe is.
TEST(FileRead, AMessageOfNoBytesIsNotTheEnd) {
  if (!testing::kOnWindows) GTEST_SKIP() << "Linux's pipes carry no messages";
  struct Case {
    std::vector<std::string> messages;
    std::vector<std::string> reads;
  } cases[] = {
      {{"ab", "", "cd"}, {"ab", "cd"}},
      {{"", "ab"}, {"ab"}},
      {{"ab", "", "", ""}, {"ab"}},
      {{""}, {}},
  };
  for (const Case& c : cases) {
    const auto input = testing::TestInput::chunks(c.messages);
    std::vector<std::string> reads;
    char buf[16];
    while (const std::size_t n = read_descriptor(input.fd(), buf, sizeof buf)) reads.emplace_back(buf, n);
    EXPECT_EQ(reads, c.reads) << ::testing::PrintToString(c.messages);
  }
}

}  // namespace
}  // namespace talvorine
