#pragma once

// The reading of real numerals exactly as the per-digit sequence states it, with no shortcut: every
// digit through real_times_ten and real_add from the first one on, and the scaling through the
// table entry, real_times_ten and one real_mul or real_div. The reader's faster paths must give
// these bits; the tests and the fuzz target compare against it.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>

#include "numerals/numerals.h"
#include "real48/detail/pow10.h"
#include "real48/parse_real.h"
#include "real48/real48.h"

namespace testing_support {

// The scaling as it is defined, with no shortcut: the table entry, real_times_ten for the rest of
// the power, then the one multiplication or division, also for k = 0.
inline real48::ScaledReal literal_scale_pow10(real48::Real48 value, int k) {
  if (k < -38 || k > 38) return {real48::Real48{}, true};
  const int magnitude = k < 0 ? -k : k;
  real48::Real48 power = real48::detail::POW10_TABLE[static_cast<std::size_t>(magnitude / 4)];
  for (int i = 0; i < magnitude % 4; ++i) power = real48::real_times_ten(power).value;
  const real48::RealResult scaled =
      k >= 0 ? real48::real_mul(value, power) : real48::real_div(value, power);
  if (scaled.overflow) return {real48::Real48{}, true};
  return {scaled.value, false};
}

// The conversion as the per-digit sequence states it, with no shortcut: every digit through
// real_times_ten and real_add from the first one on. Of several causes of failure the first in
// this order is given: the syntax, the exponent's range, the digits' overflow, the scale, the
// scaled value's overflow.
inline real48::ParsedReal literal_parse_real(std::span<const std::uint8_t> text) {
  using real48::ParseError;
  const real48::ParsedReal no_numeral{real48::Real48{}, ParseError::no_numeral, text.size()};
  if (text.empty()) return no_numeral;
  const auto is_digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  std::size_t pos = text[0] == ' ' || text[0] == '+' || text[0] == '-' ? 1 : 0;
  real48::Real48 value{};
  bool too_large = false;
  const auto read_digits = [&] {
    std::int64_t count = 0;
    for (; is_digit(pos); ++pos, ++count) {
      if (too_large) continue;
      const real48::RealResult times_ten = real48::real_times_ten(value);
      const real48::RealResult sum =
          real48::real_add(times_ten.value, real48::real_from_integer(text[pos] - '0'));
      too_large = times_ten.overflow || sum.overflow;
      value = sum.value;
    }
    return count;
  };
  const std::int64_t integer_digits = read_digits();
  std::int64_t fraction_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fraction_digits = read_digits();
  } else if (integer_digits == 0) {
    return no_numeral;
  }
  std::int64_t exponent = 0;
  std::size_t left = text.size() - pos;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    const std::span<const std::uint8_t> exponent_text = text.subspan(pos + 1);
    const numerals::ParsedInteger parsed = numerals::parse_integer(exponent_text);
    if (!parsed.ok) {
      // Digits that parse_integer refuses are a value beyond 32 bits; no digit, no numeral.
      std::size_t end =
          !exponent_text.empty() && (exponent_text[0] == '+' || exponent_text[0] == '-') ? 1 : 0;
      const bool hexadecimal = end < exponent_text.size() && exponent_text[end] == '$';
      end += hexadecimal ? 1 : 0;
      const std::size_t digits = end;
      while (end < exponent_text.size() &&
             (hexadecimal ? std::isxdigit(exponent_text[end]) != 0
                          : exponent_text[end] >= '0' && exponent_text[end] <= '9')) {
        ++end;
      }
      if (end == digits) return no_numeral;
      return {real48::Real48{}, ParseError::exponent_out_of_range, exponent_text.size() - end};
    }
    left = parsed.left;
    if (parsed.value < -63 || parsed.value > 63) {
      return {real48::Real48{}, ParseError::exponent_out_of_range, left};
    }
    exponent = parsed.value;
  }
  if (too_large) return {real48::Real48{}, ParseError::too_large, left};
  std::int64_t scale = exponent - fraction_digits;
  if (scale < -74 || scale > 38) return {real48::Real48{}, ParseError::scale_out_of_range, left};
  if (scale < -36) {
    value = literal_scale_pow10(value, -36).value;
    scale += 36;
  }
  const real48::ScaledReal scaled = literal_scale_pow10(value, static_cast<int>(scale));
  if (scaled.out_of_range) return {real48::Real48{}, ParseError::too_large, left};
  if (scaled.value.is_zero()) return {real48::Real48{}, ParseError::none, left};
  return {text[0] == '-' ? scaled.value.with_sign_bit() : scaled.value, ParseError::none, left};
}

}  // namespace testing_support
