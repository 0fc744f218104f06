/*
 * Writes six-byte reals as text into a buffer the caller supplies, and reads the hexadecimal form
 * back into a value. One switch picks the text form, and the writers return lengths and add no
 * terminating null, so a caller must keep the length. Nothing is shared between calls.
 */
#include "converter/values.h"

#include <array>
#include <charconv>
#include <cstring>

#include "real48/double.h"
#include "real48/to_chars.h"

namespace converter {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";
// Above every digit's value, and a bit that no digit's value has.
constexpr std::uint8_t NOT_A_DIGIT = 16;

// The bytes go out in the order bytes() gives them, high half first: six bytes make 2 + 12 = 14
// characters, and a byte 0x81 becomes "81".
std::size_t write_hex(real48::Real48 value, char* out) {
  out[0] = '0';
  out[1] = 'x';
  std::size_t n = 2;
  for (const std::uint8_t byte : value.bytes()) {
    out[n++] = HEX_DIGITS[byte >> 4];
    out[n++] = HEX_DIGITS[byte & 0xf];
  }
  return n;
}

std::size_t write_text(std::string_view text, char* out) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

}  // namespace

ValueText write_value(real48::Real48 value, TextForm form, char* out) {
  switch (form) {
    case TextForm::hex:
      return {write_hex(value, out), false};
    case TextForm::as_double: {
      const std::to_chars_result written =
          std::to_chars(out, out + VALUE_TEXT_CAPACITY, real48::to_double(value));
      return {static_cast<std::size_t>(written.ptr - out), false};
    }
    case TextForm::exact: {
      // The true flag tells the caller that hexadecimal digits stand here instead of the exact
      // numeral it asked for.
      if (is_stray_zero(value)) return {write_hex(value, out), true};
      const real48::ExactChars exact = real48::to_exact_chars(value);
      std::memcpy(out, exact.chars.data(), exact.length);
      return {exact.length, false};
    }
    case TextForm::shortest:
      break;
  }
  return write_shortest(value, out);
}

std::size_t write_nearest_numeral(real48::Real48 value, char* out) {
  return write_text(real48::to_chars(value).view(), out);
}

std::optional<real48::Real48> read_hex_form(std::string_view text) {
  // The length test comes first because the loop below indexes up to text[13] without checks of
  // its own.
  if (text.size() != HEX_FORM_LENGTH || !looks_like_hex_form(text)) return std::nullopt;
  // Digits of random bytes defeat the branches of a test per range; a table has none.
  static constexpr std::array<std::uint8_t, 256> DIGIT = [] {
    std::array<std::uint8_t, 256> digit{};
    digit.fill(NOT_A_DIGIT);
    for (std::size_t c = 0; c < 10; ++c) digit['0' + c] = static_cast<std::uint8_t>(c);
    for (std::size_t c = 0; c < 6; ++c) {
      digit['a' + c] = digit['A' + c] = static_cast<std::uint8_t>(10 + c);
    }
    return digit;
  }();
  std::array<std::uint8_t, 6> bytes{};
  unsigned seen = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t high = DIGIT[static_cast<unsigned char>(text[2 + 2 * i])];
    const std::uint8_t low = DIGIT[static_cast<unsigned char>(text[3 + 2 * i])];
    // A digit's value is at most 15, so bit 16 appears in seen only if some character was no
    // digit. One test after the loop then rejects the text, and the spoiled bytes are dropped.
    seen |= high | low;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (seen >= NOT_A_DIGIT) return std::nullopt;
  return real48::Real48::from_bytes(bytes);
}

}  // namespace converter
