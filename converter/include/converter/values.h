#pragma once

// A six-byte real as one field of text and back: the forms that decode writes and encode reads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "real48/to_chars.h"
#include "real48/value.h"

namespace converter {

enum class TextForm : std::uint8_t {
  shortest,   // the shortest numeral that the reader turns back into the same bytes
  exact,      // the complete decimal expansion
  as_double,  // the shortest numeral of the equal double, as a tool built on doubles reads it
  hex,        // "0x" and the six bytes as twelve hexadecimal digits, byte 0 first
};

// "0x" and twelve digits.
inline constexpr std::size_t HEX_FORM_LENGTH = 14;
// The longest field of any form: the exact expansion's 170 bytes.
inline constexpr std::size_t VALUE_TEXT_CAPACITY = 170;

struct ValueText {
  std::size_t length;
  // The value was written in the hexadecimal form because no numeral of the form asked for gives
  // back its bytes: in the shortest form about 0.03% of all values, and in the shortest and the
  // exact form every pattern with exponent byte 0 but another byte set (a zero that the reader
  // would give back as six zero bytes). Never set for the double and the hexadecimal forms.
  bool in_hex;
};

// Writes the value into `out` (room for VALUE_TEXT_CAPACITY bytes). A numeral below 1 in
// magnitude starts with "0." or "-0.".
ValueText write_value(real48::Real48 value, TextForm form, char* out);

// A pattern with exponent byte 0 reads as zero, but the reader gives back zero only as six zero
// bytes.
[[nodiscard]] constexpr bool is_stray_zero(real48::Real48 value) {
  return value.is_zero() && !identical(value, real48::Real48{});
}

// write_value in the shortest form, inline in decode's loop over records, which so skips the
// choice of the form and a call for every value.
inline ValueText write_shortest(real48::Real48 value, char* out) {
  const real48::ShortestChars shortest = real48::to_chars(value);
  if (!shortest.round_trips || is_stray_zero(value)) [[unlikely]]
    return {write_value(value, TextForm::hex, out).length, true};
  // Copies of a fixed size take a few moves and no call: the first piece holds nearly every
  // numeral, and the rest of the text's room follows only for the few longer ones.
  constexpr std::size_t FIRST_PIECE = 32;
  static_assert(FIRST_PIECE <= sizeof shortest.chars &&
                sizeof shortest.chars <= VALUE_TEXT_CAPACITY);
  std::memcpy(out, shortest.chars.data(), FIRST_PIECE);
  if (shortest.length > FIRST_PIECE) [[unlikely]] {
    std::memcpy(out + FIRST_PIECE, shortest.chars.data() + FIRST_PIECE,
                sizeof shortest.chars - FIRST_PIECE);
  }
  return {shortest.length, false};
}

// The shortest numeral of the value, or, when none reads back, of the nearest value that has one
// (to_chars), in the same conventional form.
std::size_t write_nearest_numeral(real48::Real48 value, char* out);

// Exactly "0x" or "0X" and twelve hexadecimal digits of either case, or nothing.
[[nodiscard]] std::optional<real48::Real48> read_hex_form(std::string_view text);

// Whether the text starts like the hexadecimal form, so that a malformed one is reported as such.
[[nodiscard]] constexpr bool looks_like_hex_form(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace converter
