#pragma once

// The six-byte real and its bit-exact operations.
//
// Every operation is integer-only and defined down to the last bit of its result: the value the
// reader builds, and with it the position a run ends up using, depends on these bits. The
// operations are constexpr and live in this header so that the reader's once-per-digit calls of
// real_times_ten and real_add inline into its loop.

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace real48 {

// Six bytes in storage order: byte 0 the exponent with bias 129 (0 means zero), bytes 1 to 5 the
// 39-bit fraction, least significant byte first, with the sign in bit 7 of byte 5. The bytes are
// held as one little-endian 48-bit number, so byte 0 is bits 0..7 and every field is a shift and
// a mask away. This type is the only code that knows where the fields sit.
struct Real48 {
  static constexpr int SIGNIFICAND_BITS = 40;
  static constexpr int MAX_EXPONENT = 255;
  // The significand M = 2^39 + fraction carries the leading 1 that the bytes leave out.
  static constexpr std::uint64_t LEADING_BIT = std::uint64_t{1} << (SIGNIFICAND_BITS - 1);

  constexpr Real48() = default;

  static constexpr Real48 from_bytes(std::array<std::uint8_t, 6> bytes) {
    std::uint64_t bits = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) bits = bits << 8 | bytes[i];
    return Real48(bits);
  }

  // Packs a non-zero value: exponent 1 to 255 and a significand with its leading bit set.
  static constexpr Real48 from_fields(bool negative, int exponent, std::uint64_t significand) {
    // An operation knows its sign and exponent before its significand, so they are joined first
    // and the significand is one step from its place. The fields do not overlap; the exclusive or
    // keeps the compiler from regrouping the three parts as one chain of ors.
    const std::uint64_t sign_and_exponent =
        (negative ? SIGN_BIT : 0) | (static_cast<std::uint64_t>(exponent) & EXPONENT_MASK);
    return Real48((significand & FRACTION_MASK) << FRACTION_SHIFT ^ sign_and_exponent);
  }

  constexpr std::array<std::uint8_t, 6> bytes() const {
    std::array<std::uint8_t, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
    }
    return bytes;
  }

  constexpr int exponent() const { return static_cast<int>(bits_ & EXPONENT_MASK); }
  constexpr std::uint64_t fraction() const { return bits_ >> FRACTION_SHIFT & FRACTION_MASK; }
  // M, with the leading 1 in the place of the sign bit; meaningless when the value is zero.
  constexpr std::uint64_t significand() const { return LEADING_BIT | fraction(); }
  constexpr bool is_negative() const { return (bits_ & SIGN_BIT) != 0; }
  constexpr bool is_zero() const { return exponent() == 0; }

  constexpr Real48 with_sign_bit() const { return Real48(bits_ | SIGN_BIT); }
  constexpr Real48 with_sign_flipped() const { return Real48(bits_ ^ SIGN_BIT); }

  // Bytewise identity; real_equal and real_compare give the value comparisons.
  friend constexpr bool operator==(Real48, Real48) = default;

 private:
  static constexpr std::uint64_t EXPONENT_MASK = 0xff;
  static constexpr int FRACTION_SHIFT = 8;
  static constexpr std::uint64_t FRACTION_MASK = LEADING_BIT - 1;
  static constexpr std::uint64_t SIGN_BIT = std::uint64_t{1} << 47;

  constexpr explicit Real48(std::uint64_t bits) : bits_(bits) {}

  std::uint64_t bits_ = 0;
};

// When `overflow` is set the value is unspecified and must not be used.
struct [[nodiscard]] RealResult {
  Real48 value;
  bool overflow;
};

// When `out_of_range` is set the value is unspecified; the caller raises its run-time error.
struct [[nodiscard]] TruncResult {
  std::int32_t value;
  bool out_of_range;
};

