#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "real48/detail/numeral_bytes.h"

// The syntax of the numerals that the programs read, on text alone: no stream, no buffer, no
// arithmetic beyond 32-bit integers. Defined here, in the header, so that the readers built on it
// take each numeral in one inlined pass. An integer numeral becomes its value; a real numeral
// becomes its parts, which the real reader turns into a value.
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
[[nodiscard]] constexpr ParsedInteger parse_integer(std::span<const std::uint8_t> text);

// The explicit exponent of a real numeral lies within -63..63.
inline constexpr std::int32_t MAX_REAL_EXPONENT = 63;

// Why a real numeral was not taken.
enum class NumeralError : std::uint8_t {
  none,
  // No digit or point where one is needed, or an exponent letter without an integer numeral.
  no_numeral,
  // The exponent's integer numeral lies outside -63..63, or outside the 32-bit range.
  exponent_out_of_range,
  // The digit reader gave up on a run of digits.
  digits_refused,
};

// The parts of a real numeral: an optional sign ("+", "-" or a space), then digits with an
// optional point and fraction, or a point and optional fraction digits, then optionally "E" or "e"
// and an integer numeral in -63..63. When `error` is exponent_out_of_range or digits_refused, only
// `left` has a meaning: the numeral has the syntax, and ends there. On no_numeral nothing has.
struct RealNumeral {
  NumeralError error;
  bool negative;
  // How many digits stand before the point (after the sign byte, if any) and after it; either may
  // be 0, and "." alone is a numeral.
  std::size_t integer_digits;
  std::size_t fraction_digits;
  // 0 without an exponent.
  std::int32_t exponent;
  // The bytes at the end of the text after the numeral.
  std::size_t left;

  constexpr bool ok() const noexcept { return error == NumeralError::none; }
};

// Splits the numeral at the start of the text into its parts. No numeral: empty text, text that
// starts with no digit or point after the sign, and an exponent letter not followed by an integer
// numeral. An exponent outside -63..63 fails only the range, and says where the numeral ends.
[[nodiscard]] inline RealNumeral scan_real_numeral(std::span<const std::uint8_t> text);

// The same, handing each run of digits (the integer digits, then the fraction digits) to
// `take_digits(text, pos)` as it comes, so that a reader takes the numeral in one pass: it starts
// at `pos`, must leave `pos` at the first byte that is no digit (is_digit), and returns false to
// give up, leaving `pos` anywhere within the run. Giving up fails the scan with digits_refused,
// unless the text fails the syntax or the exponent's range too; the rest of the digits are only
// skipped, so that the numeral's end is still known.
template <class TakeDigits>
[[nodiscard]] RealNumeral scan_real_numeral(std::span<const std::uint8_t> text,
                                            TakeDigits&& take_digits);

// The bytes of a numeral as the readers test them, shared with the real reader's inline path.
using real48::detail::digit_value;
using real48::detail::is_exponent_letter;
using real48::detail::is_real_sign;

constexpr bool is_digit(std::uint8_t byte) {
  return digit_value(byte) <= 9;
}

