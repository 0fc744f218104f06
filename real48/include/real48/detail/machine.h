#pragma once

// Internal to the library; no part of its interface. The only code that depends on the compiler's
// 128-bit integer or on the processor: the wide products and the wide division that the
// operations need. Each has a portable form in plain 64-bit arithmetic, which constant
// evaluation also takes where the fast form cannot, and which the whole library takes where
// config.h says so (REAL48_PORTABLE, or no 128-bit type).

#include <bit>
#include <cstdint>
#include <type_traits>

#include "real48/detail/config.h"

namespace real48::detail {

// The compiled text conversions keep the 128-bit type in either form (their target defines
// REAL48_DETAIL_TEXT_SOURCES): only the inline code that consumers compile has a portable form.
#if !REAL48_DETAIL_PORTABLE || defined(REAL48_DETAIL_TEXT_SOURCES)
__extension__ typedef unsigned __int128 Uint128;
#endif

// Both halves of the 128-bit product, from the one multiplication that gives them together.
struct WideProduct {
  std::uint64_t high;
  std::uint64_t low;
};

namespace portable {

// The product from four 32-bit partial products; the middle sum cannot wrap, as each partial
// product is below 2^64 - 2^33 + 1 and two 32-bit carries fit beside one.
constexpr WideProduct multiply_wide(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t LOW = 0xffff'ffff;
  const std::uint64_t a0 = a & LOW, a1 = a >> 32, b0 = b & LOW, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & LOW) + (p10 & LOW);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & LOW)};
}

// floor(high x 2^64 / divisor) for high < divisor: long division in 32-bit digits of the divisor
// shifted until its top bit is set, each quotient digit estimated from the top digits and
// corrected at most twice (Knuth's algorithm D for two digits).
constexpr std::uint64_t divide_wide(std::uint64_t high, std::uint64_t divisor) noexcept {
  constexpr std::uint64_t BASE = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  const std::uint64_t v = divisor << shift;
  const std::uint64_t v1 = v >> 32, v0 = v & (BASE - 1);
  // The dividend high x 2^64 shifted alike: its low 64 bits are zero.
  const std::uint64_t u32 = high << shift;
  std::uint64_t q1 = u32 / v1;
  std::uint64_t r = u32 - q1 * v1;
  while (q1 >= BASE || q1 * v0 > r << 32) {
    --q1;
    r += v1;
    if (r >= BASE) break;
  }
  const std::uint64_t u21 = (u32 << 32) - q1 * v;
  std::uint64_t q0 = u21 / v1;
  r = u21 - q0 * v1;
  while (q0 >= BASE || q0 * v0 > r << 32) {
    --q0;
    r += v1;
    if (r >= BASE) break;
  }
  return q1 << 32 | q0;
}

}  // namespace portable

// The high 64 bits of the 128-bit product.
constexpr std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b) noexcept {
#if !REAL48_DETAIL_PORTABLE
  return static_cast<std::uint64_t>(Uint128{a} * b >> 64);
#else
  return portable::multiply_wide(a, b).high;
#endif
}

constexpr WideProduct multiply_wide(std::uint64_t a, std::uint64_t b) noexcept {
#if !REAL48_DETAIL_PORTABLE
  const Uint128 product = Uint128{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return portable::multiply_wide(a, b);
#endif
}

// floor(high x 2^64 / divisor) for high < divisor, so that the quotient fits 64 bits.
constexpr std::uint64_t divide_wide(std::uint64_t high, std::uint64_t divisor) noexcept {
#if !REAL48_DETAIL_PORTABLE
#if defined(__x86_64__)
  // One hardware divide of 128 by 64 bits; the library's 128-bit division cannot know that the
  // quotient fits and takes its general path.
  if (!std::is_constant_evaluated()) {
    std::uint64_t low = 0;
    asm("divq %[divisor]" : "+a"(low), "+d"(high) : [divisor] "r"(divisor) : "cc");
    return low;
  }
#endif
  return static_cast<std::uint64_t>((Uint128{high} << 64) / divisor);
#else
  return portable::divide_wide(high, divisor);
#endif
}

// floor(2^103 / divisor) for a divisor strictly between 2^39 and 2^40, which keeps it within 64
// bits: the reciprocal of a significand that a constant divisor is divided by as a product.
// 2^103 is 2^39 x 2^64, and 2^39 is below the divisor.
constexpr std::uint64_t significand_reciprocal(std::uint64_t divisor) noexcept {
  return divide_wide(std::uint64_t{1} << 39, divisor);
}

}  // namespace real48::detail
