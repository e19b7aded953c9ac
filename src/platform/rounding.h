// Rounding of computed figures to a number of decimals: scale by the power of
// ten, round to a whole number with ties away from zero, scale back, all in
// double precision. Scores are never rounded.
#pragma once

#include <cmath>

namespace talvorine {

inline double round_to(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

inline double round1(double value) { return round_to(value, 1); }
inline double round2(double value) { return round_to(value, 2); }

}  // namespace talvorine
