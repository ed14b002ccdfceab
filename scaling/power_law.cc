#include "scaling/power_law.h"

#include <cmath>

namespace {
// The tables' own approximation of ln 10; results depend on it digit for digit.
constexpr double kLn10AsFitted = 2.302585093;
constexpr double kOneThird = 1.0 / 3.0;
}  // namespace

double PowerLaw(double x, double b) {
  bool negated = false;
  if (b == kOneThird && x < 0) {
    negated = true;
    x = -x;
  }
  double result;
  if (b == 0) {
    result = 1.0;
  } else if (x == 0 && b < 0) {
    result = 0.0;
  } else if (x == 1.0) {
    result = 1.0;
  } else {
    result = std::exp(std::log10(x) * (std::fabs(b) * kLn10AsFitted));
    if (b < 0) result = 1.0 / result;
  }
  return negated ? -result : result;
}

double CapacityScaled(double value, double b, double factor) { return value * PowerLaw(factor, b); }
