#pragma once

// Internal to the text conversions; not installed. Estimates in doubles, which rule scales and
// digit counts out and decide most comparisons before the real scalings or the exact arithmetic
// are asked. A double holds every value exactly, and its estimate of value / 10^scale is far
// nearer to the exact quotient than what the real scalings give, so each test leaves a wide
// margin for both. The error bounds are those of binary64 arithmetic, with room for one unit per
// operation rather than half, so that they hold in any rounding mode.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "to_chars_common.h"

namespace real48::to_chars_detail {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);

constexpr int DOUBLE_BIAS = 1023;
constexpr int DOUBLE_FRACTION_BITS = 52;

// 2^e for e within a double's normal range.
constexpr double power_of_two(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(DOUBLE_BIAS + e) << DOUBLE_FRACTION_BITS);
}

// The value as a double, exactly: 40 bits and exponents that a double's normal range holds.
constexpr double double_of(Binary x) {
  return static_cast<double>(x.m) * power_of_two(x.q);
}

inline double double_of(Real48 a) {
  return double_of(binary_of(a));
}

// floor(log2(v)) for a positive normal double.
inline int binary_exponent(double v) {
  return static_cast<int>(std::bit_cast<std::uint64_t>(v) >> DOUBLE_FRACTION_BITS) - DOUBLE_BIAS;
}

// 10^-scale for every scale the reader has, within 2^-46 of it: 10^k is exact up to 10^22 and
// each product after adds at most half a unit, and a reciprocal adds half a unit more. The
// entries of the scales from 0 down are the powers of ten themselves.
constexpr std::array<double, MAX_SCALE - MIN_SCALE + 1> UNSCALING_FACTORS = [] {
  std::array<double, MAX_SCALE - MIN_SCALE + 1> factors{};
  double power = 1;
  for (int k = 0; k <= -MIN_SCALE; ++k) {
    factors[static_cast<std::size_t>(-k - MIN_SCALE)] = power;
    if (k <= MAX_SCALE) factors[static_cast<std::size_t>(k - MIN_SCALE)] = 1 / power;
    power *= 10;
  }
  return factors;
}();

constexpr double unscaling_factor(int scale) {
  return UNSCALING_FACTORS[static_cast<std::size_t>(scale - MIN_SCALE)];
}

// 10^k for k from 0 to -MIN_SCALE, within 2^-46 of it.
constexpr double power_of_ten_estimate(int k) {
  return unscaling_factor(-k);
}

// The estimate of v / 10^scale.
inline double undone(double v, int scale) {
  return v * unscaling_factor(scale);
}

// Every value that a scaling takes onto a target lies within 2^-35 of the estimate of
// target / 10^scale, relative to it, so where that estimate passes 2^127 the digits would have to
// accumulate past the largest value: no numeral of that scale reads back.
constexpr double PAST_LARGEST = 0x1p127 * (1 + 0x1p-30);

// Below this estimate values have fraction bits, so that not all of them are whole numbers.
constexpr double START_HAS_FRACTION_BITS = 0x1p38;

// Whether no whole number reaches the target at this scale, decided from the estimate
// y = v / 10^scale instead of the real scalings. The step takes a whole number k to within 2^-37
// of k x 10^scale relative to it (a power rounded from its table entry through up to three
// multiplications by ten, and one rounding per scaling, twice for the deepest scales), so a k more
// than 2^-35 y from y lands elsewhere. Where no whole number reaches the target the search finds
// nothing, as every accumulated value of a key is one.
inline bool no_whole_number_reaches(double v, int scale) {
  const double y = undone(v, scale);
  constexpr double FAR = 0x1p-35;
  if (!(y < START_HAS_FRACTION_BITS)) return false;
  // The nearest whole number, by truncation of y + 1/2, which the rounding mode leaves alone.
  const auto nearest = static_cast<double>(static_cast<std::int64_t>(y + 0.5));
  return std::fabs(y - nearest) > y * FAR;
}

// The highest scale from `top` down to `bottom` at which the accumulated values can reach the
// target at all.
int highest_scale_worth_trying(double v, int top, int bottom);

// Lower bounds of the digit counts at a scale, from the estimate of the value; see their
// definitions.
int fewest_digits(double v, int scale);
int decimal_exponent_below(double v);

// Sign of digits x 10^t - x where the doubles decide it, 0 where they lie too near.
int side_by_estimate(Uint128 digits, int t, Binary x);

// 10^k as the reader scales by it, k from 0 to MAX_POW10, as a double (exactly: it has 40 bits).
constexpr std::array<double, MAX_POW10 + 1> READER_POWERS = [] {
  std::array<double, MAX_POW10 + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) {
    const detail::Magnitude p = detail::SCALING_POWERS[k].magnitude;
    powers[k] = double_of(Binary{p.significand, p.e - Real48::UNIT_EXPONENT});
  }
  return powers;
}();

}  // namespace real48::to_chars_detail
