#pragma once

// Conversion of real numeral text to the six-byte real. Every digit and the final scaling go
// through the real operations in a fixed order; each of them rounds, so that order fixes the bits
// of the result, which is not always the value nearest to the decimal text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "real48/real48.h"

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

// When `ok` is false the value carries no meaning.
struct ScaledReal {
  bool ok;
  Real48 value;
};

// value x 10^k, by one multiplication or division by a power of ten made from the table and at
// most three multiplications by ten. Fails for k outside -38..38 and when the product overflows;
// a quotient below the smallest value is zero, not a failure.
[[nodiscard]] ScaledReal real_scale_pow10(Real48 value, int k);

// The outcome of converting numeral text. `left` counts the bytes at the end of the text that the
// conversion did not consume; when `ok` is false, `value` and `left` carry no meaning.
struct ParsedReal {
  bool ok;
  Real48 value;
  std::size_t left;
};

// Converts an optional sign, digits with an optional point and fraction (or a point and optional
// fraction), and an optional exponent letter followed by an integer in -63..63. Fails on empty
// text, on text that is no numeral, and on overflow while accumulating digits or scaling. Zero is
// never negative.
[[nodiscard]] ParsedReal parse_real(std::span<const std::uint8_t> text);

}  // namespace real48
