#pragma once

// Internal to the library; no part of its interface. The bytes that a real numeral is made of, as
// the readers test them: the numeral syntax (numerals/) and the reader's inline path in
// parse_real.h both use these, and the installed library, which carries that inline path, cannot
// include anything outside itself.

#include <cstdint>

namespace real48::detail {

// The value of a decimal digit, or 10 or more for any other byte: the subtraction wraps below
// '0'. Readers test the value they need anyway instead of testing the byte first.
constexpr std::uint32_t digit_value(std::uint8_t byte) {
  return static_cast<std::uint32_t>(byte) - '0';
}

// The sign that may open a real numeral: "+", "-" or a space.
constexpr bool is_real_sign(std::uint8_t byte) {
  return byte == ' ' || byte == '+' || byte == '-';
}

// The letter that opens the exponent of a real numeral.
constexpr bool is_exponent_letter(std::uint8_t byte) {
  return byte == 'E' || byte == 'e';
}

}  // namespace real48::detail
