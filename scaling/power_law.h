// Capacity power law of the project-level scaling.
//
// Both functions are pure and total: they never fail, and return NaN only where
// the mathematics has no real result (a negative base with an exponent other
// than 1/3).
#pragma once

// x raised to b, as the cost tables were fitted:
//   b == 0            -> 1.0
//   x == 0 and b < 0  -> 0.0  (not infinity: a zero capacity scales nothing)
//   x == 1            -> 1.0
//   otherwise         exp(log10(x) * |b| * 2.302585093), inverted when b < 0.
// The constant 2.302585093 is the one the tables were fitted with, not the
// exact ln 10; keep it. When b is exactly the double nearest 1/3 a negative x
// is taken as -x and the result negated (a real cube root).
double PowerLaw(double x, double b);

// value * PowerLaw(factor, b).
double CapacityScaled(double value, double b, double factor);
