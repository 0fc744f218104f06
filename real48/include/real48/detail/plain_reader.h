#pragma once

// Internal to the library; no part of its interface. The reading of real numerals exactly as the
// per-digit sequence states it, with no shortcut: every digit through real_times_ten and real_add
// from the first one on, and the scaling through the table entry, real_times_ten and one real_mul
// or real_div. parse_real takes it in constant evaluation, where the compiled reader cannot run,
// and the tests hold the compiled reader to its bits. It reads the exponent's integer numeral
// itself, so that it shares no code with the compiled reader at all.
//
// Included by parse_real.h after the result types.

#include <cstddef>
#include <cstdint>

#include "real48/detail/pow10.h"
#include "real48/operations.h"
#include "real48/value.h"

namespace real48::detail {

// The scaling as it is defined, with no shortcut: the table entry, real_times_ten for the rest of
// the power, then the one multiplication or division, also for k = 0.
constexpr ScaledReal plain_scale_pow10(Real48 value, int k) noexcept {
  if (k < -MAX_POW10 || k > MAX_POW10) return {Real48{}, true};
  const int magnitude = k < 0 ? -k : k;
  Real48 power = POW10_TABLE[static_cast<std::size_t>(magnitude / 4)];
  for (int i = 0; i < magnitude % 4; ++i) power = real_times_ten(power).value;
  const RealResult scaled = k >= 0 ? real_mul(value, power) : real_div(value, power);
  if (scaled.overflow) return {Real48{}, true};
  return {scaled.value, false};
}

// An exponent's integer numeral as the programs' integer reader takes it: an optional sign, then
// decimal digits within the 32-bit range, or "$" and hexadecimal digits, a 32-bit pattern when
// they end the text and otherwise range-tested as a decimal value would be. Before each digit the
// value must lie below 2^28. `left` counts the bytes after it.
struct PlainInteger {
  std::int32_t value;
  bool failed;
  std::size_t left;
};

template <class Char>
constexpr PlainInteger plain_integer(const Char* text, std::size_t size) noexcept {
  constexpr PlainInteger FAILED{0, true, 0};
  constexpr std::uint32_t DIGIT_LIMIT = std::uint32_t{1} << 28;
  constexpr std::uint32_t MAGNITUDE_LIMIT = std::uint32_t{1} << 31;
  const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t pos = 0;
  if (size == 0) return FAILED;
  const bool negative = at(0) == '-';
  if (at(0) == '+' || at(0) == '-') {
    if (++pos == size) return FAILED;
  }
  std::uint32_t value = 0;
  if (at(pos) == '$') {
    if (++pos == size) return FAILED;
    for (; pos < size; ++pos) {
      const unsigned char c = at(pos);
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      if (digit < 0) break;
      if (value >= DIGIT_LIMIT) return FAILED;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (pos == size) {
      return {static_cast<std::int32_t>(negative ? 0u - value : value), false, 0};
    }
  } else {
    for (; pos < size && at(pos) >= '0' && at(pos) <= '9'; ++pos) {
      if (value >= DIGIT_LIMIT) return FAILED;
      value = value * 10 + static_cast<std::uint32_t>(at(pos) - '0');
    }
  }
  if (negative ? value > MAGNITUDE_LIMIT : value >= MAGNITUDE_LIMIT) return FAILED;
  return {static_cast<std::int32_t>(negative ? 0u - value : value), false, size - pos};
}

// The conversion as the per-digit sequence states it. Of several causes of failure the first in
// this order is given: the syntax, the exponent's range, the digits' overflow, the scale, the
// scaled value's overflow.
template <class Char>
constexpr ParsedReal plain_parse_real(const Char* text, std::size_t size) noexcept {
  const ParsedReal no_numeral{Real48{}, ParseError::no_numeral, size};
  const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto is_digit = [&](std::size_t i) { return i < size && at(i) >= '0' && at(i) <= '9'; };
  if (size == 0) return no_numeral;
  std::size_t pos = at(0) == ' ' || at(0) == '+' || at(0) == '-' ? 1 : 0;
  Real48 value{};
  bool too_large = false;
  // Once the digits pass the largest value the rest are only counted, to find the numeral's end.
  const auto read_digits = [&] {
    std::int64_t count = 0;
    for (; is_digit(pos); ++pos, ++count) {
      if (too_large) continue;
      const RealResult times_ten = real_times_ten(value);
      const RealResult sum = real_add(times_ten.value, real_from_integer(at(pos) - '0'));
      too_large = times_ten.overflow || sum.overflow;
      value = sum.value;
    }
    return count;
  };
  const std::int64_t integer_digits = read_digits();
  std::int64_t fraction_digits = 0;
  if (pos < size && at(pos) == '.') {
    ++pos;
    fraction_digits = read_digits();
  } else if (integer_digits == 0) {
    return no_numeral;
  }
  std::int64_t exponent = 0;
  std::size_t left = size - pos;
  if (pos < size && (at(pos) == 'E' || at(pos) == 'e')) {
    const Char* exponent_text = text + pos + 1;
    const std::size_t exponent_size = size - pos - 1;
    const PlainInteger parsed = plain_integer(exponent_text, exponent_size);
    if (parsed.failed) {
      // Digits that the integer reader refuses are a value beyond 32 bits; no digit, no numeral.
      const auto e_at = [exponent_text](std::size_t i) {
        return static_cast<unsigned char>(exponent_text[i]);
      };
      std::size_t end = exponent_size > 0 && (e_at(0) == '+' || e_at(0) == '-') ? 1 : 0;
      const bool hexadecimal = end < exponent_size && e_at(end) == '$';
      end += hexadecimal ? 1 : 0;
      const std::size_t digits = end;
      while (end < exponent_size) {
        const unsigned char c = e_at(end);
        const bool decimal = c >= '0' && c <= '9';
        const bool hex = decimal || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!(hexadecimal ? hex : decimal)) break;
        ++end;
      }
      if (end == digits) return no_numeral;
      return {Real48{}, ParseError::exponent_out_of_range, exponent_size - end};
    }
    left = parsed.left;
    if (parsed.value < -63 || parsed.value > 63) {
      return {Real48{}, ParseError::exponent_out_of_range, left};
    }
    exponent = parsed.value;
  }
  if (too_large) return {Real48{}, ParseError::too_large, left};
  std::int64_t scale = exponent - fraction_digits;
  if (scale < MIN_SCALE || scale > MAX_POW10)
    return {Real48{}, ParseError::scale_out_of_range, left};
  if (scale < DEEP_SCALE) {
    value = plain_scale_pow10(value, DEEP_SCALE).value;
    scale -= DEEP_SCALE;
  }
  const ScaledReal scaled = plain_scale_pow10(value, static_cast<int>(scale));
  if (scaled.out_of_range) return {Real48{}, ParseError::too_large, left};
  if (scaled.value.is_zero()) return {Real48{}, ParseError::none, left};
  return {at(0) == '-' ? scaled.value.with_sign_bit() : scaled.value, ParseError::none, left};
}

}  // namespace real48::detail
