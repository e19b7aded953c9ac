#include "engine/evidence/keyword_match.h"

#include <gtest/gtest.h>

#include "engine/analysis/tam_outlook.h"

namespace talvorine {
namespace {

TEST(KeywordMatch, LowerLabel) {
  EXPECT_EQ(lower_label("Capital Goods & EV"), "capital goods & ev");
  EXPECT_EQ(lower_label("ÉNERGIE ΣΟΦΊΑ"), "énergie σοφία");  // full Unicode mapping
  // Invalid UTF-8 is not refused: only its ASCII letters are lowered.
  EXPECT_EQ(lower_label("AUTO\xff"), "auto\xff");
  EXPECT_EQ(lookup_sector_tam("AUTO\xff").tam_cr, 1'200'000.0);
}

}  // namespace
}  // namespace talvorine
