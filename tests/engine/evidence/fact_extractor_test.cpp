// Contract facts from commentary text.
#include "engine/evidence/fact_extractor.h"

#include <gtest/gtest.h>

#include "support/sample_commentary.h"

namespace talvorine {
namespace {

// One extractor shared by every test; extract is called through a const reference.
const FactExtractor& extractor() {
  static const FactExtractor e;
  return e;
}

TEST(FactExtractor, SampleCommentaryWithDixonRevenue) {
  // Revenue 17690 is the base for intensity. The 400 crore value comes from the capex sentence,
  // and with no timeline the run rate equals the whole value.
  const ContractFacts f = extractor().extract(testing::kSampleCommentary, 17690.0);
  EXPECT_EQ(f.contract_value_cr, 400.0);
  EXPECT_EQ(f.timeline_months, std::nullopt);
  EXPECT_EQ(f.annual_run_rate_cr, 400.0);
  EXPECT_EQ(f.capacity, std::nullopt);
  EXPECT_EQ(f.counterparty, std::nullopt);
  EXPECT_EQ(f.project_type, ProjectType::Greenfield);
  EXPECT_EQ(f.revenue_intensity, 1.8);
}

TEST(FactExtractor, ValueTimelineAndRunRate) {
  using Months = std::optional<std::uint32_t>;
  using Amount = std::optional<double>;
  // Run rate is value × 12 / months: 1200 over 18 months gives 800, and 84 over 7 gives 144. Years
  // become rounded months (1.5 → 18, 2.04 → 24, 0.04 → 0), and zero months gives no run rate
  // instead of a division by zero. An INR amount wins over a USD one, and USD 50 million counts as
  // 420 crore. A month count too large for uint32 leaves the timeline empty, the later years
  // phrase is not used, and the run rate falls back to the value.
  struct Case {
    const char* text;
    Amount value;
    Months months;
    Amount run_rate;
  } cases[] = {
      {"an order worth Rs 18,500 crore", 18500.0, {}, 18500.0},
      {"valued at USD 50 million", 420.0, {}, 420.0},
      {"a $50 mn deal", 420.0, {}, 420.0},
      {"valued at USD 50 million and a separate Rs 10 cr order", 10.0, {}, 10.0},
      {"contract of Rs 1200 crore executable in 18 months", 1200.0, 18U, 800.0},
      {"Rs 500 cr over 24 months", 500.0, 24U, 250.0},
      {"84 crore within 7 months", 84.0, 7U, 144.0},
      {"worth 90 crore over 1.5 years", 90.0, 18U, 60.0},
      {"worth 90 crore over 2.04 years", 90.0, 24U, 45.0},
      {"worth 90 crore over 0.04 years", 90.0, 0U, {}},
      {"worth 90 crore in 99999999999 months, over 2 years", 90.0, {}, 90.0},
      {"a timeline of 12 months", {}, 12U, {}},
      {"worth \u0664\u0660 crore", {}, {}, {}},  // digits of another script do not parse
      {"", {}, {}, {}},
  };
  for (const Case& c : cases) {
    // The base of 17690 affects only intensity, which this test does not check.
    const ContractFacts f = extractor().extract(c.text, 17690.0);
    EXPECT_EQ(f.contract_value_cr, c.value) << c.text;
    EXPECT_EQ(f.timeline_months, c.months) << c.text;
    EXPECT_EQ(f.annual_run_rate_cr, c.run_rate) << c.text;
  }
}

TEST(FactExtractor, CapacityCounterpartyAndProjectType) {
  // Capacity keeps the number and its spacing as written, upper-cases the unit, and inserts a
  // space after a bare number (500mw → 500 MW); MWh is cut to MW. Counterparty drops an M/s.
  // prefix and a Ltd or Limited suffix. When both project words appear, greenfield wins. The
  // new-plant wording maps to greenfield and upgradation maps to brownfield.
  struct Case {
    const char* text;
    std::optional<std::string> capacity;
    std::optional<std::string> counterparty;
    ProjectType type;
  } cases[] = {
      {"adds 500mw", "500 MW", {}, ProjectType::Unspecified},
      {"a 1,200 MW park", "1,200 MW", {}, ProjectType::Unspecified},
      {"2 lakh  units a year at the new plant", "2 LAKH  UNITS", {}, ProjectType::Greenfield},
      {"10 mtpa brownfield line", "10 MTPA", {}, ProjectType::Brownfield},
      {"500 MWh storage", "500 MW", {}, ProjectType::Unspecified},
      {"greenfield and brownfield", {}, {}, ProjectType::Greenfield},
      {"upgradation at Hosur", {}, {}, ProjectType::Brownfield},
      {"awarded by M/s. Bharat Heavy Electricals Ltd", {}, "Bharat Heavy Electricals", ProjectType::Unspecified},
      {"an order from NTPC Limited", {}, "NTPC", ProjectType::Unspecified},
      {"with the Government", {}, "the", ProjectType::Unspecified},  // [A-Z] matches any case
  };
  for (const Case& c : cases) {
    const ContractFacts f = extractor().extract(c.text, 1000.0);
    EXPECT_EQ(f.capacity, c.capacity) << c.text;
    EXPECT_EQ(f.counterparty, c.counterparty) << c.text;
    EXPECT_EQ(f.project_type, c.type) << c.text;
  }
}

TEST(FactExtractor, RevenueIntensity) {
  struct Case {
    const char* text;
    double base;
    double intensity;
  } cases[] = {
      {"worth Rs 400 crore", 17690.0, 1.8},
      {"worth Rs 1250 crore", 1000.0, 100.0},  // 1.25 x base reaches the cap
      {"worth Rs 5000 crore", 1000.0, 100.0},
      {"worth Rs 400 crore", 0.0, 10.0},
      {"worth Rs 400 crore", -5.0, 10.0},
      {"a timeline of 12 months", 1000.0, 10.0},  // no run rate
      {"worth Rs 90 crore over 0.04 years", 1000.0, 10.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractor().extract(c.text, c.base).revenue_intensity, c.intensity) << c.text << " / " << c.base;
  }
}

}  // namespace
}  // namespace talvorine
