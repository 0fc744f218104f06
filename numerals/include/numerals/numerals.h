#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The syntax of the numerals that the programs read, on text alone: no stream, no buffer, no
// arithmetic beyond 32-bit integers. An integer numeral becomes its value; a real numeral becomes
// its parts, which the real reader turns into a value.
namespace numerals {

// The outcome of converting number text. `left` counts the bytes at the end of the text that the
// conversion did not consume; when `ok` is false, `value` and `left` carry no meaning.
struct ParsedInteger {
  bool ok;
  std::int32_t value;
  std::size_t left;
};

// Converts an optional sign followed by decimal digits, or by "$" and hexadecimal digits (taken as
// a 32-bit pattern), into a 32-bit signed integer. Stops at the first byte that is no digit of the
// notation and reports the bytes from there on as `left`; the caller decides what they mean.
// Fails on empty text, a sign or "$" with nothing after it, a decimal value outside the 32-bit
// range, and more than eight significant hexadecimal digits.
[[nodiscard]] ParsedInteger parse_integer(std::span<const std::uint8_t> text);

// The explicit exponent of a real numeral lies within -63..63.
inline constexpr std::int32_t MAX_REAL_EXPONENT = 63;

// The parts of a real numeral: an optional sign ("+", "-" or a space), then digits with an
// optional point and fraction, or a point and optional fraction digits, then optionally "E" or "e"
// and an integer numeral in -63..63. When `ok` is false the other members carry no meaning.
struct RealNumeral {
  bool ok;
  bool negative;
  // Every byte of both is a decimal digit; either may be empty, and "." alone is a numeral.
  std::span<const std::uint8_t> integer_digits;
  std::span<const std::uint8_t> fraction_digits;
  // 0 without an exponent.
  std::int32_t exponent;
  // The bytes at the end of the text after the numeral.
  std::size_t left;
};

// Splits the numeral at the start of the text into its parts. Fails on empty text, on text that
// starts with no digit or point after the sign, and on an exponent letter not followed by an
// integer numeral within -63..63.
[[nodiscard]] RealNumeral scan_real_numeral(std::span<const std::uint8_t> text);

}  // namespace numerals
