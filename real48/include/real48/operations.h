#pragma once

// The bit-exact operations of the six-byte real.
//
// Every operation is integer-only and defined down to the last bit of its result, so that values
// computed here are the values old data and old programs hold. They are pure constexpr functions
// of their arguments, defined in this header so that callers' loops inline them.
//
// Rounding: the arithmetic operations round once, to the nearest value, halfway cases away from
// zero; an addition of operands of opposite sign may come out one unit in the last place larger
// in magnitude (see real_add). Failure: an arithmetic result beyond the largest value sets the
// overflow flag of RealResult, and its value must then not be used; a result below the smallest
// value is zero with the flag clear. No operation throws, allocates or keeps state.

#include <compare>
#include <cstdint>

#include "real48/detail/working.h"
#include "real48/value.h"

namespace real48 {

// Exactly n; no rounding and no failure.
constexpr Real48 real_from_integer(std::int32_t n) noexcept {
  if (n == 0) return Real48{};
  const bool sign = n < 0;
  const std::uint32_t m = sign ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  const detail::Magnitude exact = detail::exact_integer(m);
  return Real48::from_fields(sign, exact.e, exact.significand);
}

// a + b. Equal signs give the nearest value to the exact sum, halfway cases away from zero.
// Opposite signs may give one unit in the last place more in magnitude: the smaller operand loses
// the bits shifted below the guard byte, and is dropped whole from a distance of 41 places on.
// Overflow beyond the largest value; a difference that cancels below the smallest value is zero.
constexpr RealResult real_add(Real48 a, Real48 b) noexcept {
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

  const int e = y.exponent();
  if (x.is_negative() == y.is_negative()) {
    return overflow_checked(y.is_negative(),
                            same_sign_sum_rounded(x.significand(), d, y.significand(), e));
  }

  const std::uint64_t wx = shifted_right_dropping_bits(working_value(x.significand()), d);
  const std::uint64_t wy = working_value(y.significand());
  // Only at distance 0 can the operand called x have the larger magnitude.
  const bool sign = wx > wy ? x.is_negative() : y.is_negative();
  const std::uint64_t w = wx > wy ? wx - wy : wy - wx;
  if (w == 0) return {Real48{}, false};
  const Working normalised = normalised_difference({w, e});
  if (normalised.w == 0) return {Real48{}, false};
  return overflow_checked(sign, round_guard_byte(normalised));
}

// a - b: real_add with the sign of b inverted, so it rounds and fails as real_add does. A zero b
// stays zero with its sign flipped, so real_add passes a through.
constexpr RealResult real_sub(Real48 a, Real48 b) noexcept {
  return real_add(a, b.with_sign_flipped());
}

// a x b, the nearest value to the exact product, halfway cases away from zero. Overflow beyond the
// largest value; zero when the nearest value lies below the smallest one. The bits of the product
// below its top 48 cannot change the rounding: the guard byte's top bit is always among the kept
// ones, and a halfway case is rounded up whatever lies below it.
constexpr RealResult real_mul(Real48 a, Real48 b) noexcept {
  using namespace detail;
  if (a.is_zero() || b.is_zero()) return {Real48{}, false};

  const bool sign = a.is_negative() != b.is_negative();
  return range_checked(sign, product_rounded(magnitude_of(a), magnitude_of(b)));
}

// a / b, the nearest value to the exact quotient, halfway cases away from zero: the first quotient
// bit below the 40 kept ones decides, the remainder is not consulted. Overflow beyond the largest
// value; zero when the nearest value lies below the smallest one. The caller must not divide by
// zero; a zero divisor reports overflow rather than a made-up quotient.
constexpr RealResult real_div(Real48 a, Real48 b) noexcept {
  using namespace detail;
  if (b.is_zero()) return {Real48{}, true};
  if (a.is_zero()) return {Real48{}, false};

  const bool sign = a.is_negative() != b.is_negative();
  const auto divided = [](std::uint64_t ma, std::uint64_t mb) { return quotient_bits(ma, mb); };
  return range_checked(sign, quotient_rounded(magnitude_of(a), magnitude_of(b), divided));
}

// 10 x abs(a), the nearest value, halfway cases away from zero, with the sign bit clear whatever
// the sign of a. Overflow beyond the largest value.
constexpr RealResult real_times_ten(Real48 a) noexcept {
  if (a.is_zero()) return {Real48{}, false};
  return detail::overflow_checked(false, detail::times_ten_rounded(a.significand(), a.exponent()));
}

// The integral part toward zero, exact; no rounding and no failure. Below 1 it is zero, also for a
// negative value.
constexpr Real48 real_int(Real48 a) noexcept {
  using namespace detail;
  const int e = a.exponent();
  if (e >= Real48::UNIT_EXPONENT) return a;
  if (e < ONE_EXPONENT) return Real48{};
  const std::uint64_t fraction_mask = (std::uint64_t{1} << (Real48::UNIT_EXPONENT - e)) - 1;
  return Real48::from_fields(a.is_negative(), e, a.significand() & ~fraction_mask);
}

// The integral part toward zero as a 32-bit integer; never rounds. Accepts exactly the values
// strictly between -2147483649 and 2147483648; any other value sets `out_of_range`.
constexpr TruncResult real_trunc(Real48 a) noexcept {
  using namespace detail;
  const int e = a.exponent();
  if (e >= TWO_POW_32_EXPONENT) return {0, true};
  if (e < ONE_EXPONENT) return {0, false};
  const std::uint64_t m = a.significand() >> (Real48::UNIT_EXPONENT - e);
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
constexpr bool real_equal(Real48 a, Real48 b) noexcept {
  if (a.is_negative() != b.is_negative()) return false;
  return (a.is_zero() && b.is_zero()) || a == b;
}

// The order that goes with real_equal: the sign bit first, then the magnitude by exponent and
// fraction, reversed for two negative operands.
constexpr std::strong_ordering real_compare(Real48 a, Real48 b) noexcept {
  if (a.is_negative() != b.is_negative()) {
    return a.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  std::strong_ordering magnitude = a.exponent() <=> b.exponent();
  if (magnitude == 0 && !a.is_zero()) magnitude = a.fraction() <=> b.fraction();
  return a.is_negative() ? 0 <=> magnitude : magnitude;
}

}  // namespace real48
