#pragma once

// Six-byte reals through the standard's text interface: from_chars and to_chars over a range of
// characters the caller owns, with std::from_chars_result and std::to_chars_result. Nothing here
// allocates or throws.
//
// from_chars reads the syntax the programs read (parse_real), which differs from std::from_chars
// of a double:
// - a leading "+" (or a space) is taken as a sign, as "-" is;
// - "5.", ".5" and "." alone (zero) are numerals;
// - the exponent is an integer numeral within -63..63, also in "$" hexadecimal ("1e$A" is 1e10);
// - an exponent letter that ends the text, alone or with a sign or "$" after it ("1e", "1e+",
//   "1e$"), makes the whole text no numeral, where std::from_chars takes the "1"; followed by any
//   other byte the letter, with its sign or "$", is exponent 0 ("1ex" and "1e-x" leave the "x");
// - there are no infinities, NaNs, hexadecimal significands or chars_format choices;
// - the value is rounded at every digit past 2^40 and by rounded powers of ten, as the reader
//   always has, so it is not always the value nearest to the text.

#include <charconv>
#include <string_view>
#include <system_error>

#include "real48/parse_real.h"
#include "real48/value.h"

namespace real48 {

// The standard's contract: on success `ptr` is one past the numeral and `ec` is std::errc{};
// when no numeral starts at `first`, `ptr == first` and `ec` is std::errc::invalid_argument; when
// the numeral's exponent, scale or value lies outside the range, `ptr` is one past the numeral and
// `ec` is std::errc::result_out_of_range. `value` is written only on success. A constant
// expression too, as parse_real is.
constexpr std::from_chars_result from_chars(const char* first, const char* last,
                                            Real48& value) noexcept {
  const ParsedReal parsed =
      parse_real(std::string_view(first, static_cast<std::size_t>(last - first)));
  if (parsed.error == ParseError::no_numeral) return {first, std::errc::invalid_argument};
  const char* const end = last - parsed.left;
  if (!parsed.ok()) return {end, std::errc::result_out_of_range};
  value = parsed.value;
  return {end, std::errc{}};
}

// The shortest numeral that from_chars reads back into the same six bytes (to_chars(Real48) in
// real48/to_chars.h says which, and what happens for the few values that have none), written in
// the conventional form: a "0" before a leading point ("0.1", "-0.5"). Lengths are compared as the
// reader counts them, so the zero never makes another numeral the shorter one. At most
// SHORTEST_CHARS_CAPACITY + 1 characters. When the range is too short, `ptr` is `last` and `ec` is
// std::errc::value_too_large, and the range holds nothing meaningful.
std::to_chars_result to_chars(char* first, char* last, Real48 value) noexcept;

// Fixed, scientific or general notation with a precision, as std::to_chars writes the double of
// the same value, byte for byte: every six-byte real is exactly a double, so this is the exact
// value correctly rounded, not a numeral chosen to read back (to_chars without a format is that).
// Zero, and every pattern with exponent byte 0, is written as the double 0.
std::to_chars_result to_chars(char* first, char* last, Real48 value, std::chars_format format,
                              int precision) noexcept;

}  // namespace real48
