// The rounding of amounts and quantities on numbers gives what the number
// fields' decimal text rule gives: the value's shortest decimal text rounded
// half away from zero, read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/projects/project_rows.h"
#include "store/number_text.h"

namespace zentavo::core {
namespace {

double byText(double value, int decimals) {
  return std::strtod(store::roundedDecimal(value, decimals).c_str(), nullptr);
}

struct Case {
  double value;
  int decimals;
  double expected;
};

TEST(RoundDecimal, AgreesWithTheTextRuleOnHalvesNegativesAndTheWidestFields) {
  const Case cases[] = {
      // A half at every place the fields use, and past them.
      {0.5, 0, 1}, {1.5, 0, 2}, {2.5, 0, 3}, {0.05, 1, 0.1}, {0.25, 1, 0.3}, {0.005, 2, 0.01},
      {1.005, 2, 1.01}, {1.015, 2, 1.02}, {2.675, 2, 2.68}, {8.345, 2, 8.35}, {0.0005, 3, 0.001},
      {1.0005, 3, 1.001}, {2.0015, 3, 2.002}, {0.125, 2, 0.13}, {18.385, 2, 18.39},
      // Negative values round away from zero; a negative that rounds to nothing is zero.
      {-0.5, 0, -1}, {-1.005, 2, -1.01}, {-2.675, 2, -2.68}, {-0.0004, 3, 0}, {-0.004, 2, 0},
      // Not near a half.
      {3.14159, 2, 3.14}, {2.71828, 3, 2.718}, {-7.777, 2, -7.78}, {1e-12, 2, 0},
      // The widest fields: amounts 15,2 and quantities 11,3.
      {999999999999.995, 2, 1000000000000.0}, {123456789012.345, 2, 123456789012.35},
      {-999999999999.994, 2, -999999999999.99}, {9999999.9995, 3, 10000000.0}, {1234567.8915, 3, 1234567.892},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundDecimal(c.value, c.decimals), byText(c.value, c.decimals)) << c.value << " at " << c.decimals;
    EXPECT_EQ(roundDecimal(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
  }
}

TEST(RoundDecimal, AgreesWithTheTextRuleOnSumsAsRecalculationMakesThem) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long long> cents(-99999999999LL, 99999999999LL);
  std::uniform_int_distribution<int> step(0, 2);
  for (int i = 0; i < 200000; ++i) {
    // Sums and products of stored values: what the roll-ups round.
    const double a = static_cast<double>(cents(rng)) / 100, b = static_cast<double>(cents(rng) % 100000) / 1000;
    const double v = step(rng) == 0 ? a + b : step(rng) == 1 ? a * 0.001 * b : a / 3;
    for (int d : {2, 3}) ASSERT_EQ(roundDecimal(v, d), byText(v, d)) << v << " at " << d;
  }
}

}  // namespace
}  // namespace zentavo::core