namespace detail {

__extension__ typedef unsigned __int128 Uint128;

// Inside the operations a significand is carried as W = M x 256: the low byte is the guard byte,
// eight bits below the last bit of the significand. W is normalised when bit 47 is set.
constexpr std::uint64_t W_NORMAL_BIT = std::uint64_t{1} << 47;
constexpr std::uint64_t W_LIMIT = std::uint64_t{1} << 48;
constexpr int GUARD_BITS = 8;
constexpr std::uint64_t GUARD_HALF = std::uint64_t{1} << (GUARD_BITS - 1);
constexpr int W_UNUSED_TOP_BITS = 64 - 48;

// The exponent at which one unit in the last place is 1: M x 2^(e - 168) is the magnitude.
constexpr int UNIT_EXPONENT = 129 + Real48::SIGNIFICAND_BITS - 1;
// Exponents of 1 and of 2^32: below the first a value has no integral part, from the second on
// its integral part needs more than 32 bits.
constexpr int ONE_EXPONENT = 129;
constexpr int TWO_POW_32_EXPONENT = ONE_EXPONENT + 32;

// From this distance on the smaller operand of a sum is dropped whole: shifted that far, its
// working value lies below half a unit of the larger one and cannot change a sum of equal signs. A
// difference drops it too, which is one way it comes out one unit above the nearest value.
constexpr int ADD_DROP_DISTANCE = 41;

struct Working {
  std::uint64_t w;
  int e;
};

struct Rounded {
  std::uint64_t significand;
  int e;
};

constexpr std::uint64_t working_value(Real48 a) {
  return a.significand() << GUARD_BITS;
}

// The bits shifted out are lost: nothing remembers them (no sticky bit), so only the guard byte
// that is left decides the rounding.
constexpr std::uint64_t shifted_right_dropping_bits(std::uint64_t w, int d) {
  return w >> d;
}

// The one rounding step of the five arithmetic operations. Adding half a unit and cutting off the
// guard byte rounds to the nearest significand; a guard byte of exactly 128 is half a unit and the
// addition carries it up, so halfway cases go away from zero (the magnitude grows, the sign stays).
// A carry out of bit 47 happens only from all ones, and leaves exactly a power of two.
constexpr Rounded round_guard_byte(Working x) {
  std::uint64_t w = x.w + GUARD_HALF;
  int e = x.e;
  if (w >= W_LIMIT) {
    w = W_NORMAL_BIT;
    ++e;
  }
  return {w >> GUARD_BITS, e};
}

constexpr RealResult overflow_checked(bool sign, Rounded r) {
  if (r.e > Real48::MAX_EXPONENT) return {Real48{}, true};
  return {Real48::from_fields(sign, r.e, r.significand), false};
}

// Products and quotients can leave the range at either end; below it they become zero.
constexpr RealResult range_checked(bool sign, Rounded r) {
  if (r.e <= 0) return {Real48{}, false};
  return overflow_checked(sign, r);
}

// A carry out of bit 47 of a sum: the bit shifted out is the lowest guard bit, too low to matter.
constexpr Working carry_normalised(Working x) {
  if (x.w < W_LIMIT) return x;
  return {x.w >> 1, x.e + 1};
}

// A product or quotient of normalised operands lacks at most one leading bit.
constexpr Working normalised_once(Working x) {
  if ((x.w & W_NORMAL_BIT) != 0) return x;
  return {x.w << 1, x.e - 1};
}

// Normalises a non-zero difference; w = 0 reports that the exponent reached 0 on the way.
constexpr Working normalised_difference(Working x) {
  // Operands two or more places apart leave a difference of at least 2^46, short of bit 47 by one
  // place at most; only near-equal operands cancel more, and only they pay for counting the
  // leading zeros (a slow instruction on the baseline x86-64 target).
  if (x.w >= W_NORMAL_BIT / 2) [[likely]] {
    const Working normalised = normalised_once(x);
    if (normalised.e <= 0) return {0, 0};
    return normalised;
  }
  const int shift = std::countl_zero(x.w) - W_UNUSED_TOP_BITS;
  const int e = x.e - shift;
  if (e <= 0) return {0, 0};
  return {x.w << shift, e};
}

// The top 48 bits of the 96-bit product of two working values. With the factor 2^16 moved into
// wb, whose 40 significant bits then end at bit 63, they are the high half of one 64-by-64-bit
// product and no shift across the halves is needed.
constexpr std::uint64_t product_top_bits(std::uint64_t wa, std::uint64_t wb) {
  return static_cast<std::uint64_t>(Uint128{wa} * (wb << 16) >> 64);
}

// floor(M(a) x 2^41 / M(b)): 42 quotient bits, the same ones that 42 steps of shift and subtract
// produce, computed by one wide division. The remainder is not kept.
constexpr std::uint64_t quotient_bits(std::uint64_t ma, std::uint64_t mb) {
#if defined(__x86_64__)
  // M(a) x 2^64 over M(b) x 2^23 is the same quotient, and M(a) < M(b) x 2^23 keeps it within 64
  // bits, so one hardware divide of 128 by 64 bits gives it; the library's 128-bit division
  // cannot know that and takes its general path.
  if (!std::is_constant_evaluated()) {
    std::uint64_t low = 0;
    std::uint64_t high = ma;
    asm("divq %[divisor]" : "+a"(low), "+d"(high) : [divisor] "r"(mb << 23) : "cc");
    return low;
  }
#endif
  return static_cast<std::uint64_t>((Uint128{ma} << 41) / mb);
}

// A magnitude from 1 to 2^40 - 1, exactly: its highest set bit becomes the leading bit.
constexpr Real48 exact_integer(bool negative, std::uint64_t magnitude) {
  const int k = 64 - std::countl_zero(magnitude);
  return Real48::from_fields(negative, 128 + k, magnitude << (Real48::SIGNIFICAND_BITS - k));
}

}  // namespace detail

