#pragma once

// The six-byte real as a value: its stored bytes, its fields, and the results that the
// operations return beside it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace real48 {

// Six bytes in storage order: byte 0 the exponent (0 means zero), bytes 1 to 5 the 39-bit
// fraction, least significant byte first, with the sign in bit 7 of byte 5. A non-zero value is
// (-1)^sign x (1 + fraction / 2^39) x 2^(exponent - EXPONENT_BIAS). There are no infinities, no
// NaNs and no subnormal values, and every operation gives zero as six zero bytes.
//
// The bytes are held as one little-endian 48-bit number, so byte 0 is bits 0..7 and every field
// is a shift and a mask away. This type is the only code that knows where the fields sit.
struct Real48 {
  static constexpr int SIGNIFICAND_BITS = 40;
  static constexpr int EXPONENT_BIAS = 129;
  static constexpr int MAX_EXPONENT = 255;
  // The significand M = 2^39 + fraction carries the leading 1 that the bytes leave out.
  static constexpr std::uint64_t LEADING_BIT = std::uint64_t{1} << (SIGNIFICAND_BITS - 1);
  // The exponent at which one unit in the last place is 1: the magnitude is
  // M x 2^(exponent - UNIT_EXPONENT).
  static constexpr int UNIT_EXPONENT = EXPONENT_BIAS + SIGNIFICAND_BITS - 1;

  constexpr Real48() = default;

  // Any six bytes are a value; a pattern with exponent 0 and other bytes set reads as zero.
  static constexpr Real48 from_bytes(std::array<std::uint8_t, 6> bytes) noexcept {
    std::uint64_t bits = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) bits = bits << 8 | bytes[i];
    return Real48(bits);
  }

  // Packs a non-zero value: exponent 1 to 255 and a significand with its leading bit set.
  static constexpr Real48 from_fields(bool negative, int exponent,
                                      std::uint64_t significand) noexcept {
    // An operation knows its sign and exponent before its significand, so they are joined first
    // and the significand is one step from its place. The fields do not overlap; the exclusive or
    // keeps the compiler from regrouping the three parts as one chain of ors.
    const std::uint64_t sign_and_exponent =
        (negative ? SIGN_BIT : 0) | (static_cast<std::uint64_t>(exponent) & EXPONENT_MASK);
    return Real48((significand & FRACTION_MASK) << FRACTION_SHIFT ^ sign_and_exponent);
  }

  constexpr std::array<std::uint8_t, 6> bytes() const noexcept {
    std::array<std::uint8_t, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
    }
    return bytes;
  }

  constexpr int exponent() const noexcept { return static_cast<int>(bits_ & EXPONENT_MASK); }
  constexpr std::uint64_t fraction() const noexcept {
    return bits_ >> FRACTION_SHIFT & FRACTION_MASK;
  }
  // M, with the leading 1 in the place of the sign bit; meaningless when the value is zero.
  constexpr std::uint64_t significand() const noexcept { return LEADING_BIT | fraction(); }
  constexpr bool is_negative() const noexcept { return (bits_ & SIGN_BIT) != 0; }
  constexpr bool is_zero() const noexcept { return exponent() == 0; }

  constexpr Real48 with_sign_bit() const noexcept { return Real48(bits_ | SIGN_BIT); }
  constexpr Real48 with_sign_flipped() const noexcept { return Real48(bits_ ^ SIGN_BIT); }

  // Bytewise identity; real_equal and real_compare give the value comparisons.
  friend constexpr bool operator==(Real48, Real48) noexcept = default;

 private:
  static constexpr std::uint64_t EXPONENT_MASK = 0xff;
  static constexpr int FRACTION_SHIFT = 8;
  static constexpr std::uint64_t FRACTION_MASK = LEADING_BIT - 1;
  static constexpr std::uint64_t SIGN_BIT = std::uint64_t{1} << 47;

  constexpr explicit Real48(std::uint64_t bits) noexcept : bits_(bits) {}

  std::uint64_t bits_ = 0;
};

// The result of an arithmetic operation. When `overflow` is set the value is unspecified and must
// not be used.
struct [[nodiscard]] RealResult {
  Real48 value;
  bool overflow;
};

// The result of real_trunc. When `out_of_range` is set the value is unspecified.
struct [[nodiscard]] TruncResult {
  std::int32_t value;
  bool out_of_range;
};

}  // namespace real48
