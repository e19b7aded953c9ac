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

}  // namespace
}  // namespace talvorine
