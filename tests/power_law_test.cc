// PowerLaw and CapacityScaled: the rules of the capacity power law.
#include "scaling/power_law.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fitted formula, written out independently of the implementation.
double Fitted(double x, double b) { return std::exp(std::log10(x) * (std::fabs(b) * 2.302585093)); }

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
      {"exponent 1", 2.0, 1.0, Fitted(2.0, 1.0)},
      {"royalty exponent", 2.0, 0.3694, Fitted(2.0, 0.3694)},
      {"negative exponent inverts", 2.0, -0.3694, 1.0 / Fitted(2.0, 0.3694)},
      {"cube root of a negative x", -8.0, 1.0 / 3.0, -Fitted(8.0, 1.0 / 3.0)},
      {"cube root of a positive x", 8.0, 1.0 / 3.0, Fitted(8.0, 1.0 / 3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PowerLaw(c.x, c.b), c.expected);
  }
}

TEST(PowerLawTest, UsesTheConstantAsWrittenNotExactLn10) {
  // The fitted constant is 2.302585093 against ln 10 = 2.302585092994...; at a
  // large base the two differ visibly.
  const double x = 1e6, b = 1.0;
  EXPECT_EQ(PowerLaw(x, b), std::exp(6.0 * 2.302585093));
  EXPECT_NE(PowerLaw(x, b), std::exp(6.0 * std::log(10.0)));
  // Capacity 2 at the royalty exponent: about 1.2918.
  EXPECT_NEAR(PowerLaw(2.0, 0.3694), 1.2918, 5e-5);
}

TEST(PowerLawTest, NegativeBaseWithOtherExponentHasNoRealResult) {
  EXPECT_TRUE(std::isnan(PowerLaw(-8.0, 0.3)));
  // Only the double nearest 1/3 takes the sign rule.
  EXPECT_TRUE(std::isnan(PowerLaw(-8.0, 0.3333)));
}

TEST(PowerLawTest, CapacityScaledMultipliesTheValue) {
  EXPECT_EQ(CapacityScaled(100.0, 1.0, 2.0), 100.0 * PowerLaw(2.0, 1.0));
  EXPECT_EQ(CapacityScaled(100.0, 0.0, 2.0), 100.0);
  EXPECT_EQ(CapacityScaled(-40.0, 0.3, 1.0), -40.0);
  EXPECT_NEAR(CapacityScaled(1000.0, 0.3694, 2.0), 1291.8, 0.05);
}

}  // namespace