constexpr Real48 real_from_integer(std::int32_t n) {
  if (n == 0) return Real48{};
  const bool sign = n < 0;
  const std::uint32_t m = sign ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  return detail::exact_integer(sign, m);
}

// Equal signs give the nearest value to the exact sum, halfway cases away from zero. Opposite
// signs may give one unit in the last place more in magnitude: the smaller operand loses the bits
// shifted below the guard byte, and is dropped whole from a distance of 41 on.
constexpr RealResult real_add(Real48 a, Real48 b) {
  using namespace detail;
  // A zero operand passes the other one through, but a zero never passes through with stray
  // bytes: a pattern read from elsewhere may have exponent 0 and other bytes set.
  if (b.is_zero()) return {a.is_zero() ? Real48{} : a, false};
  if (a.is_zero()) return {b, false};

  const bool b_is_smaller = b.exponent() < a.exponent();
  const Real48 x = b_is_smaller ? b : a;
  const Real48 y = b_is_smaller ? a : b;
  const int d = y.exponent() - x.exponent();
  if (d >= ADD_DROP_DISTANCE) return {y, false};

  const std::uint64_t wx = shifted_right_dropping_bits(working_value(x), d);
  const std::uint64_t wy = working_value(y);
  const int e = y.exponent();
  if (x.is_negative() == y.is_negative()) {
    const bool sign = y.is_negative();
    return overflow_checked(sign, round_guard_byte(carry_normalised({wx + wy, e})));
  }

  // Only at distance 0 can the operand called x have the larger magnitude.
  const bool sign = wx > wy ? x.is_negative() : y.is_negative();
  const std::uint64_t w = wx > wy ? wx - wy : wy - wx;
  if (w == 0) return {Real48{}, false};
  const Working normalised = normalised_difference({w, e});
  if (normalised.w == 0) return {Real48{}, false};
  return overflow_checked(sign, round_guard_byte(normalised));
}

// A zero b stays zero with its sign flipped, so real_add passes a through.
constexpr RealResult real_sub(Real48 a, Real48 b) {
  return real_add(a, b.with_sign_flipped());
}

// The nearest value to the exact product, halfway cases away from zero; zero when that lies below
// the smallest value. The bits of the product below its top 48 cannot change the rounding: the
// guard byte's top bit is always among the kept ones, and a halfway case is rounded up whatever
// lies below it.
constexpr RealResult real_mul(Real48 a, Real48 b) {
  using namespace detail;
  if (a.is_zero() || b.is_zero()) return {Real48{}, false};

  const bool sign = a.is_negative() != b.is_negative();
  const std::uint64_t w = product_top_bits(working_value(a), working_value(b));
  const int e = a.exponent() + b.exponent() - 128;
  return range_checked(sign, round_guard_byte(normalised_once({w, e})));
}

