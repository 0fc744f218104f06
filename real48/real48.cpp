#include "real48/real48.h"

#include <cmath>

namespace real48 {

double to_double(Real48 a) {
  if (a.is_zero()) return 0.0;
  // A 40-bit significand and exponents from 2^-128 to 2^127 fit a double without rounding.
  const double magnitude =
      std::ldexp(static_cast<double>(a.significand()), a.exponent() - detail::UNIT_EXPONENT);
  return a.is_negative() ? -magnitude : magnitude;
}

RealResult real_from_double(double x) {
  if (!std::isfinite(x)) return {Real48{}, true};
  if (x == 0.0) return {Real48{}, false};

  // x = fraction x 2^exponent with 0.5 <= |fraction| < 1; its 53 bits as an integer are exact.
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  constexpr int DOUBLE_BITS = 53;
  constexpr int DROPPED_BITS = DOUBLE_BITS - Real48::SIGNIFICAND_BITS;
  const auto bits = static_cast<std::uint64_t>(std::ldexp(fraction, DOUBLE_BITS));

  // Adding half of the dropped part rounds to nearest with halfway cases away from zero.
  std::uint64_t significand = (bits + (std::uint64_t{1} << (DROPPED_BITS - 1))) >> DROPPED_BITS;
  int e = exponent + detail::UNIT_EXPONENT - Real48::SIGNIFICAND_BITS;
  if (significand >> Real48::SIGNIFICAND_BITS != 0) {
    significand >>= 1;
    ++e;
  }
  if (e <= 0) return {Real48{}, false};
  if (e > Real48::MAX_EXPONENT) return {Real48{}, true};
  return {Real48::from_fields(std::signbit(x), e, significand), false};
}

}  // namespace real48
