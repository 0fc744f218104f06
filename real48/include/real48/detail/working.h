#pragma once

// Internal to the library; no part of its interface. The steps the operations are made of, each
// written once: the operations in operations.h and the reader of numerals are built from them, so
// that a digit read from text is multiplied by ten and added exactly as real_times_ten and
// real_add do it.

#include <bit>
#include <cstdint>

#include "real48/detail/machine.h"
#include "real48/value.h"

namespace real48::detail {

// Inside the operations a significand is carried as W = M x 256: the low byte is the guard byte,
// eight bits below the last bit of the significand. W is normalised when bit 47 is set.
constexpr std::uint64_t W_NORMAL_BIT = std::uint64_t{1} << 47;
constexpr std::uint64_t W_LIMIT = std::uint64_t{1} << 48;
constexpr int GUARD_BITS = 8;
constexpr std::uint64_t GUARD_HALF = std::uint64_t{1} << (GUARD_BITS - 1);
constexpr int W_UNUSED_TOP_BITS = 64 - 48;

// Exponents of 1 and of 2^32: below the first a value has no integral part, from the second on
// its integral part needs more than 32 bits.
constexpr int ONE_EXPONENT = Real48::EXPONENT_BIAS;
constexpr int TWO_POW_32_EXPONENT = ONE_EXPONENT + 32;

// From this distance on the smaller operand of a sum is dropped whole: shifted that far, its
// working value lies below half a unit of the larger one and cannot change a sum of equal signs. A
// difference drops it too, which is one way it comes out one unit above the nearest value.
constexpr int ADD_DROP_DISTANCE = 41;

struct Working {
  std::uint64_t w;
  int e;
};

// A non-zero magnitude: the significand with its leading bit, and an exponent that may lie outside
// the range until the caller tests it.
struct Magnitude {
  std::uint64_t significand;
  int e;
};

constexpr Magnitude magnitude_of(Real48 a) noexcept {
  return {a.significand(), a.exponent()};
}

constexpr std::uint64_t working_value(std::uint64_t significand) noexcept {
  return significand << GUARD_BITS;
}

// The bits shifted out are lost: nothing remembers them (no sticky bit), so only the guard byte
// that is left decides the rounding.
constexpr std::uint64_t shifted_right_dropping_bits(std::uint64_t w, int d) noexcept {
  return w >> d;
}

// The one rounding step of every operation that rounds. Adding half a unit and cutting off the
// guard byte rounds to the nearest significand; a guard byte of exactly 128 is half a unit and the
// addition carries it up, so halfway cases go away from zero (the magnitude grows, the sign stays).
// A carry out of bit 47 happens only from all ones, and leaves exactly a power of two.
constexpr Magnitude round_guard_byte(Working x) noexcept {
  std::uint64_t w = x.w + GUARD_HALF;
  int e = x.e;
  if (w >= W_LIMIT) {
    w = W_NORMAL_BIT;
    ++e;
  }
  return {w >> GUARD_BITS, e};
}

constexpr RealResult overflow_checked(bool sign, Magnitude r) noexcept {
  if (r.e > Real48::MAX_EXPONENT) return {Real48{}, true};
  return {Real48::from_fields(sign, r.e, r.significand), false};
}

// Products and quotients can leave the range at either end; below it they become zero.
constexpr RealResult range_checked(bool sign, Magnitude r) noexcept {
  if (r.e <= 0) return {Real48{}, false};
  return overflow_checked(sign, r);
}

// A carry out of bit 47 of a sum: the bit shifted out is the lowest guard bit, too low to matter.
constexpr Working carry_normalised(Working x) noexcept {
  if (x.w < W_LIMIT) return x;
  return {x.w >> 1, x.e + 1};
}

// A product or quotient of normalised operands lacks at most one leading bit.
constexpr Working normalised_once(Working x) noexcept {
  if ((x.w & W_NORMAL_BIT) != 0) return x;
  return {x.w << 1, x.e - 1};
}

// Normalises a non-zero difference; w = 0 reports that the exponent reached 0 on the way.
constexpr Working normalised_difference(Working x) noexcept {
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

// Ten times a non-zero magnitude, rounded. The guard byte of W is zero, so W / 4 is exact and
// W + W / 4 is exactly 1.25 x W; the factor 8 of 10 = 1.25 x 8 goes to the exponent after
// rounding.
constexpr Magnitude times_ten_rounded(std::uint64_t significand, int e) noexcept {
  const std::uint64_t w = working_value(significand);
  Magnitude r = round_guard_byte(carry_normalised({w + w / 4, e}));
  r.e += 3;
  return r;
}

// The sum of two magnitudes of the same sign, rounded: x is the operand of the smaller exponent,
// d below ADD_DROP_DISTANCE places below y, whose exponent is e.
constexpr Magnitude same_sign_sum_rounded(std::uint64_t x_significand, int d,
                                          std::uint64_t y_significand, int e) noexcept {
  const std::uint64_t wx = shifted_right_dropping_bits(working_value(x_significand), d);
  return round_guard_byte(carry_normalised({wx + working_value(y_significand), e}));
}

// The top 48 bits of the 96-bit product of two working values. With the factor 2^16 moved into
// wb, whose 40 significant bits then end at bit 63, they are the high half of one 64-by-64-bit
// product and no shift across the halves is needed.
constexpr std::uint64_t product_top_bits(std::uint64_t wa, std::uint64_t wb) noexcept {
  return multiply_high(wa, wb << 16);
}

// floor(M(a) x 2^41 / M(b)): 42 quotient bits, the same ones that 42 steps of shift and subtract
// produce, computed by one wide division. M(a) x 2^64 over M(b) x 2^23 is the same quotient, and
// M(a) < M(b) x 2^23 keeps it within 64 bits. The remainder is not kept.
constexpr std::uint64_t quotient_bits(std::uint64_t ma, std::uint64_t mb) noexcept {
  return divide_wide(ma, mb << 23);
}

// The same quotient bits from a product with r = significand_reciprocal(mb), for a divisor used
// often enough to be worth one. M(a) x r / 2^62 falls short of the exact quotient by less than
// M(a) x 2^-62 < 2^-22, so its floor is the quotient unless the bits below that floor are within
// 2^-22 of the next unit; only then the remainder, exact modulo 2^64 because it lies below
// 2 M(b) < 2^41, tells whether the floor is one short. With 4 M(a), below 2^42, as the factor,
// the floor is the high half of the product and the bits below it fill the low half.
constexpr std::uint64_t quotient_bits_by_reciprocal(std::uint64_t ma, std::uint64_t mb,
                                                    std::uint64_t r) noexcept {
  constexpr int BELOW = 62;
  constexpr std::uint64_t SHORTFALL = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;
  // Within 2^-22 of the next unit, in the low half's units of 2^-64.
  constexpr std::uint64_t NEAR_NEXT = 0u - ((SHORTFALL + 1) << (64 - BELOW));
  const std::uint64_t four_ma = ma << (64 - BELOW);
  const WideProduct product = multiply_wide(four_ma, r);
  std::uint64_t q = product.high;
  if (product.low >= NEAR_NEXT) [[unlikely]] {
    const std::uint64_t remainder = (ma << 41) - q * mb;
    if (remainder >= mb) ++q;
  }
  return q;
}

// real_div of two non-zero magnitudes, rounded, with the quotient bits that `quotient(ma, mb)`
// gives: the one form of its steps, whichever way the bits are found.
template <class Quotient>
constexpr Magnitude quotient_rounded(Magnitude a, Magnitude b, Quotient quotient) noexcept {
  // The quotient's top bit is set exactly when M(a) >= M(b), so the one normalising shift is known
  // from the operands and need not wait for the division.
  const int short_by = a.significand < b.significand ? 1 : 0;
  const std::uint64_t w = quotient(a.significand, b.significand) << (6 + short_by);
  const int e = a.e - b.e + Real48::EXPONENT_BIAS - short_by;
  return round_guard_byte({w, e});
}

// real_mul of two non-zero magnitudes, rounded.
constexpr Magnitude product_rounded(Magnitude a, Magnitude b) noexcept {
  const std::uint64_t w =
      product_top_bits(working_value(a.significand), working_value(b.significand));
  // The bias is counted twice in the sum of the exponents. The top 48 bits stand one place above
  // a working value, since a product of two significands from 1 to 2 reaches up to 4.
  const int e = a.e + b.e - Real48::EXPONENT_BIAS + 1;
  return round_guard_byte(normalised_once({w, e}));
}

// The exponent of a magnitude whose highest set bit is bit k - 1.
constexpr int integer_exponent(int k) noexcept {
  return Real48::EXPONENT_BIAS - 1 + k;
}

// While the value of a numeral's digits is an integer below 2^40, each step of their accumulation
// (ten times the value, plus the digit) is exact: ten times it and the sum are integers that a
// 40-bit significand holds. From the step that would reach 2^40 on, every digit rounds as the two
// operations round.
inline constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;

// A magnitude from 1 to EXACT_LIMIT - 1, exactly: its highest set bit becomes the leading bit.
constexpr Magnitude exact_integer(std::uint64_t magnitude) noexcept {
  const int k = static_cast<int>(std::bit_width(magnitude));
  return {magnitude << (Real48::SIGNIFICAND_BITS - k), integer_exponent(k)};
}

}  // namespace real48::detail
