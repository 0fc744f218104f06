#pragma once

// Six-byte reals written as the bytes they hold, byte 0 first: "81 00 00 00 00 00" is 1. Tables of
// expected values read as the patterns a dump of old data shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "real48/real48.h"

namespace testing_support {

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The value with the six bytes of "81 00 00 00 00 00"; the text must hold all six.
constexpr real48::Real48 pattern(std::string_view text) {
  std::array<std::uint8_t, 6> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(hex_digit(text[3 * i]) * 16 + hex_digit(text[3 * i + 1]));
  }
  return real48::Real48::from_bytes(bytes);
}

inline std::string hex(real48::Real48 value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : value.bytes()) {
    if (!text.empty()) text += ' ';
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

}  // namespace testing_support
