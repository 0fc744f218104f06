#pragma once

// Reading a real from numeral text. Every digit and the final scaling go through the real
// operations in a fixed order; each of them rounds, so that order fixes the bits of the result,
// which is not always the value nearest to the decimal text: "123456789012345678" reads one unit
// in the last place above the nearest value. These are the bits that old programs read from the
// same text. Pure functions of the text: no stream, no state, no allocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "real48/operations.h"
#include "real48/value.h"

namespace real48 {

// Entry j is the value nearest to 10^(4j); entries 0 to 4 are exact. 10^37 and 10^38 are made from
// the last entry by multiplications by ten.
inline constexpr std::array<Real48, 10> POW10_TABLE = {
    Real48::from_bytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x00}),  // 10^0
    Real48::from_bytes({0x8e, 0x00, 0x00, 0x00, 0x40, 0x1c}),  // 10^4
    Real48::from_bytes({0x9b, 0x00, 0x00, 0x20, 0xbc, 0x3e}),  // 10^8
    Real48::from_bytes({0xa8, 0x00, 0x10, 0xa5, 0xd4, 0x68}),  // 10^12
    Real48::from_bytes({0xb6, 0x04, 0xbf, 0xc9, 0x1b, 0x0e}),  // 10^16
    Real48::from_bytes({0xc3, 0xac, 0xc5, 0xeb, 0x78, 0x2d}),  // 10^20
    Real48::from_bytes({0xd0, 0xcd, 0xce, 0x1b, 0xc2, 0x53}),  // 10^24
    Real48::from_bytes({0xde, 0xf9, 0x78, 0x39, 0x3f, 0x01}),  // 10^28
    Real48::from_bytes({0xeb, 0x2b, 0xa8, 0xad, 0xc5, 0x1d}),  // 10^32
    Real48::from_bytes({0xf8, 0xc9, 0x7b, 0xce, 0x97, 0x40}),  // 10^36
};

// The widest power of ten that real_scale_pow10 forms: 10^38 is below the largest value, 10^39
// is not.
inline constexpr int MAX_POW10 = 38;

// The reader's scales: the count of fraction digits taken from the explicit exponent. One below
// DEEP_SCALE takes a division by 10^36 first, which brings it into range, so MIN_SCALE is the
// deepest a numeral can reach; MAX_POW10 is the highest.
inline constexpr int DEEP_SCALE = -36;
inline constexpr int MIN_SCALE = DEEP_SCALE - MAX_POW10;

// The longest real numeral that the programs' tokens hold. parse_real takes longer text as well;
// to_chars writes nothing longer.
inline constexpr std::size_t REAL_NUMERAL_LIMIT = 64;

// When `ok` is false the value carries no meaning.
struct ScaledReal {
  bool ok;
  Real48 value;
};

// value x 10^k: real_mul (k >= 0) or real_div (k < 0) of the value and the power 10^|k| made from
// the table entry for |k| div 4 and |k| mod 4 calls of real_times_ten, so it rounds once, as that
// one operation does, by an operand that is itself rounded from 10^|k| for |k| > 27. Fails (`ok`
// false) for k outside -38..38 and when the product passes the largest value; a quotient below
// the smallest value is zero, not a failure. Zero stays zero.
[[nodiscard]] ScaledReal real_scale_pow10(Real48 value, int k);

// The outcome of converting numeral text. `left` counts the bytes at the end of the text that the
// conversion did not consume; when `ok` is false, `value` and `left` carry no meaning.
struct ParsedReal {
  bool ok;
  Real48 value;
  std::size_t left;
};

// Converts the numeral at the start of the text: an optional sign ("+", "-" or a space), digits
// with an optional point and fraction (or a point and optional fraction digits), and an optional
// exponent letter followed by an integer numeral in -63..63 ("$" hexadecimal included); the
// syntax is numerals::scan_real_numeral's. Every digit d, integer and fraction digits alike,
// makes the value real_add(real_times_ten(value), real_from_integer(d)), so each digit past 2^40
// rounds; then real_scale_pow10 scales by 10^(exponent - fraction digits), first by 10^-36 when
// that scale is below -36.
//
// Fails (`ok` false) on empty text, on text that is no numeral, on an exponent outside -63..63,
// when the digits pass the largest value (about 1.7e38), on a scale outside -74..38 (whatever the
// digits, zero included), and when the scaled value passes the largest value. A scaled value
// below the smallest one is zero, not a failure. Zero is never negative. Bytes after the numeral
// are no failure: `left` counts them, and the caller decides what they mean.
[[nodiscard]] ParsedReal parse_real(std::span<const std::uint8_t> text);

}  // namespace real48
