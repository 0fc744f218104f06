#pragma once

// Classes of six-byte reals that text conversions are checked on, each made from one 64-bit
// random number so that a test, a fuzz target and a long check can draw the same values.

#include <bit>
#include <cstdint>

#include "real48/value.h"

namespace testing_support {

// Any sign, any exponent from 1 to 255, any fraction.
inline real48::Real48 random_bits_value(std::uint64_t bits) {
  const int e = 1 + static_cast<int>((bits >> 40) % 255);
  return real48::Real48::from_fields((bits >> 63) != 0, e, real48::Real48::LEADING_BIT | bits);
}

// A value that lies exactly halfway between two numerals of one scale t: (2K + 1) x 10^t / 2,
// whose expansion ends in 5 at the digit after the last one kept, so that two numerals of K's
// length are equally near. Such a value is dyadic: with 2K + 1 = r x 5^-t for t < 0 it is
// r x 2^(t - 1), and for t >= 0 it is r x 5^t x 2^(t - 1), r odd in both. The digits of 2K + 1
// number 1 to 15 and t lies within -21..16, where the odd part still fits 40 bits.
inline real48::Real48 halfway_value(std::uint64_t bits) {
  constexpr std::uint64_t LIMIT = std::uint64_t{1} << 40;
  const int t = static_cast<int>(bits % 38) - 21;
  const int digits = 1 + static_cast<int>(bits / 38 % 15);
  std::uint64_t lo = 1;
  for (int i = 1; i < digits; ++i) lo *= 10;
  std::uint64_t hi = lo * 10;
  std::uint64_t five_power = 1;
  for (int i = 0; i < (t < 0 ? -t : t); ++i) five_power *= 5;
  // The odd part's range: r x 5^-t within [lo, hi) for t < 0, r within [lo, hi) with r x 5^t
  // below 2^40 otherwise; an empty range falls back to the nearest one that is not.
  if (t < 0) {
    lo = (lo + five_power - 1) / five_power;
    hi = (hi + five_power - 1) / five_power;
  }
  const std::uint64_t odd_limit = t < 0 ? LIMIT : LIMIT / five_power;
  if (hi > odd_limit) hi = odd_limit;
  if (lo >= hi) lo = hi > 1 ? hi - 1 : 1;
  if (hi <= lo) hi = lo + 1;
  std::uint64_t r = lo + (bits >> 20) % (hi - lo);
  r |= 1;
  if (r >= (t < 0 ? LIMIT : odd_limit)) r -= 2;
  const std::uint64_t odd = t < 0 ? r : r * five_power;
  const int width = static_cast<int>(std::bit_width(odd));
  const std::uint64_t m = odd << (real48::Real48::SIGNIFICAND_BITS - width);
  // odd x 2^(t - 1) = m x 2^(e - UNIT_EXPONENT).
  const int e = real48::Real48::UNIT_EXPONENT - real48::Real48::SIGNIFICAND_BITS + width + t - 1;
  return real48::Real48::from_fields((bits >> 63) != 0, e, m);
}

}  // namespace testing_support
