#pragma once

// Six-byte reals as text: the shortest numeral that the reader (parse_real) turns back into the
// same six bytes, and the complete decimal expansion of the value.
//
// The reader does not round decimal text to the nearest value: it rounds once per digit from
// 2^40 on and scales by powers of ten that are themselves rounded. So the shortest numeral that
// reads back is found by asking the reader, not by rounding the value's exact expansion, and a
// numeral that reads back need not exist at all.
//
// Which values have one: the reader's result depends only on the scale (the exponent less the
// count of fraction digits, -74 to 38) and the first 14 digits, since from the fifteenth digit on
// ten times the value is at least 2^44 and the digit is dropped whole. to_chars tries every scale
// and every count of digits, and at each all first-14-digit keys whose accumulated value can land
// on the value, so when it reports none, no numeral of at most 64 bytes reads back. Measured over
// every exponent (the table in the README, made by bench/round_trip_table.cpp), 99.97% of all
// values have one. The others lie all over the range, at every exponent but not evenly
// (0.005% to 0.045% of the values of each 16 exponents): values between two neighbours that the
// roundings reach from either side at every scale. About 46% of the values need at most 12
// significant digits, 44% need 13, 7% 14 and 3% more, whose digits past the fourteenth only
// multiply by ten.
//
// Neither function allocates: the text lives in the result.

#include <array>
#include <cstddef>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/real48.h"

namespace real48 {

// The longest numeral to_chars chooses, counted in the reader's syntax: a token holds no more.
// The text written may have one byte more, the "0" before a leading point.
inline constexpr std::size_t SHORTEST_CHARS_CAPACITY = REAL_NUMERAL_LIMIT;

// A numeral in the syntax the reader takes: an optional "-", digits with an optional point, and
// an optional exponent "e" with an integer in -63..63. It is written in the conventional form, with
// a "0" before a leading point ("0.5", "-0.25"), which the reader takes as well.
//
// `round_trips` is true when parse_real gives back exactly the bytes of the value; then the
// numeral is the shortest that does, and of those of that length the one nearest to the exact
// value (of two equally near, the smaller in magnitude). Of layouts of the same length it takes
// the one without an exponent. Lengths are those of the reader's syntax, where a leading point
// needs no "0" (".5" is two bytes), so the zero written never makes another numeral the shorter.
//
// When no numeral of at most 64 bytes reads back to the value, `round_trips` is false and the
// numeral is the shortest of those that read back to the six-byte real nearest to the value
// among the reachable ones (of two equally near, the smaller in magnitude).
//
// `chars` holds the text and a NUL after it, so `chars.data()` is also a C string.
struct [[nodiscard]] ShortestChars {
  std::array<char, SHORTEST_CHARS_CAPACITY + 2> chars;
  std::size_t length;
  bool round_trips;

  std::string_view view() const noexcept { return {chars.data(), length}; }
};

// Zero, and every pattern whose exponent byte is 0 (zero with stray bytes or a sign bit), is
// "0", which reads back as six zero bytes. A negative value is "-" and the numeral of its
// magnitude: the reader sets the sign after the digits, so both read back alike.
ShortestChars to_chars(Real48 value) noexcept;

// The longest exact expansion: the smallest exponent with an odd significand has 167 bits below
// the point, so "-0." and 167 digits.
inline constexpr std::size_t EXACT_CHARS_CAPACITY = 170;

// Every six-byte real is a finite binary fraction, so its decimal expansion ends. The text is
// plain positional notation: an optional "-", the integer part ("0" below 1), and when there is a
// fraction a point and its digits up to the last non-zero one. No exponent, no rounding. It is
// too long for the programs' 64-byte tokens in general, and meant for people and exact tools.
struct [[nodiscard]] ExactChars {
  std::array<char, EXACT_CHARS_CAPACITY> chars;
  std::size_t length;

  std::string_view view() const noexcept { return {chars.data(), length}; }
};

// Zero and every pattern whose exponent byte is 0 is "0".
ExactChars to_exact_chars(Real48 value) noexcept;

}  // namespace real48