// The nearest value to the exact quotient, halfway cases away from zero; zero when that lies below
// the smallest value. The caller must not divide by zero; a zero divisor reports overflow rather
// than a made-up quotient.
constexpr RealResult real_div(Real48 a, Real48 b) {
  using namespace detail;
  if (b.is_zero()) return {Real48{}, true};
  if (a.is_zero()) return {Real48{}, false};

  const bool sign = a.is_negative() != b.is_negative();
  const std::uint64_t ma = a.significand();
  const std::uint64_t mb = b.significand();
  // The quotient's top bit is set exactly when M(a) >= M(b), so the one normalising shift is known
  // from the operands and need not wait for the division.
  const int short_by = ma < mb ? 1 : 0;
  const std::uint64_t w = quotient_bits(ma, mb) << (6 + short_by);
  const int e = a.exponent() - b.exponent() + 129 - short_by;
  return range_checked(sign, round_guard_byte({w, e}));
}

// 10 x abs(a), the nearest value with halfway cases away from zero, the sign bit clear.
constexpr RealResult real_times_ten(Real48 a) {
  using namespace detail;
  if (a.is_zero()) return {Real48{}, false};

  // The guard byte of W is zero, so W / 4 is exact and W + W / 4 is exactly 1.25 x W; the factor
  // 8 of 10 = 1.25 x 8 goes to the exponent after rounding.
  const std::uint64_t w = working_value(a);
  const int e = a.exponent();
  Rounded r = round_guard_byte(carry_normalised({w + w / 4, e}));
  r.e += 3;
  return overflow_checked(false, r);
}

// The integral part toward zero, exact. Below 1 it is zero, also for a negative value.
constexpr Real48 real_int(Real48 a) {
  using namespace detail;
  const int e = a.exponent();
  if (e >= UNIT_EXPONENT) return a;
  if (e < ONE_EXPONENT) return Real48{};
  const std::uint64_t fraction_mask = (std::uint64_t{1} << (UNIT_EXPONENT - e)) - 1;
  return Real48::from_fields(a.is_negative(), e, a.significand() & ~fraction_mask);
}

// Accepts exactly the values strictly between -2147483649 and 2147483648 and truncates them toward
// zero; never rounds.
constexpr TruncResult real_trunc(Real48 a) {
  using namespace detail;
  const int e = a.exponent();
  if (e >= TWO_POW_32_EXPONENT) return {0, true};
  if (e < ONE_EXPONENT) return {0, false};
  const std::uint64_t m = a.significand() >> (UNIT_EXPONENT - e);
  constexpr std::uint64_t TWO_POW_31 = std::uint64_t{1} << 31;
  if (a.is_negative()) {
    if (m > TWO_POW_31) return {0, true};
    return {static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(m)), false};
  }
  if (m >= TWO_POW_31) return {0, true};
  return {static_cast<std::int32_t>(m), false};
}

// Same value: the sign bits agree and both are zero or all bytes agree. With zero in one form
// this is the identity of the bytes.
constexpr bool real_equal(Real48 a, Real48 b) {
  if (a.is_negative() != b.is_negative()) return false;
  return (a.is_zero() && b.is_zero()) || a == b;
}

// The order that goes with real_equal: the sign bit first, then the magnitude by exponent and
// fraction, reversed for two negative operands.
constexpr std::strong_ordering real_compare(Real48 a, Real48 b) {
  if (a.is_negative() != b.is_negative()) {
    return a.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  std::strong_ordering magnitude = a.exponent() <=> b.exponent();
  if (magnitude == 0 && !a.is_zero()) magnitude = a.fraction() <=> b.fraction();
  return a.is_negative() ? 0 <=> magnitude : magnitude;
}

// Conversions for diagnostics and tests; the operations above never use them.

// Exact: every value fits a double.
double to_double(Real48 a);

// The nearest value, halfway cases away from zero; zero below the smallest value. Overflow for a
// magnitude beyond the largest value, an infinity or a NaN.
RealResult real_from_double(double x);

}  // namespace real48
