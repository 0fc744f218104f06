#pragma once

// Internal to the text conversions; not installed. The reader's model, written once: how the
// digits of a numeral accumulate into a value, and how that value is scaled by the numeral's
// decimal scale. parse_real reads every numeral through these functions, and to_chars asks them
// which numerals read back, so the two cannot drift apart.
//
// A numeral is read in two steps. Its digits, integer and fraction digits alike, accumulate into
// one value: each digit d makes it real_add(real_times_ten(value), real_from_integer(d)). Then the
// scale, the explicit exponent less the count of fraction digits, multiplies or divides it by a
// power of ten, with a first division by 10^36 below a scale of -36. Both steps round as the
// operations they are made of, so the result is not always the value nearest to the text.

#include <array>
#include <cstddef>
#include <cstdint>

#include "real48/detail/pow10.h"
#include "real48/detail/working.h"
#include "real48/operations.h"
#include "real48/parse_real.h"
#include "real48/value.h"

namespace real48::detail {

// ---- Accumulating the digits -------------------------------------------------------------------

// While the value of the digits is an integer below 2^40, each step of the accumulation is exact:
// ten times it and the sum are integers that a 40-bit significand holds. From the step that would
// reach 2^40 on, every digit rounds as the two operations round.
inline constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;

// Twelve digits, leading zeros among them, stay below 10^12 < 2^40: so many need no test.
inline constexpr std::size_t EXACT_DIGITS = 12;

// One rounded step of the accumulation, value := real_add(real_times_ten(value), digit), through
// the same steps as the two operations; false when it passes the largest value, and the value
// then carries no meaning. Domain: a value of at least 2^36 (it leaves the exact integer from
// 2^40 / 10 on, and only grows), so ten times it is at least 2^39, exponent 168 or more: the
// digit, of exponent 129 to 132, is always the operand of the smaller exponent, at a distance of
// at least 36, and both operands are positive.
[[gnu::always_inline]] inline bool append_digit_rounded(Magnitude& value,
                                                        std::uint32_t digit) noexcept {
  Magnitude r = times_ten_rounded(value.significand, value.e);
  if (r.e > Real48::MAX_EXPONENT) return false;
  if (digit != 0) {
    const Magnitude d = exact_integer(digit);
    const int distance = r.e - d.e;
    if (distance < ADD_DROP_DISTANCE) {
      r = same_sign_sum_rounded(d.significand, distance, r.significand, r.e);
      if (r.e > Real48::MAX_EXPONENT) return false;
    }
  }
  value = r;
  return true;
}

// The value that the decimal digits of `key` accumulate into, from 2^40 on; see accumulated_key.
Magnitude accumulated_key_rounded(std::uint64_t key) noexcept;

// The value that the decimal digits of a non-zero `key` accumulate into: the key itself below
// 2^40, and from the digit whose prefix reaches 2^40 on, one rounded step for each digit. Leading
// zeros of a numeral leave the value at zero, so they make no difference. Domain: every non-zero
// 64-bit key, of up to 20 digits; no step overflows, 2^64 being far below the largest value.
[[gnu::always_inline]] inline Magnitude accumulated_key(std::uint64_t key) noexcept {
  if (key < EXACT_LIMIT) [[likely]]
    return exact_integer(key);
  return accumulated_key_rounded(key);
}

// The same as a value; zero for a zero key.
Real48 accumulated_key_value(std::uint64_t key) noexcept;

// ---- Scaling as read ---------------------------------------------------------------------------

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
    // No power of ten past 1 has the significand of a power of two, which has no reciprocal here.
    if (k > 0 && m == Real48::LEADING_BIT) throw "a power of ten with a power of two's significand";
    powers[k] = {magnitude_of(power), k > 0 ? significand_reciprocal(m) : 0};
  }
  return powers;
}();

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

// The same on any value, with the range tested: out_of_range for a scale outside
// MIN_SCALE..MAX_POW10 (whatever the value, zero included) and when the result passes the
// largest value; a result below the smallest value is zero. Zero stays zero; the sign is kept.
ScaledReal scaled_as_read(Real48 accumulated, int scale) noexcept;

}  // namespace real48::detail
