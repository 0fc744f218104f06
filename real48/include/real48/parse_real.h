#pragma once

// Reading a real from numeral text. Every digit and the final scaling go through the real
// operations in a fixed order; each of them rounds, so that order fixes the bits of the result,
// which is not always the value nearest to the decimal text: "123456789012345678" reads one unit
// in the last place above the nearest value. These are the bits that old programs read from the
// same text. Pure functions of the text: no stream, no state, no allocation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "real48/value.h"

namespace real48 {

// The longest real numeral that the programs' tokens hold. parse_real takes longer text as well;
// to_chars writes nothing longer.
inline constexpr std::size_t REAL_NUMERAL_LIMIT = 64;

// When `out_of_range` is set the value carries no meaning.
struct [[nodiscard]] ScaledReal {
  Real48 value;
  bool out_of_range;
};

// value x 10^k, the reader's own scaling, for any caller that wants a decimal scale rounded as the
// reader rounds it: real_mul (k >= 0) or real_div (k < 0) of the value and the power 10^|k| made
// from a table of every fourth power and |k| mod 4 calls of real_times_ten, so it rounds once, as
// that one operation does, by an operand that is itself rounded from 10^|k| for |k| > 27. Fails
// (`out_of_range`) for k outside -38..38 and when the product passes the largest value; a quotient
// below the smallest value is zero, not a failure. Zero stays zero.
ScaledReal real_scale_pow10(Real48 value, int k) noexcept;

// Why a text was not read.
enum class ParseError : std::uint8_t {
  none,
  // No numeral starts the text: empty, a sign alone, no digit or point, "1e" with no integer.
  no_numeral,
  // The explicit exponent lies outside -63..63.
  exponent_out_of_range,
  // The exponent less the count of fraction digits lies outside -74..38, whatever the digits.
  scale_out_of_range,
  // The digits, or the scaled value, pass the largest value (about 1.7e38).
  too_large,
};

// The outcome of converting numeral text. `left` counts the bytes at the end of the text after the
// numeral, also on the range failures, whose numeral has the syntax; on no_numeral it is the
// whole text's size. `value` carries a meaning only on success.
struct [[nodiscard]] ParsedReal {
  Real48 value;
  ParseError error;
  std::size_t left;

  constexpr bool ok() const noexcept { return error == ParseError::none; }
};

// Converts the numeral at the start of the text: an optional sign ("+", "-" or a space), digits
// with an optional point and fraction (or a point and optional fraction digits), and an optional
// exponent letter followed by an integer numeral in -63..63 ("$" hexadecimal included); the
// syntax is numerals::scan_real_numeral's. Every digit d, integer and fraction digits alike,
// makes the value real_add(real_times_ten(value), real_from_integer(d)), so each digit past 2^40
// rounds; then real_scale_pow10 scales by 10^(exponent - fraction digits), first by 10^-36 when
// that scale is below -36.
//
// Fails, with the cause in `error`, on empty text, on text that is no numeral, on an exponent
// outside -63..63, when the digits pass the largest value (about 1.7e38), on a scale outside
// -74..38 (whatever the digits, zero included), and when the scaled value passes the largest
// value. Of several causes the first in that list is given. A scaled value below the smallest one
// is zero, not a failure. Zero is never negative. Bytes after the numeral are no failure: `left`
// counts them, and the caller decides what they mean.
//
// A constant expression too: constant evaluation takes the plain per-digit sequence, which gives
// the same bits and causes, and a run the compiled reader.
constexpr ParsedReal parse_real(std::span<const std::uint8_t> text) noexcept;

// The same on characters.
constexpr ParsedReal parse_real(std::string_view text) noexcept;

}  // namespace real48

#include "real48/detail/numeral_bytes.h"
#include "real48/detail/plain_reader.h"
#include "real48/detail/scaling.h"
#include "real48/detail/working.h"

