#pragma once

// Internal to the library; no part of its interface. The only code that depends on the compiler's
// 128-bit integer or on the processor: the wide products and the wide division that the
// operations need, each with a portable form that constant evaluation also takes.

#include <cstdint>
#include <type_traits>

namespace real48::detail {

__extension__ typedef unsigned __int128 Uint128;

// The high 64 bits of the 128-bit product.
constexpr std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint64_t>(Uint128{a} * b >> 64);
}

// Both halves of the 128-bit product, from the one multiplication that gives them together.
struct WideProduct {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr WideProduct multiply_wide(std::uint64_t a, std::uint64_t b) {
  const Uint128 product = Uint128{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

// floor(high x 2^64 / divisor) for high < divisor, so that the quotient fits 64 bits.
constexpr std::uint64_t divide_wide(std::uint64_t high, std::uint64_t divisor) {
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
}

// floor(2^103 / divisor) for a divisor strictly between 2^39 and 2^40, which keeps it within 64
// bits: the reciprocal of a significand that a constant divisor is divided by as a product.
constexpr std::uint64_t significand_reciprocal(std::uint64_t divisor) {
  return static_cast<std::uint64_t>((Uint128{1} << 103) / divisor);
}

}  // namespace real48::detail
