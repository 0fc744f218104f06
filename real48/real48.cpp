#include <cmath>

#include "real48/detail/working.h"
#include "real48/double.h"

namespace real48 {

double to_double(Real48 a) noexcept {
  if (a.is_zero()) return 0.0;
  // A 40-bit significand and exponents from 2^-128 to 2^127 fit a double without rounding.
  const double magnitude =
      std::ldexp(static_cast<double>(a.significand()), a.exponent() - Real48::UNIT_EXPONENT);
  return a.is_negative() ? -magnitude : magnitude;
}

RealResult real_from_double(double x) noexcept {
  if (!std::isfinite(x)) return {Real48{}, true};
  if (x == 0.0) return {Real48{}, false};

  // x = fraction x 2^exponent with 0.5 <= |fraction| < 1; its 53 bits as an integer are exact.
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  constexpr int DOUBLE_BITS = 53;
  const auto bits = static_cast<std::uint64_t>(std::ldexp(fraction, DOUBLE_BITS));

  // As a working value the top 48 of the 53 bits: the guard byte holds the eight bits below the
  // significand, and the first of them alone decides a rounding to nearest with halfway cases
  // away from zero, so the five bits shifted out cannot matter.
  constexpr int WORKING_BITS = 48;
  const detail::Working w{bits >> (DOUBLE_BITS - WORKING_BITS),
                          exponent + Real48::UNIT_EXPONENT - Real48::SIGNIFICAND_BITS};
  return detail::range_checked(std::signbit(x), detail::round_guard_byte(w));
}

}  // namespace real48
