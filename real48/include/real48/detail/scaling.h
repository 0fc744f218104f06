#pragma once

// Internal to the library; no part of its interface. The reader's scaling, the second of its two
// steps (reading.h in the library's sources tells both): installed because parse_real's inline
// path in parse_real.h divides by a power of ten with it, and the out-of-line reader and to_chars
// take the same functions through reading.h.

#include <array>
#include <cstddef>
#include <cstdint>

#include "real48/detail/machine.h"
#include "real48/detail/pow10.h"
#include "real48/detail/working.h"
#include "real48/operations.h"
#include "real48/value.h"

namespace real48::detail {

// 10^k for k = 0..38 exactly as the scaling defines it (the table entry for the multiple of four at
// or below k, then one real_times_ten for each power left over) as a magnitude, with the
// reciprocal of its significand from 10^1 on: the divisions of the scaling are by these few
// constants, and a product with a correction gives the same quotient bits as the division, in a
// fraction of its time. None of these products overflows, 10^38 being below the largest value.
struct PowerOfTen {
  Magnitude magnitude;
  std::uint64_t reciprocal;
};

inline constexpr std::array<PowerOfTen, MAX_POW10 + 1> SCALING_POWERS = [] {
  std::array<PowerOfTen, MAX_POW10 + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) {
    Real48 power = POW10_TABLE[k / 4];
    for (std::size_t i = 0; i < k % 4; ++i) power = real_times_ten(power).value;
    const std::uint64_t m = power.significand();
    powers[k] = {magnitude_of(power), m != Real48::LEADING_BIT ? significand_reciprocal(m) : 0};
  }
  return powers;
}();

// A significand of 2^39, a power of two's, has no reciprocal of this form; no power of ten past 1
// has one. Checked here rather than thrown while the table is made, so that a consumer compiled
// without exceptions can include this header.
static_assert([] {
  for (std::size_t k = 1; k < SCALING_POWERS.size(); ++k) {
    if (SCALING_POWERS[k].reciprocal == 0) return false;
  }
  return true;
}());

// value x 10^k for a non-zero magnitude and k within 1..38, as real_mul by the power rounds it;
// the exponent is not tested against the range.
[[gnu::always_inline]] inline Magnitude multiplied_by_power(Magnitude value, int k) noexcept {
  return product_rounded(value, SCALING_POWERS[static_cast<std::size_t>(k)].magnitude);
}

// value / 10^k for a non-zero magnitude and k within 1..38, as real_div by the power rounds it;
// the exponent is not tested against the range. A quotient whose exponent has fallen to 0 or
// below stays there through a further division, as its zero would.
[[gnu::always_inline]] inline Magnitude divided_by_power(Magnitude value, int k) noexcept {
  const PowerOfTen& power = SCALING_POWERS[static_cast<std::size_t>(k)];
  const std::uint64_t reciprocal = power.reciprocal;
  return quotient_rounded(value, power.magnitude, [reciprocal](std::uint64_t ma, std::uint64_t mb) {
    return quotient_bits_by_reciprocal(ma, mb, reciprocal);
  });
}

// An accumulated value scaled as the reader scales it: for a scale below DEEP_SCALE first divided
// by 10^36, then multiplied (scale > 0) or divided (scale < 0) by 10^|scale| once; unchanged for
// a scale of 0. Domain: a non-zero magnitude of at least 1, as every accumulated value is, and a
// scale within MIN_SCALE..MAX_POW10. The exponent is not tested: above Real48::MAX_EXPONENT the
// value passes the largest one (only for a scale above 0), at 0 or below it is too small, which
// reads as zero (only for a scale below DEEP_SCALE, since a value of at least 1 divided by at most
// 10^36 stays above the smallest one).
[[gnu::always_inline]] inline Magnitude scaled_as_read(Magnitude value, int scale) noexcept {
  if (scale < 0) {
    if (scale < DEEP_SCALE) [[unlikely]]
      return divided_by_power(divided_by_power(value, -DEEP_SCALE), DEEP_SCALE - scale);
    return divided_by_power(value, -scale);
  }
  if (scale > 0) return multiplied_by_power(value, scale);
  return value;
}

}  // namespace real48::detail
