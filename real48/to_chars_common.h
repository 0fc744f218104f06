#pragma once

// Internal to the text conversions; not installed. What every part of to_chars speaks in: the
// value as a binary fraction, numerals as digits and a scale, the exact powers of ten, the
// reader's limits, and the neighbours of a value. to_chars.cpp holds the plan that the parts
// serve.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>

#include "numerals/numerals.h"
#include "reading.h"
#include "real48/detail/machine.h"
#include "real48/detail/pow10.h"
#include "real48/operations.h"
#include "real48/parse_real.h"
#include "real48/to_chars.h"
#include "real48/value.h"

namespace real48::to_chars_detail {

using detail::DEEP_SCALE;
using detail::EXACT_LIMIT;
using detail::MAX_POW10;
using detail::MIN_SCALE;
using detail::Uint128;

// The scales a numeral can have: the explicit exponent less the count of fraction digits.
constexpr int MAX_SCALE = MAX_POW10;
constexpr int MAX_EXPLICIT_EXPONENT = numerals::MAX_REAL_EXPONENT;
// The longest numeral, in the reader's syntax and with the sign, that the search may choose.
constexpr int CAPACITY = static_cast<int>(SHORTEST_CHARS_CAPACITY);
// The most fraction digits a numeral of the reader's limit holds: all of it but the point.
constexpr int MAX_FRACTION_DIGITS = CAPACITY - 1;

// Digits past the fourteenth never change what the reader accumulates: from there on ten times
// the value is at least 10^14 > 2^46, where a digit lies 41 places or more below it and the
// addition drops it whole. A numeral's value is that of its first fourteen significant digits,
// the key, followed by one multiplication by ten for each further digit. The test suite checks
// this premise directly, through the reader.
constexpr int KEY_DIGITS = 14;

// 10^0 to 10^39 exactly: 10^38 is below the largest value and 10^39 above it, so no numeral's
// digits reach 10^40.
constexpr int MAX_DIGITS = 39;
constexpr std::array<Uint128, MAX_DIGITS + 1> DECIMAL_POWERS = [] {
  std::array<Uint128, MAX_DIGITS + 1> powers{};
  Uint128 power = 1;
  for (Uint128& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr Uint128 decimal_power(int k) {
  assert(k >= 0 && k <= MAX_DIGITS);
  return DECIMAL_POWERS[static_cast<std::size_t>(k)];
}

// floor(log10(2^e)), exactly for every e in the domain (the test suite compares it with exact
// powers over all of it). 1233 / 4096 lies just below log10(2), by less than 5 x 10^-6, which
// moves no e x log10(2) of this domain across an integer. The exponents here are those of
// values and of their scaled estimates, within -150..150.
constexpr int FLOOR_LOG10_POW2_DOMAIN = 200;
constexpr int floor_log10_pow2(int e) {
  assert(e >= -FLOOR_LOG10_POW2_DOMAIN && e <= FLOOR_LOG10_POW2_DOMAIN);
  return e * 1233 >> 12;
}

// The digits of n, 1 for zero, at most 39.
inline int digit_count(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const int bits = high != 0 ? 128 - std::countl_zero(high)
                             : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  // A number of b bits lies within [2^(b-1), 2^b), so its digits number floor(log10(2^b)) or
  // one more.
  int count = std::max(1, floor_log10_pow2(bits));
  if (count < MAX_DIGITS && n >= decimal_power(count)) ++count;
  return count;
}

// A positive value as m x 2^q, m its 40-bit significand.
struct Binary {
  std::uint64_t m;
  int q;
};

// The value without its sign, cleared without a branch: the sign is as random as the value.
constexpr Real48 without_sign(Real48 value) {
  return value.with_sign_bit().with_sign_flipped();
}

// The fields of the magnitude; the sign bit lies outside them.
inline Binary binary_of(Real48 value) {
  return {value.significand(), value.exponent() - Real48::UNIT_EXPONENT};
}

// A whole number below 2^40 as the value it is exactly.
inline Real48 exact_real(std::uint64_t n) {
  if (n == 0) return Real48{};
  const detail::Magnitude exact = detail::exact_integer(n);
  return Real48::from_fields(false, exact.e, exact.significand);
}

// A numeral: its digits (without leading zeros), their count and the scale; its length in the
// reader's syntax, with the sign.
struct Numeral {
  Uint128 digits;
  int n;
  int scale;
  int length;
};

// The text's end: the NUL after it, its length, and whether it reads back to the value itself.
inline void finish(ShortestChars& text, std::size_t length, bool round_trips) {
  text.chars[length] = '\0';
  text.length = length;
  text.round_trips = round_trips;
}

// ---- Neighbours among positive values ---------------------------------------------------------

constexpr Real48 LARGEST = Real48::from_fields(false, Real48::MAX_EXPONENT, EXACT_LIMIT - 1);
constexpr Real48 SMALLEST = Real48::from_fields(false, 1, Real48::LEADING_BIT);

inline Real48 next_up(Real48 a) {
  if (a.is_zero()) return SMALLEST;
  const std::uint64_t m = a.significand() + 1;
  if (m == EXACT_LIMIT) return Real48::from_fields(false, a.exponent() + 1, Real48::LEADING_BIT);
  return Real48::from_fields(false, a.exponent(), m);
}

inline Real48 next_down(Real48 a) {
  if (a == SMALLEST) return Real48{};
  const std::uint64_t m = a.significand();
  if (m == Real48::LEADING_BIT)
    return Real48::from_fields(false, a.exponent() - 1, EXACT_LIMIT - 1);
  return Real48::from_fields(false, a.exponent(), m - 1);
}

}  // namespace real48::to_chars_detail
