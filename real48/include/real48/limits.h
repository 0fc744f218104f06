#pragma once

// std::numeric_limits and std::hash for the six-byte real, so that generic code takes it as the
// floating-point type it is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "real48/value.h"

template <>
class std::numeric_limits<real48::Real48> {
  using Real48 = real48::Real48;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = false;
  static constexpr bool has_quiet_NaN = false;
  static constexpr bool has_signaling_NaN = false;
  static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
  static constexpr bool has_denorm_loss = false;
  // Halfway cases go away from zero; an addition of operands of opposite sign may come out one
  // unit in the last place larger in magnitude (real_add says when).
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = false;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int radix = 2;
  // The significand's bits, the leading one that the bytes leave out included.
  static constexpr int digits = Real48::SIGNIFICAND_BITS;
  // Every decimal numeral of 11 significant digits within the range, read by parse_real and
  // rounded back to 11 digits, gives the same digits: the reader's roundings at every digit and
  // by rounded powers of ten stay well inside the margin that floor((digits - 1) log10 2) leaves.
  static constexpr int digits10 = 11;
  // 14 significant digits of the exact value tell every two values apart. parse_real does not
  // round to nearest, though: to_chars, not 14 digits, gives the numeral that reads back, and a
  // few values have none (to_chars.h).
  static constexpr int max_digits10 = 14;
  // min() is 0.5 x 2^-127, max() is below 2^127.
  static constexpr int min_exponent = 1 - Real48::EXPONENT_BIAS + 1;
  static constexpr int max_exponent = Real48::MAX_EXPONENT - Real48::EXPONENT_BIAS + 1;
  // 1e-38 is above min(), 1e-39 below it; 1e38 is below max(), 1e39 above it.
  static constexpr int min_exponent10 = -38;
  static constexpr int max_exponent10 = 38;
  // The operations report overflow by a flag and the operators by an exception; nothing traps.
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  // The smallest positive value, 2^-128, about 2.9e-39.
  static constexpr Real48 min() noexcept { return Real48::from_bytes({0x01, 0, 0, 0, 0, 0}); }
  // The largest value, (2 - 2^-39) x 2^126, about 1.7e38.
  static constexpr Real48 max() noexcept {
    return Real48::from_bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f});
  }
  static constexpr Real48 lowest() noexcept {
    return Real48::from_bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
  }
  // 2^-39: 1 + epsilon() is the next value above 1.
  static constexpr Real48 epsilon() noexcept {
    return Real48::from_bytes(
        {Real48::EXPONENT_BIAS - (Real48::SIGNIFICAND_BITS - 1), 0, 0, 0, 0, 0});
  }
  // Half a unit in the last place, the most that rounding to nearest errs by.
  static constexpr Real48 round_error() noexcept {
    return Real48::from_bytes({0x80, 0, 0, 0, 0, 0});
  }
  // There are none; zero, as for every type without them.
  static constexpr Real48 infinity() noexcept { return Real48{}; }
  static constexpr Real48 quiet_NaN() noexcept { return Real48{}; }
  static constexpr Real48 signaling_NaN() noexcept { return Real48{}; }
  // No subnormal values: the smallest normal one.
  static constexpr Real48 denorm_min() noexcept { return min(); }
};

// Equal values hash alike: every pattern with exponent byte 0 is zero of its sign, as == sees it,
// and hashes as one of two keys whose low byte, the exponent's, no other value has; any other
// value is its bytes.
template <>
struct std::hash<real48::Real48> {
  std::size_t operator()(real48::Real48 value) const noexcept {
    const std::uint64_t zero_key = value.is_negative() ? 0x100 : 0;
    return std::hash<std::uint64_t>{}(value.is_zero() ? zero_key : value.bits());
  }
};
