#pragma once

// The reader's powers of ten and the limits of its scales: what parse_real and real_scale_pow10
// are built from, and what the text conversions need to mirror them. No interface.

#include <array>

#include "real48/value.h"

namespace real48::detail {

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

}  // namespace real48::detail
