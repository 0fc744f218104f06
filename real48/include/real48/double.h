#pragma once

// Conversions between the six-byte real and the host's double, for diagnostics, tests and data
// exchange; the operations never use them. Both work on the bits of the double (IEEE 754
// binary64, which std::numeric_limits<double>::is_iec559 promises), with no library call.

#include <bit>
#include <cstdint>
#include <limits>

#include "real48/detail/working.h"
#include "real48/value.h"

namespace real48 {

namespace detail {

static_assert(std::numeric_limits<double>::is_iec559, "the conversions take double as binary64");

inline constexpr int DOUBLE_FRACTION_BITS = 52;
inline constexpr int DOUBLE_EXPONENT_MASK = 0x7ff;
inline constexpr int DOUBLE_EXPONENT_BIAS = 1023;
// A fraction of 39 bits stands at the top of the double's 52.
inline constexpr int FRACTION_SHIFT_TO_DOUBLE =
    DOUBLE_FRACTION_BITS - (Real48::SIGNIFICAND_BITS - 1);

// The double's bits of a value from its six bytes as one number (Real48::bits()); bits 48 to 63
// are ignored, so a record loaded with the two bytes after it needs no mask. The sign moves from
// bit 47 to bit 63, the fraction from bit 8 to bit 13, and the exponent is rebiased; zero is every
// pattern with exponent byte 0. No branch: the choice of zero is a conditional move.
constexpr std::uint64_t double_bits_of(std::uint64_t bits) noexcept {
  constexpr std::uint64_t EXPONENT_BYTE = 0xff;
  constexpr std::uint64_t SIGN = std::uint64_t{1} << 63;
  constexpr std::uint64_t FRACTION = ((std::uint64_t{1} << (Real48::SIGNIFICAND_BITS - 1)) - 1)
                                     << FRACTION_SHIFT_TO_DOUBLE;
  constexpr std::uint64_t REBIAS = DOUBLE_EXPONENT_BIAS - Real48::EXPONENT_BIAS;
  const std::uint64_t exponent = bits & EXPONENT_BYTE;
  const std::uint64_t double_bits = (bits << 16 & SIGN) |
                                    (bits << (FRACTION_SHIFT_TO_DOUBLE - 8) & FRACTION) |
                                    (exponent + REBIAS) << DOUBLE_FRACTION_BITS;
  return exponent != 0 ? double_bits : 0;
}

}  // namespace detail

// Exact: every six-byte real is a double, a normal one (2^-128 to 2^127). Zero, and every pattern
// with exponent byte 0, is +0.0. Never fails.
constexpr double to_double(Real48 a) noexcept {
  return std::bit_cast<double>(detail::double_bits_of(a.bits()));
}

// The nearest value, halfway cases away from zero; zero for a magnitude below the smallest value
// (and for both zeros of the double: the result is never a negative zero). Overflow for a
// magnitude beyond the largest value, an infinity or a NaN.
constexpr RealResult real_from_double(double x) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased =
      static_cast<int>(bits >> detail::DOUBLE_FRACTION_BITS) & detail::DOUBLE_EXPONENT_MASK;
  if (biased == detail::DOUBLE_EXPONENT_MASK) return {Real48{}, true};
  // Zero, and the subnormal doubles, lie far below the smallest value.
  if (biased == 0) return {Real48{}, false};
  constexpr std::uint64_t HIDDEN_BIT = std::uint64_t{1} << detail::DOUBLE_FRACTION_BITS;
  const std::uint64_t significand = (bits & (HIDDEN_BIT - 1)) | HIDDEN_BIT;
  // As a working value the top 48 of the 53 bits: the guard byte holds the eight bits below the
  // significand, and the first of them alone decides a rounding to nearest with halfway cases
  // away from zero, so the five bits shifted out cannot matter. 2^(biased - 1023) has the
  // exponent byte biased - 1023 + 129.
  constexpr int WORKING_BITS = 48;
  const detail::Working w{significand >> (detail::DOUBLE_FRACTION_BITS + 1 - WORKING_BITS),
                          biased - detail::DOUBLE_EXPONENT_BIAS + Real48::EXPONENT_BIAS};
  return detail::range_checked((bits >> 63) != 0, detail::round_guard_byte(w));
}

}  // namespace real48
