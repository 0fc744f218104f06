#pragma once

// The six-byte real as a value: its stored bytes, its fields, and the results that the
// operations return beside it.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>

namespace real48 {

// Six bytes in storage order: byte 0 the exponent (0 means zero), bytes 1 to 5 the 39-bit
// fraction, least significant byte first, with the sign in bit 7 of byte 5. A non-zero value is
// (-1)^sign x (1 + fraction / 2^39) x 2^(exponent - EXPONENT_BIAS). There are no infinities, no
// NaNs and no subnormal values, and every operation gives zero as six zero bytes.
//
// The bytes are held as one little-endian 48-bit number, so byte 0 is bits 0..7 and every field
// is a shift and a mask away. This type is the only code that knows where the fields sit, but for
// the conversion to double (double.h, and its two-at-once form in records.h), which moves them
// all at once from bits().
//
// sizeof(Real48) is 8: a value in memory is the number. Buffers of packed six-byte records, as
// files hold them, go through records.h.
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

  // Any six bytes are a value; a pattern with exponent 0 and other bytes set reads as zero. The
  // array form takes a braced list of six bytes, the span forms six bytes where they lie.
  static constexpr Real48 from_bytes(const std::array<std::uint8_t, 6>& bytes) noexcept {
    return from_bytes(std::span<const std::uint8_t, 6>(bytes));
  }
  static constexpr Real48 from_bytes(std::span<const std::uint8_t, 6> bytes) noexcept {
    std::uint64_t bits = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) bits = bits << 8 | bytes[i];
    return Real48(bits);
  }
  static constexpr Real48 from_bytes(std::span<const std::byte, 6> bytes) noexcept {
    std::uint64_t bits = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
      bits = bits << 8 | std::to_integer<std::uint8_t>(bytes[i]);
    return Real48(bits);
  }

  // The six bytes as one number, byte 0 in bits 0 to 7; bits 48 to 63 are ignored. For code that
  // moves many values at once: a record loaded whole is one mask away.
  static constexpr Real48 from_bits(std::uint64_t bits) noexcept {
    return Real48(bits & BITS_MASK);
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
    to_bytes(bytes);
    return bytes;
  }
  constexpr void to_bytes(std::span<std::uint8_t, 6> bytes) const noexcept {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
    }
  }
  constexpr void to_bytes(std::span<std::byte, 6> bytes) const noexcept {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::byte>(bits_ >> (8 * i));
  }
  constexpr std::uint64_t bits() const noexcept { return bits_; }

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

  // The same value: the sign bits agree, and both are zero or all bytes agree. Zero with stray
  // bytes equals zero, but a zero with the sign bit set does not: the sign is compared first, as
  // old programs compare. real_equal is this comparison.
  friend constexpr bool operator==(Real48 a, Real48 b) noexcept {
    if (a.is_negative() != b.is_negative()) return false;
    return (a.is_zero() && b.is_zero()) || a.bits_ == b.bits_;
  }

  // The order that goes with ==: the sign bit first, then the magnitude by exponent and fraction,
  // reversed for two negative operands. real_compare is this order.
  friend constexpr std::strong_ordering operator<=>(Real48 a, Real48 b) noexcept {
    if (a.is_negative() != b.is_negative()) {
      return a.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    std::strong_ordering magnitude = a.exponent() <=> b.exponent();
    if (magnitude == 0 && !a.is_zero()) magnitude = a.fraction() <=> b.fraction();
    return a.is_negative() ? 0 <=> magnitude : magnitude;
  }

  // The same six bytes, where == compares values.
  friend constexpr bool identical(Real48 a, Real48 b) noexcept { return a.bits_ == b.bits_; }

 private:
  static constexpr std::uint64_t EXPONENT_MASK = 0xff;
  static constexpr int FRACTION_SHIFT = 8;
  static constexpr std::uint64_t FRACTION_MASK = LEADING_BIT - 1;
  static constexpr std::uint64_t SIGN_BIT = std::uint64_t{1} << 47;
  static constexpr std::uint64_t BITS_MASK = (std::uint64_t{1} << 48) - 1;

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
