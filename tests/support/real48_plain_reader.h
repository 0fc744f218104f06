#pragma once

// The reading of real numerals exactly as the per-digit sequence states it, with no shortcut: every
// digit through real_times_ten and real_add from the first one on, and the scaling through the
// table entry, real_times_ten and one real_mul or real_div. The reader's faster paths must give
// these bits; the tests and the fuzz target compare against it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "numerals/numerals.h"
#include "real48/parse_real.h"
#include "real48/real48.h"

namespace testing_support {

// The scaling as it is defined, with no shortcut: the table entry, real_times_ten for the rest of
// the power, then the one multiplication or division, also for k = 0.
inline real48::ScaledReal literal_scale_pow10(real48::Real48 value, int k) {
  if (k < -38 || k > 38) return {false, real48::Real48{}};
  const int magnitude = k < 0 ? -k : k;
  real48::Real48 power = real48::POW10_TABLE[static_cast<std::size_t>(magnitude / 4)];
  for (int i = 0; i < magnitude % 4; ++i) power = real48::real_times_ten(power).value;
  const real48::RealResult scaled =
      k >= 0 ? real48::real_mul(value, power) : real48::real_div(value, power);
  if (scaled.overflow) return {false, real48::Real48{}};
  return {true, scaled.value};
}

// The conversion as the per-digit sequence states it, with no shortcut: every digit through
// real_times_ten and real_add from the first one on.
inline real48::ParsedReal literal_parse_real(std::span<const std::uint8_t> text) {
  constexpr real48::ParsedReal FAILURE{false, real48::Real48{}, 0};
  if (text.empty()) return FAILURE;
  std::size_t pos = text[0] == ' ' || text[0] == '+' || text[0] == '-' ? 1 : 0;
  real48::Real48 value{};
  const auto read_digits = [&] {
    std::size_t count = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++count) {
      const real48::RealResult times_ten = real48::real_times_ten(value);
      if (times_ten.overflow) return -1;
      const real48::RealResult sum =
          real48::real_add(times_ten.value, real48::real_from_integer(text[pos] - '0'));
      if (sum.overflow) return -1;
      value = sum.value;
    }
    return static_cast<int>(count);
  };
  const int integer_digits = read_digits();
  if (integer_digits < 0) return FAILURE;
  int fraction_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fraction_digits = read_digits();
    if (fraction_digits < 0) return FAILURE;
  } else if (integer_digits == 0) {
    return FAILURE;
  }
  int exponent = 0;
  std::size_t left = text.size() - pos;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    const numerals::ParsedInteger parsed = numerals::parse_integer(text.subspan(pos + 1));
    if (!parsed.ok || parsed.value < -63 || parsed.value > 63) return FAILURE;
    exponent = parsed.value;
    left = parsed.left;
  }
  int scale = exponent - fraction_digits;
  if (scale < -36) {
    value = literal_scale_pow10(value, -36).value;
    scale += 36;
  }
  const real48::ScaledReal scaled = literal_scale_pow10(value, scale);
  if (!scaled.ok) return FAILURE;
  if (scaled.value.is_zero()) return {true, real48::Real48{}, left};
  return {true, text[0] == '-' ? scaled.value.with_sign_bit() : scaled.value, left};
}

}  // namespace testing_support
