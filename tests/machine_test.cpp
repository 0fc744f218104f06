// The portable forms of the wide products and the wide division, which the portable build takes
// everywhere, against the compiler's 128-bit integer: every width of operand, the ends of the
// ranges, and the quotients whose digit estimates need correcting.

#include "real48/detail/machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t ALL_ONES = std::numeric_limits<std::uint64_t>::max();

// A random operand of a random width, so that every count of leading zeros comes up.
std::uint64_t any_width(std::mt19937_64& rng) {
  return rng() >> (rng() % 64);
}

void expect_product(std::uint64_t a, std::uint64_t b) {
  const Wide exact = Wide{a} * b;
  const real48::detail::WideProduct product = real48::detail::portable::multiply_wide(a, b);
  ASSERT_EQ(product.high, static_cast<std::uint64_t>(exact >> 64)) << a << " x " << b;
  ASSERT_EQ(product.low, static_cast<std::uint64_t>(exact)) << a << " x " << b;
}

void expect_quotient(std::uint64_t high, std::uint64_t divisor) {
  const auto exact = static_cast<std::uint64_t>((Wide{high} << 64) / divisor);
  ASSERT_EQ(real48::detail::portable::divide_wide(high, divisor), exact)
      << high << " x 2^64 / " << divisor;
}

TEST(PortableMachine, ProductsAreThoseOfThe128BitType) {
  for (const std::uint64_t a :
       {std::uint64_t{0}, std::uint64_t{1}, ALL_ONES, ALL_ONES >> 32, std::uint64_t{1} << 63}) {
    for (const std::uint64_t b : {std::uint64_t{0}, std::uint64_t{1}, ALL_ONES, ALL_ONES << 32}) {
      expect_product(a, b);
    }
  }
  std::mt19937_64 rng(0x3a7e);
  for (int i = 0; i < 1'000'000; ++i) expect_product(any_width(rng), any_width(rng));
}

TEST(PortableMachine, QuotientsAreThoseOfThe128BitType) {
  expect_quotient(0, 1);
  expect_quotient(ALL_ONES - 1, ALL_ONES);
  expect_quotient(0, ALL_ONES);
  expect_quotient((std::uint64_t{1} << 32) - 1, std::uint64_t{1} << 32);
  // Divisors whose top digit is small beside the rest, where the estimates are most often high.
  expect_quotient(std::uint64_t{1} << 63, (std::uint64_t{1} << 63) | 1);
  expect_quotient(0x8000'0000'ffff'ffff, 0x8000'0001'0000'0000);
  std::mt19937_64 rng(0xd1f1);
  for (int i = 0; i < 1'000'000; ++i) {
    std::uint64_t divisor = any_width(rng);
    if (divisor == 0) divisor = 1;
    const std::uint64_t high = i % 3 == 0 ? divisor - 1 : rng() % divisor;
    expect_quotient(high, divisor);
  }
  // The reciprocals of every kind of significand, as the reader's scaling takes them.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t significand = (std::uint64_t{1} << 39) | (rng() >> 25);
    if (significand == std::uint64_t{1} << 39) continue;
    ASSERT_EQ(real48::detail::significand_reciprocal(significand),
              static_cast<std::uint64_t>((Wide{1} << 103) / significand));
  }
}

}  // namespace