// The first byte in the lowest eight bits, whatever the machine's byte order.
inline std::uint64_t eight_bytes(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Some byte of eight is "E" or "e": setting the bit that tells the cases apart leaves it "e", and
// a byte equal to "e" becomes zero in the exclusive or, which the subtraction finds (it borrows
// through that byte's top bit, and through no other byte's unless one below it was zero first).
constexpr bool has_exponent_letter(std::uint64_t bytes) {
  constexpr std::uint64_t ONES = 0x0101'0101'0101'0101;
  constexpr std::uint64_t CASE_BITS = 0x2020'2020'2020'2020;
  constexpr std::uint64_t LOWER_E = ONES * 'e';
  constexpr std::uint64_t TOP_BITS = 0x8080'8080'8080'8080;
  const std::uint64_t x = (bytes | CASE_BITS) ^ LOWER_E;
  return ((x - ONES) & ~x & TOP_BITS) != 0;
}

// Every byte is 0x30 to 0x39: its high nibble is 3, and adding 6 leaves it 3.
constexpr bool are_eight_digits(std::uint64_t bytes) {
  constexpr std::uint64_t HIGH_NIBBLES = 0xF0F0'F0F0'F0F0'F0F0;
  constexpr std::uint64_t SIXES = 0x0606'0606'0606'0606;
  constexpr std::uint64_t THREES = 0x3333'3333'3333'3333;
  return ((bytes & HIGH_NIBBLES) | ((bytes + SIXES) & HIGH_NIBBLES) >> 4) == THREES;
}

namespace detail {

// Before each digit the working value is tested against 2^28: below it, value * 16 + 15 and
// value * 10 + 9 both stay below 2^32, so the unsigned working value never wraps. The test rejects
// nothing that the final range test would accept, since 2^28 * 10 already exceeds 2^31.
constexpr std::uint32_t DIGIT_LIMIT = std::uint32_t{1} << 28;

// The first nine decimal digits need no test: before each of them the value has at most eight
// digits, below 10^8 < 2^28, so the test could not fail there.
constexpr std::size_t UNTESTED_DECIMAL_DIGITS = 9;

constexpr int hex_digit_value(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

constexpr ParsedInteger integer_failure() {
  return {false, 0, 0};
}

constexpr RealNumeral no_real_numeral(std::size_t length) {
  return {NumeralError::no_numeral, false, 0, 0, 0, length};
}

// How many bytes an integer numeral takes, also one whose value parse_integer refuses as out of
// range: a sign, then "$" and hexadecimal digits or decimal digits. 0 when it has no digit.
constexpr std::size_t integer_numeral_length(std::span<const std::uint8_t> text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const bool hexadecimal = pos < text.size() && text[pos] == '$';
  if (hexadecimal) ++pos;
  const std::size_t digits_start = pos;
  while (pos < text.size() && (hexadecimal ? hex_digit_value(text[pos]) >= 0 : is_digit(text[pos])))
    ++pos;
  return pos == digits_start ? 0 : pos;
}

// The position of the first byte from `pos` on that is no decimal digit, or the end.
inline std::size_t digits_end(std::span<const std::uint8_t> text, std::size_t pos) {
  const std::size_t length = text.size();
  while (length - pos >= 8 && are_eight_digits(eight_bytes(text.data() + pos))) pos += 8;
  while (pos < length && is_digit(text[pos])) ++pos;
  return pos;
}

}  // namespace detail

constexpr ParsedInteger parse_integer(std::span<const std::uint8_t> text) {
  std::size_t pos = 0;
  const std::size_t length = text.size();
  if (length == 0) return detail::integer_failure();

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    if (++pos == length) return detail::integer_failure();
  }

  std::uint32_t value = 0;
  if (text[pos] == '$') {
    if (++pos == length) return detail::integer_failure();
    for (; pos < length; ++pos) {
      const int digit = detail::hex_digit_value(text[pos]);
      if (digit < 0) break;
      if (value >= detail::DIGIT_LIMIT) return detail::integer_failure();
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (pos == length) {
      // A hexadecimal numeral is a bit pattern: no range test, and "-" negates modulo 2^32.
      const std::uint32_t pattern = negative ? 0u - value : value;
      return {true, static_cast<std::int32_t>(pattern), 0};
    }
  } else {
    const std::size_t untested_end = length - pos > detail::UNTESTED_DECIMAL_DIGITS
                                         ? pos + detail::UNTESTED_DECIMAL_DIGITS
                                         : length;
    std::uint32_t digit = 0;
    for (; pos < untested_end && (digit = digit_value(text[pos])) <= 9; ++pos) {
      value = value * 10 + digit;
    }
    for (; pos < length && (digit = digit_value(text[pos])) <= 9; ++pos) {
      if (value >= detail::DIGIT_LIMIT) return detail::integer_failure();
      value = value * 10 + digit;
    }
  }

  const std::size_t left = length - pos;
  constexpr std::uint32_t MAGNITUDE_LIMIT = std::uint32_t{1} << 31;
  if (negative) {
    if (value > MAGNITUDE_LIMIT) return detail::integer_failure();
    return {true, static_cast<std::int32_t>(0u - value), left};
  }
  if (value >= MAGNITUDE_LIMIT) return detail::integer_failure();
  return {true, static_cast<std::int32_t>(value), left};
}

template <class TakeDigits>
RealNumeral scan_real_numeral(std::span<const std::uint8_t> text, TakeDigits&& take_digits) {
  const std::size_t length = text.size();
  if (length == 0) return detail::no_real_numeral(length);

  RealNumeral numeral{NumeralError::none, text[0] == '-', 0, 0, 0, 0};
  std::size_t pos = is_real_sign(text[0]) ? 1 : 0;
  bool refused = false;

  const std::size_t integer_start = pos;
  if (!take_digits(text, pos)) [[unlikely]] {
    refused = true;
    pos = detail::digits_end(text, pos);
  }
  numeral.integer_digits = pos - integer_start;

  if (pos < length && text[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    if (refused || !take_digits(text, pos)) [[unlikely]] {
      refused = true;
      pos = detail::digits_end(text, pos);
    }
    numeral.fraction_digits = pos - fraction_start;
  } else if (numeral.integer_digits == 0) {
    // Neither a digit nor a point: a sign alone, a second sign, the exponent letter first.
    return detail::no_real_numeral(length);
  }

  numeral.left = length - pos;
  if (pos < length && is_exponent_letter(text[pos])) {
    const std::span<const std::uint8_t> exponent_text = text.subspan(pos + 1);
    const ParsedInteger exponent = parse_integer(exponent_text);
    if (!exponent.ok) {
      // With digits, parse_integer refuses only a value beyond 32 bits: a range failure too.
      const std::size_t exponent_length = detail::integer_numeral_length(exponent_text);
      if (exponent_length == 0) return detail::no_real_numeral(length);
      numeral.error = NumeralError::exponent_out_of_range;
      numeral.left = exponent_text.size() - exponent_length;
      return numeral;
    }
    numeral.left = exponent.left;
    if (exponent.value < -MAX_REAL_EXPONENT || exponent.value > MAX_REAL_EXPONENT) {
      numeral.error = NumeralError::exponent_out_of_range;
      return numeral;
    }
    numeral.exponent = exponent.value;
  }
  if (refused) numeral.error = NumeralError::digits_refused;
  return numeral;
}

inline RealNumeral scan_real_numeral(std::span<const std::uint8_t> text) {
  return scan_real_numeral(text, [](std::span<const std::uint8_t> digits, std::size_t& pos) {
    pos = detail::digits_end(digits, pos);
    return true;
  });
}

}  // namespace numerals
