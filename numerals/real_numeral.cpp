#include <bit>
#include <cstring>

#include "numerals/numerals.h"

namespace numerals {
namespace {

constexpr RealNumeral failure() {
  return {false, false, {}, {}, 0, 0};
}

// The first byte in the lowest eight bits, whatever the machine's byte order.
std::uint64_t eight_bytes(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Every byte is 0x30 to 0x39: its high nibble is 3, and adding 6 leaves it 3.
constexpr bool are_eight_digits(std::uint64_t bytes) {
  constexpr std::uint64_t HIGH_NIBBLES = 0xF0F0'F0F0'F0F0'F0F0;
  constexpr std::uint64_t SIXES = 0x0606'0606'0606'0606;
  constexpr std::uint64_t THREES = 0x3333'3333'3333'3333;
  return ((bytes & HIGH_NIBBLES) | ((bytes + SIXES) & HIGH_NIBBLES) >> 4) == THREES;
}

constexpr bool is_digit(std::uint8_t byte) {
  return static_cast<std::uint32_t>(byte) - '0' <= 9;
}

// The position of the first byte from `pos` on that is no decimal digit, or the end.
std::size_t digits_end(std::span<const std::uint8_t> text, std::size_t pos) {
  const std::size_t length = text.size();
  while (length - pos >= 8 && are_eight_digits(eight_bytes(text.data() + pos))) pos += 8;
  while (pos < length && is_digit(text[pos])) ++pos;
  return pos;
}

}  // namespace

RealNumeral scan_real_numeral(std::span<const std::uint8_t> text) {
  const std::size_t length = text.size();
  if (length == 0) return failure();

  RealNumeral numeral{true, text[0] == '-', {}, {}, 0, 0};
  std::size_t pos = (text[0] == ' ' || text[0] == '+' || text[0] == '-') ? 1 : 0;

  const std::size_t integer_start = pos;
  pos = digits_end(text, pos);
  numeral.integer_digits = text.subspan(integer_start, pos - integer_start);

  if (pos < length && text[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    pos = digits_end(text, pos);
    numeral.fraction_digits = text.subspan(fraction_start, pos - fraction_start);
  } else if (numeral.integer_digits.empty()) {
    // Neither a digit nor a point: a sign alone, a second sign, the exponent letter first.
    return failure();
  }

  numeral.left = length - pos;
  if (pos < length && (text[pos] == 'E' || text[pos] == 'e')) {
    const ParsedInteger exponent = parse_integer(text.subspan(pos + 1));
    if (!exponent.ok) return failure();
    if (exponent.value < -MAX_REAL_EXPONENT || exponent.value > MAX_REAL_EXPONENT) {
      return failure();
    }
    numeral.exponent = exponent.value;
    numeral.left = exponent.left;
  }
  return numeral;
}

}  // namespace numerals