namespace real48 {

namespace detail {

// The reader compiled into the library (parse_real.cpp): any text, the same bits as the per-digit
// sequence, in a fraction of its time.
ParsedReal compiled_parse_real(std::span<const std::uint8_t> text) noexcept;

// The longest text that read_short_numeral takes. Longer numerals mostly have 13 digits or more,
// which pass 2^40 or come with an exponent: the library reads those eight digits at a time, and
// here, one digit at a time, they would cost more than the call saves. So few digits also keep
// their sum in a 64-bit integer far from wrapping.
inline constexpr std::size_t SHORT_NUMERAL_BYTES = 15;

// The rest of a numeral of which read_short_numeral, or the compiled reader's like path, has
// read the sign and the digits up to `pos`, summed in `digits` with `fraction_digits` of them
// after the point: an exponent letter at `pos`, or digits that reach 2^40. Compiled into the
// library; the text is read again from its start only where the exponent is no integer numeral
// in -63..63, whose failures the compiled reader tells apart.
ParsedReal finish_short_numeral(std::span<const std::uint8_t> text, std::size_t pos,
                                std::uint64_t digits, std::size_t fraction_digits) noexcept;

// Nearly every numeral that a program reads is short, has no exponent and has digits below 2^40:
// their value is the integer of the digits, exact, divided once by 10^(fraction digits). Read
// here, inline in the caller's code, such a numeral costs a loop over its bytes and one product
// by a reciprocal, and its result stays in registers, so that a caller reading many numerals
// overlaps them; a call into the library would save registers and return the result through
// memory. Any other text goes to the library, which gives the same bits. No quotient leaves the
// range: the digits are at least 1 and the divisor at most 10^14.
[[gnu::always_inline]] inline ParsedReal read_short_numeral(
    std::span<const std::uint8_t> text) noexcept {
  const std::uint8_t* const bytes = text.data();
  const std::size_t length = text.size();
  // Empty text too: the subtraction wraps.
  if (length - 1 >= SHORT_NUMERAL_BYTES) return compiled_parse_real(text);
  std::size_t pos = is_real_sign(bytes[0]) ? 1 : 0;
  std::uint64_t sum = 0;
  std::uint32_t digit = 0;
  // The two runs of digits are two loops, not one function of both: a closure over the sum and
  // the position may keep them in memory.
  const std::size_t integer_start = pos;
  for (; pos < length && (digit = digit_value(bytes[pos])) <= 9; ++pos) sum = sum * 10 + digit;
  std::size_t fraction_digits = 0;
  if (pos < length && bytes[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    for (; pos < length && (digit = digit_value(bytes[pos])) <= 9; ++pos) sum = sum * 10 + digit;
    fraction_digits = pos - fraction_start;
  } else if (pos == integer_start) {
    return {Real48{}, ParseError::no_numeral, length};
  }
  if ((pos < length && is_exponent_letter(bytes[pos])) || sum >= EXACT_LIMIT) [[unlikely]]
    return finish_short_numeral(text, pos, sum, fraction_digits);
  const std::size_t left = length - pos;
  if (sum == 0) return {Real48{}, ParseError::none, left};
  Magnitude value = exact_integer(sum);
  if (fraction_digits != 0) value = divided_by_power(value, static_cast<int>(fraction_digits));
  return {Real48::from_fields(bytes[0] == '-', value.e, value.significand), ParseError::none, left};
}

}  // namespace detail

// Always inline, since the point of the inline path is that the caller's code holds it.
[[gnu::always_inline]] constexpr ParsedReal parse_real(
    std::span<const std::uint8_t> text) noexcept {
  if (std::is_constant_evaluated()) return detail::plain_parse_real(text.data(), text.size());
  return detail::read_short_numeral(text);
}

[[gnu::always_inline]] constexpr ParsedReal parse_real(std::string_view text) noexcept {
  if (std::is_constant_evaluated()) return detail::plain_parse_real(text.data(), text.size());
  return detail::read_short_numeral(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace real48
