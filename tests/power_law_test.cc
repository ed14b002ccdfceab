// PowerLaw and CapacityScaled: the rules of the capacity power law.
//
// The expected values are worked out by hand, not by the formula the code
// uses. The tables' constant c = 2.302585093 is ln 10 + 5.954316e-12
// (ln 10 = 2.302585092994046), so x^b as fitted is
//   exp(log10 x * |b| * c) = x^|b| * (1 + log10 x * |b| * 5.954316e-12):
//   2^1      = 2 * (1 + 0.30103 * 5.954316e-12)     = 2.0000000000035849
//   2^0.3694 = exp(0.30103 * 0.3694 * c)
//            = exp(0.2560485685)                    = 1.2918154679550146
//   8^(1/3)  = exp(0.90309 / 3 * c), as 2^1         = 2.0000000000035849
//   1000^0.6 = 10^1.8 * (1 + 1.8 * 5.954316e-12)
//            = 63.095734448019325 * (1 + 1.0718e-11) = 63.095734448695570
//   (10^6)^1 = 10^6 * (1 + 6 * 5.954316e-12)        = 1000000.0000357259
//   2^-0.3694 = 1 / 1.2918154679550146               = 0.77410437079146619
//   2^-1     = 1 / 2.0000000000035849               = 0.49999999999910379
// The constant's share is about 1e-12 of the value; the checks hold to 1e-14
// of it, so a build that took the exact ln 10 fails them.
#include "scaling/power_law.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTwoAsFitted = 2.0000000000035849;
constexpr double kTwoToRoyaltyExponent = 1.2918154679550146;
constexpr double kRelativeTolerance = 1e-14;

TEST(PowerLawTest, RulesInOrder) {
  struct Case {
    const char* name;
    double x, b, expected;
  } cases[] = {
      {"exponent 0", 5.0, 0.0, 1.0},
      {"exponent 0 beats x = 0", 0.0, 0.0, 1.0},
      {"exponent 0 beats a negative x", -2.0, 0.0, 1.0},
      {"x = 0, negative exponent", 0.0, -0.5, 0.0},
      {"x = 0, positive exponent", 0.0, 0.3, 0.0},
      {"x = 1", 1.0, 0.3694, 1.0},
      {"x = 1, negative exponent", 1.0, -2.0, 1.0},
      {"exponent 1", 2.0, 1.0, kTwoAsFitted},
      {"royalty exponent", 2.0, 0.3694, kTwoToRoyaltyExponent},
      {"negative exponent inverts", 2.0, -0.3694, 0.77410437079146619},
      {"negative exponent 1", 2.0, -1.0, 0.49999999999910379},
      {"cube root of a negative x", -8.0, 1.0 / 3.0, -kTwoAsFitted},
      {"cube root of a positive x", 8.0, 1.0 / 3.0, kTwoAsFitted},
      {"fractional exponent of a large x", 1000.0, 0.6, 63.095734448695570},
      {"large x", 1e6, 1.0, 1000000.0000357259},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PowerLaw(c.x, c.b), c.expected, std::fabs(c.expected) * kRelativeTolerance);
  }
}

TEST(PowerLawTest, UsesTheConstantAsWrittenNotExactLn10) {
  // With the exact ln 10, 2^1 and (10^6)^1 would come out as 2 and 10^6 to
  // the last digit or two; as fitted they are above by the shares worked out
  // at the top.
  EXPECT_GT(PowerLaw(2.0, 1.0) - 2.0, 3e-12);
  EXPECT_GT(PowerLaw(1e6, 1.0) - 1e6, 3.5e-5);
  EXPECT_LT(PowerLaw(1e6, 1.0) - 1e6, 3.6e-5);
}

TEST(PowerLawTest, NegativeBaseWithOtherExponentHasNoRealResult) {
  EXPECT_TRUE(std::isnan(PowerLaw(-8.0, 0.3)));
  // Only the double nearest 1/3 takes the sign rule.
  EXPECT_TRUE(std::isnan(PowerLaw(-8.0, 0.3333)));
}

TEST(PowerLawTest, CapacityScaledMultipliesTheValue) {
  struct Case {
    const char* name;
    double value, b, factor, expected;
  } cases[] = {
      {"exponent 1", 100.0, 1.0, 2.0, 100.0 * kTwoAsFitted},
      {"exponent 0 keeps the value", 100.0, 0.0, 2.0, 100.0},
      {"factor 1 keeps a negative value", -40.0, 0.3, 1.0, -40.0},
      {"royalty exponent", 1000.0, 0.3694, 2.0, 1000.0 * kTwoToRoyaltyExponent},
      {"zero capacity, negative exponent", 250.0, -0.5, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(CapacityScaled(c.value, c.b, c.factor), c.expected,
                std::fabs(c.expected) * kRelativeTolerance);
  }
}

}  // namespace
