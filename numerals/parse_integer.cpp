#include "numerals/numerals.h"

namespace numerals {
namespace {

// Before each digit the working value is tested against 2^28: below it, value * 16 + 15 and
// value * 10 + 9 both stay below 2^32, so the unsigned working value never wraps. The test rejects
// nothing that the final range test would accept, since 2^28 * 10 already exceeds 2^31.
constexpr std::uint32_t DIGIT_LIMIT = std::uint32_t{1} << 28;

// The first nine decimal digits need no test: before each of them the value has at most eight
// digits, below 10^8 < 2^28, so the test could not fail there.
constexpr std::size_t UNTESTED_DECIMAL_DIGITS = 9;

// The digit's value, or 10 or more for any other byte: the subtraction wraps below '0'.
constexpr std::uint32_t decimal_digit_value(std::uint8_t byte) {
  return static_cast<std::uint32_t>(byte) - '0';
}

constexpr int hex_digit_value(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

constexpr ParsedInteger failure() {
  return {false, 0, 0};
}

}  // namespace

ParsedInteger parse_integer(std::span<const std::uint8_t> text) {
  std::size_t pos = 0;
  const std::size_t length = text.size();
  if (length == 0) return failure();

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    if (++pos == length) return failure();
  }

  std::uint32_t value = 0;
  if (text[pos] == '$') {
    if (++pos == length) return failure();
    for (; pos < length; ++pos) {
      const int digit = hex_digit_value(text[pos]);
      if (digit < 0) break;
      if (value >= DIGIT_LIMIT) return failure();
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (pos == length) {
      // A hexadecimal numeral is a bit pattern: no range test, and "-" negates modulo 2^32.
      const std::uint32_t pattern = negative ? 0u - value : value;
      return {true, static_cast<std::int32_t>(pattern), 0};
    }
  } else {
    const std::size_t untested_end =
        length - pos > UNTESTED_DECIMAL_DIGITS ? pos + UNTESTED_DECIMAL_DIGITS : length;
    std::uint32_t digit = 0;
    for (; pos < untested_end && (digit = decimal_digit_value(text[pos])) <= 9; ++pos) {
      value = value * 10 + digit;
    }
    for (; pos < length && (digit = decimal_digit_value(text[pos])) <= 9; ++pos) {
      if (value >= DIGIT_LIMIT) return failure();
      value = value * 10 + digit;
    }
  }

  const std::size_t left = length - pos;
  constexpr std::uint32_t MAGNITUDE_LIMIT = std::uint32_t{1} << 31;
  if (negative) {
    if (value > MAGNITUDE_LIMIT) return failure();
    return {true, static_cast<std::int32_t>(0u - value), left};
  }
  if (value >= MAGNITUDE_LIMIT) return failure();
  return {true, static_cast<std::int32_t>(value), left};
}

}  // namespace numerals
