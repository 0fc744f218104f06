// The value type as a number: the operators against the operations they stand for, the
// comparisons and the hash, std::numeric_limits checked by the operations themselves, the
// conversion of 64-bit integers against the exact reference, and the constexpr conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "real48/real48.h"
#include "support/real48_reference.h"
#include "support/test_seed.h"

namespace {

using real48::Real48;
using real48::RealResult;
using testing_support::hex;
using testing_support::make;
using testing_support::TWO_POW_39;
using Limits = std::numeric_limits<Real48>;

constexpr Real48 R(std::string_view text) {
  return testing_support::pattern(text);
}

std::uint64_t test_seed() {
  return testing_support::test_seed(0x5eed4804);
}

// Seeded operands over every exponent, with zeros of both sign bits and stray bytes among them.
std::vector<Real48> operands(std::size_t count) {
  std::mt19937_64 rng(test_seed());
  std::vector<Real48> values = {R("00 00 00 00 00 00"), R("00 00 00 00 00 80"),
                                R("00 12 34 56 78 9a"), Limits::max(),
                                Limits::lowest(),       Limits::min()};
  while (values.size() < count) {
    values.push_back(make((rng() & 1) != 0, static_cast<int>(rng() % 256), rng()));
  }
  return values;
}

// What an operator must do with what the operation gives: its value, or the exception for the
// overflow flag.
enum class Thrown { nothing, overflow, domain };

template <class Operator>
void expect_operator(const char* name, RealResult result, Thrown when_flagged, Operator op) {
  if (!result.overflow) {
    Real48 value{};
    EXPECT_NO_THROW(value = op()) << name;
    EXPECT_EQ(hex(value), hex(result.value)) << name;
  } else if (when_flagged == Thrown::domain) {
    EXPECT_THROW((void)op(), std::domain_error) << name;
  } else {
    EXPECT_THROW((void)op(), std::overflow_error) << name;
  }
}

TEST(Real48Operators, AreTheOperationsAndThrowWhereTheyFlag) {
  const std::vector<Real48> values = operands(300);
  for (const Real48 a : values) {
    for (const Real48 b : values) {
      SCOPED_TRACE(hex(a) + " and " + hex(b));
      expect_operator("+", real48::real_add(a, b), Thrown::overflow, [=] { return a + b; });
      expect_operator("-", real48::real_sub(a, b), Thrown::overflow, [=] { return a - b; });
      expect_operator("*", real48::real_mul(a, b), Thrown::overflow, [=] { return a * b; });
      expect_operator("/", real48::real_div(a, b), b.is_zero() ? Thrown::domain : Thrown::overflow,
                      [=] { return a / b; });
    }
  }
}

TEST(Real48Operators, CompoundAssignmentKeepsTheLeftOperandOnAThrow) {
  Real48 x = Limits::max();
  EXPECT_THROW(x += Limits::max(), std::overflow_error);
  EXPECT_THROW(x *= real48::real_from_integer(2), std::overflow_error);
  EXPECT_THROW(x /= Real48{}, std::domain_error);
  EXPECT_EQ(hex(x), hex(Limits::max()));
  x = real48::real_from_integer(3);
  x -= real48::real_from_integer(1);
  x *= real48::real_from_integer(5);
  x /= real48::real_from_integer(4);
  EXPECT_EQ(hex(x), hex(R("82 00 00 00 00 20")));  // 2.5
}

TEST(Real48Operators, UnaryMinusFlipsTheSignAndKeepsZeroZero) {
  for (const Real48 a : operands(2000)) {
    const Real48 negated = -a;
    if (a.is_zero()) {
      EXPECT_EQ(hex(negated), "00 00 00 00 00 00") << hex(a);
      continue;
    }
    EXPECT_EQ(hex(negated), hex(a.with_sign_flipped())) << hex(a);
    EXPECT_EQ(hex(+a), hex(a));
    EXPECT_EQ(hex(real48::real_sub(Real48{}, a).value), hex(negated)) << hex(a);
  }
}

// == and <=> are real_equal and real_compare, and equal values hash alike: zero with stray bytes
// and each zero sign bit among them.
TEST(Real48Comparisons, AreTheOperationsAndHashAlike) {
  const std::vector<Real48> values = operands(400);
  const std::hash<Real48> hash;
  for (const Real48 a : values) {
    for (const Real48 b : values) {
      SCOPED_TRACE(hex(a) + " and " + hex(b));
      EXPECT_EQ(a == b, real48::real_equal(a, b));
      EXPECT_EQ(a != b, !real48::real_equal(a, b));
      EXPECT_EQ(a <=> b, real48::real_compare(a, b));
      EXPECT_EQ(a < b, real48::real_compare(a, b) < 0);
      if (a == b) {
        EXPECT_EQ(hash(a), hash(b));
      }
    }
  }
  EXPECT_TRUE(R("00 12 34 56 78 00") == Real48{});
  EXPECT_FALSE(identical(R("00 12 34 56 78 00"), Real48{}));
  EXPECT_EQ(hash(R("00 12 34 56 78 00")), hash(Real48{}));
}

// Each limit by what it promises, through the operations.
TEST(Real48Limits, HoldWhatTheyPromise) {
  const Real48 one = real48::real_from_integer(1);
  const Real48 two = real48::real_from_integer(2);
  // max is the largest value, lowest its negation, min the smallest positive.
  EXPECT_TRUE(real48::real_mul(Limits::max(), one + Limits::epsilon()).overflow);
  EXPECT_TRUE(
      real48::real_add(Limits::max(),
                       real48::real_div(Limits::max(), real48::real_from_integer(1LL << 40)).value)
          .overflow);
  EXPECT_EQ(hex(Limits::lowest()), hex(-Limits::max()));
  EXPECT_TRUE(real48::real_div(Limits::min(), two).value.is_zero());
  for (const Real48 a : operands(5000)) {
    EXPECT_TRUE(Limits::lowest() <= a && a <= Limits::max()) << hex(a);
    if (!a.is_zero()) {
      EXPECT_GE(std::fabs(real48::to_double(a)), real48::to_double(Limits::min())) << hex(a);
    }
  }
  // 1 + epsilon is the next value above 1, the significand's last of 40 digits.
  EXPECT_EQ(hex(one + Limits::epsilon()), "81 01 00 00 00 00");
  EXPECT_EQ(hex((one + Limits::epsilon()) - one), hex(Limits::epsilon()));
  EXPECT_EQ(Limits::digits, 40);
  EXPECT_EQ(real48::to_double(real48::real_from_integer((std::int64_t{1} << 40) - 1)), 0x1p40 - 1);
  EXPECT_NE(real48::to_double(real48::real_from_integer((std::int64_t{1} << 40) + 1)), 0x1p40 + 1);
  // The exponents: min is 0.5 x 2^min_exponent, max lies within [2^(max_exponent - 1),
  // 2^max_exponent).
  EXPECT_EQ(Limits::radix, 2);
  EXPECT_EQ(real48::to_double(Limits::min()), std::ldexp(0.5, Limits::min_exponent));
  EXPECT_EQ(real48::to_double(Limits::max()), std::ldexp(1 - 0x1p-40, Limits::max_exponent));
  EXPECT_FALSE(real48::real_from_double(std::pow(10.0, Limits::min_exponent10)).value.is_zero());
  EXPECT_LT(std::pow(10.0, Limits::min_exponent10 - 1), real48::to_double(Limits::min()));
  EXPECT_FALSE(real48::real_from_double(std::pow(10.0, Limits::max_exponent10)).overflow);
  EXPECT_TRUE(real48::real_from_double(std::pow(10.0, Limits::max_exponent10 + 1)).overflow);
  EXPECT_EQ(real48::to_double(Limits::round_error()), 0.5);
  EXPECT_FALSE(Limits::has_infinity || Limits::has_quiet_NaN || Limits::is_iec559);
  EXPECT_EQ(hex(Limits::denorm_min()), hex(Limits::min()));
}

TEST(RealFromInteger, SixtyFourBitsRoundToNearestAwayFromZero) {
  struct Row {
    std::int64_t n;
    const char* bytes;
  };
  const Row rows[] = {
      {(std::int64_t{1} << 40) - 1, "a8 ff ff ff ff 7f"},   // the widest exact integer
      {(std::int64_t{1} << 40) + 1, "a9 01 00 00 00 00"},   // halfway: away from zero
      {-(std::int64_t{1} << 40) - 1, "a9 01 00 00 00 80"},  // away from zero on both sides
      {(std::int64_t{1} << 41) - 1, "aa 00 00 00 00 00"},   // all ones carry into the exponent
      {std::numeric_limits<std::int64_t>::min(), "c0 00 00 00 00 80"},
      {std::numeric_limits<std::int64_t>::max(), "c0 00 00 00 00 00"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(hex(real48::real_from_integer(row.n)), row.bytes) << row.n;
  }
  EXPECT_EQ(hex(real48::real_from_integer(std::numeric_limits<std::uint64_t>::max())),
            "c1 00 00 00 00 00");
  std::mt19937_64 rng(test_seed());
  for (int i = 0; i < 200000; ++i) {
    // Every width of integer, so that every count of dropped bits comes up.
    const std::uint64_t bits = rng() >> (rng() % 64);
    const auto n = static_cast<std::int64_t>(bits);
    const bool negative = n < 0;
    const std::uint64_t magnitude = negative ? 0u - bits : bits;
    const real48::Real48 expected = testing_support::nearest({negative, magnitude, 0}).value;
    ASSERT_EQ(hex(real48::real_from_integer(n)), hex(expected)) << n;
    ASSERT_EQ(hex(real48::real_from_integer(bits)),
              hex(testing_support::nearest({false, bits, 0}).value))
        << bits;
  }
}

// The conversions of 32-bit integers and doubles are constant expressions.
static_assert(identical(real48::real_from_integer(-5), R("83 00 00 00 00 a0")));
static_assert(identical(real48::real_from_integer(std::int64_t{1} << 62), R("bf 00 00 00 00 00")));
static_assert(real48::to_double(R("7d cd cc cc cc 4c")) == 0x1.999999999ap-4);
static_assert(real48::to_double(R("00 12 34 56 78 9a")) == 0.0);
static_assert(identical(real48::real_from_double(0.1).value, R("7d cd cc cc cc 4c")));
static_assert(real48::real_from_double(1e39).overflow);
static_assert(-R("82 00 00 00 00 20") < Real48{});
static_assert(R("82 00 00 00 00 20") * R("82 00 00 00 00 00") == real48::real_from_integer(5));

}  // namespace
