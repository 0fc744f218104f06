// The operations against the slow, exact reference of support/real48_reference.h, which the fuzz
// target of the operations shares.
//
// Cases: interesting exponents crossed with significand patterns, crafted halfway cases, and
// seeded random operands. The seed is fixed; REAL48_SEED=<number> replays another one, and every
// failure names the seed that found it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "real48/real48.h"
#include "support/real48_reference.h"
#include "support/test_seed.h"

namespace {

using real48::Real48;
using real48::RealResult;
using testing_support::describe;
using testing_support::Exact;
using testing_support::exact_double;
using testing_support::exact_of_double;
using testing_support::exact_product;
using testing_support::exact_quotient;
using testing_support::exact_times_ten;
using testing_support::Expectation;
using testing_support::fields_of;
using testing_support::hex;
using testing_support::make;
using testing_support::matches;
using testing_support::nearest;
using testing_support::TWO_POW_39;
using testing_support::TWO_POW_40;
using testing_support::UNIT_EXPONENT;

std::uint64_t test_seed() {
  return testing_support::test_seed(0x5eed4801);
}

// Collects mismatches so that a broken operation reports a handful of cases, not a million.
class Checker {
 public:
  explicit Checker(std::string name) : name_(std::move(name)) {}
  ~Checker() {
    EXPECT_EQ(failures_, 0u) << name_ << ": " << failures_ << " of " << cases_ << " cases failed";
  }
  void check(bool ok, const std::function<std::string()>& what) {
    ++cases_;
    if (ok) return;
    if (++failures_ <= 10) ADD_FAILURE() << name_ << ": " << what();
  }
  std::size_t cases() const { return cases_; }

 private:
  std::string name_;
  std::size_t cases_ = 0;
  std::size_t failures_ = 0;
};

using BinaryOperation = RealResult (*)(Real48, Real48);
using Reference = Exact (*)(Real48, Real48);

void check_nearest(Checker& checker, BinaryOperation operation, Reference reference, Real48 a,
                   Real48 b) {
  const RealResult actual = operation(a, b);
  const Expectation expected = nearest(reference(a, b));
  checker.check(matches(actual, expected), [&] {
    return hex(a) + " , " + hex(b) + " gave " + describe(actual) + ", nearest is " +
           describe({expected.value, expected.overflow});
  });
}

// Equal signs: the nearest value. Opposite signs: the nearest value or one unit above it in
// magnitude; a difference below the smallest value is zero, decided before any rounding.
void check_sum(Checker& checker, Real48 a, Real48 b) {
  const RealResult actual = real48::real_add(a, b);
  const testing_support::SumVerdict verdict = testing_support::judge_sum(a, b, actual);
  checker.check(verdict.ok, [&] {
    return hex(a) + " + " + hex(b) + " gave " + describe(actual) + ", nearest is " +
           describe({verdict.nearest.value, verdict.nearest.overflow});
  });
}

// Operand generators. Significands mix uniform bits with patterns that provoke carries and
// halfway cases: runs of ones, a single bit, integers with clear low bits.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool coin() { return (rng_() & 1) != 0; }

  std::uint64_t significand() {
    const std::uint64_t bits = rng_() & (TWO_POW_39 - 1);
    switch (below(6)) {
      case 0:
        return TWO_POW_40 - 1 - (bits & ((std::uint64_t{1} << below(40)) - 1));
      case 1:
        return TWO_POW_39 | (std::uint64_t{1} << below(39));
      case 2:
        return (TWO_POW_39 | bits) & ~((std::uint64_t{1} << below(39)) - 1);
      default:
        return TWO_POW_39 | bits;
    }
  }

  int exponent() { return 1 + below(255); }

  Real48 value_at(int e) {
    if (e < 1) e = 1;
    if (e > 255) e = 255;
    return make(coin(), e, significand());
  }

  Real48 value() { return below(64) == 0 ? Real48{} : value_at(exponent()); }

  // A second operand near the first in exponent, where sums and differences do something.
  Real48 near(Real48 a) {
    if (a.is_zero() || below(4) == 0) return value();
    return value_at(a.exponent() + below(91) - 45);
  }

  // Exponent pairs spread over all results, with extra weight on both ends of the range.
  std::pair<Real48, Real48> product_operands() {
    const int ea = exponent();
    switch (below(3)) {
      case 0:
        return {value_at(ea), value_at(exponent())};
      case 1:
        return {value_at(ea), value_at(128 - ea + below(5))};  // results near the smallest
      default:
        return {value_at(ea), value_at(382 - ea + below(5))};  // results near the largest
    }
  }

  std::pair<Real48, Real48> quotient_operands() {
    const int ea = exponent();
    switch (below(3)) {
      case 0:
        return {value_at(ea), value_at(exponent())};
      case 1:
        return {value_at(ea), value_at(ea + 128 - below(5))};
      default:
        return {value_at(ea), value_at(ea - 126 - below(5))};
    }
  }

 private:
  std::mt19937_64 rng_;
};

constexpr int RANDOM_CASES = 200000;
constexpr int CRAFTED_CASES = 50000;

// Interesting exponents crossed with significands: the bottom and top of the range, around 1,
// the place where units become integral; a power of two, all ones, halfway-provoking patterns.
std::vector<Real48> structured_values() {
  const int exponents[] = {1, 2, 64, 127, 128, 129, 130, 167, 168, 169, 254, 255};
  const std::uint64_t significands[] = {
      TWO_POW_39,
      TWO_POW_39 + 1,
      TWO_POW_39 + (std::uint64_t{1} << 19),  // its square is halfway between two values
      TWO_POW_39 + (std::uint64_t{1} << 38),  // 1.5: products with it are often halfway
      TWO_POW_40 - 1,
      TWO_POW_40 - 2,
      TWO_POW_39 | 0x2aaaaaaaaa,
  };
  std::vector<Real48> values{Real48{}};
  for (const int e : exponents) {
    for (const std::uint64_t m : significands) {
      values.push_back(make(false, e, m));
      values.push_back(make(true, e, m));
    }
  }
  return values;
}

class Real48Property : public ::testing::Test {
 protected:
  Real48Property() : seed_(test_seed()), trace_(__FILE__, __LINE__, seed_note()) {}

  std::string seed_note() const { return "REAL48_SEED=" + std::to_string(seed_); }
  // Each test draws from its own stream, so adding cases to one leaves the others as they were.
  Operands operands(std::uint64_t salt) const {
    return Operands(seed_ ^ (salt * 0x9e3779b97f4a7c15));
  }

  std::uint64_t seed_;
  ::testing::ScopedTrace trace_;
};

TEST_F(Real48Property, AddIsNearestOrOneUnitAboveForOppositeSigns) {
  Checker checker("real_add");
  const std::vector<Real48> structured = structured_values();
  for (const Real48 a : structured) {
    for (const Real48 b : structured) check_sum(checker, a, b);
  }
  Operands random = operands(1);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    const Real48 a = random.value();
    check_sum(checker, a, random.near(a));
  }
  // Halfway cases: the smaller operand's bits below the kept ones are exactly one half.
  for (int i = 0; i < CRAFTED_CASES; ++i) {
    const Real48 y = random.value_at(random.exponent());
    const int d = 1 + random.below(40);
    const std::uint64_t low = std::uint64_t{1} << (d - 1);
    const std::uint64_t m = d == 40 ? TWO_POW_39 : (random.significand() & ~(2 * low - 1)) | low;
    if (y.exponent() - d >= 1) check_sum(checker, y, make(random.coin(), y.exponent() - d, m));
  }
  EXPECT_GE(checker.cases(), std::size_t{RANDOM_CASES});
}

TEST_F(Real48Property, MulIsNearest) {
  Checker checker("real_mul");
  const std::vector<Real48> structured = structured_values();
  for (const Real48 a : structured) {
    for (const Real48 b : structured) {
      check_nearest(checker, real48::real_mul, exact_product, a, b);
    }
  }
  Operands random = operands(2);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    const auto [a, b] = random.product_operands();
    check_nearest(checker, real48::real_mul, exact_product, a, b);
  }
  // A short odd significand times anything is halfway between two values about a quarter of
  // the time.
  for (int i = 0; i < CRAFTED_CASES; ++i) {
    const std::uint64_t odd = 2 * static_cast<std::uint64_t>(random.below(64)) + 129;  // 8 bits
    const Real48 a = make(random.coin(), random.exponent(), odd << 32);
    const auto [unused, b] = random.product_operands();
    check_nearest(checker, real48::real_mul, exact_product, a, b);
  }
}

TEST_F(Real48Property, DivIsNearest) {
  Checker checker("real_div");
  const std::vector<Real48> structured = structured_values();
  for (const Real48 a : structured) {
    for (const Real48 b : structured) {
      if (!b.is_zero()) check_nearest(checker, real48::real_div, exact_quotient, a, b);
    }
  }
  Operands random = operands(3);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    const auto [a, b] = random.quotient_operands();
    check_nearest(checker, real48::real_div, exact_quotient, a, b);
  }
  // Quotients of small odd integers sit close to halfway without ever reaching it.
  for (int i = 0; i < CRAFTED_CASES; ++i) {
    const auto small = [&] {
      return (2 * static_cast<std::uint64_t>(random.below(1 << 15)) + (1 << 16) + 1) << 23;
    };
    const Real48 a = make(random.coin(), random.exponent(), small());
    const Real48 b = make(random.coin(), random.exponent(), small());
    check_nearest(checker, real48::real_div, exact_quotient, a, b);
  }
}

TEST_F(Real48Property, TimesTenIsNearestAndPositive) {
  Checker checker("real_times_ten");
  const auto check = [&](Real48 a) {
    const RealResult actual = real48::real_times_ten(a);
    const Expectation expected = nearest(exact_times_ten(a));
    checker.check(matches(actual, expected), [&] {
      return "10 x " + hex(a) + " gave " + describe(actual) + ", nearest is " +
             describe({expected.value, expected.overflow});
    });
  };
  for (const Real48 a : structured_values()) check(a);
  Operands random = operands(4);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    check(random.coin() ? random.value() : random.value_at(246 + random.below(10)));
  }
}

TEST_F(Real48Property, IntAndTruncAreExact) {
  Checker int_checker("real_int");
  Checker trunc_checker("real_trunc");
  const auto check = [&](Real48 a) {
    const double integral = std::trunc(exact_double(a));
    const Real48 actual = real48::real_int(a);
    const Expectation expected = nearest(exact_of_double(integral));
    int_checker.check(identical(actual, expected.value), [&] {
      return "int " + hex(a) + " gave " + hex(actual) + ", expected " + hex(expected.value);
    });

    const real48::TruncResult trunc = real48::real_trunc(a);
    const bool in_range = integral >= -2147483648.0 && integral <= 2147483647.0;
    trunc_checker.check(trunc.out_of_range != in_range &&
                            (!in_range || trunc.value == static_cast<std::int32_t>(integral)),
                        [&] {
                          return "trunc " + hex(a) + " gave " + std::to_string(trunc.value) +
                                 (trunc.out_of_range ? " out of range" : "");
                        });
  };
  for (const Real48 a : structured_values()) check(a);
  Operands random = operands(5);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    // Half of them where the integral part is partial or near the 32-bit bounds.
    check(random.coin() ? random.value() : random.value_at(120 + random.below(50)));
  }
  // Just inside and outside both bounds, with and without a fraction.
  for (const double x : {2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0, -2147483648.5,
                         -2147483649.0, 4294967295.0, 0.999999999999, -0.999999999999}) {
    check(real48::real_from_double(x).value);
  }
}

TEST_F(Real48Property, FromDoubleIsNearestAndToDoubleRoundTrips) {
  Checker from_checker("real_from_double");
  Checker round_trip_checker("to_double round trip");
  const auto check = [&](double x) {
    const RealResult actual = real48::real_from_double(x);
    const Expectation expected = nearest(exact_of_double(x));
    from_checker.check(matches(actual, expected), [&] {
      return std::to_string(x) + " (" + std::to_string(std::bit_cast<std::uint64_t>(x)) +
             ") gave " + describe(actual) + ", nearest is " +
             describe({expected.value, expected.overflow});
    });
  };
  Operands random = operands(6);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    const Real48 a = random.value();
    const double x = exact_double(a);
    const double y = real48::to_double(a);
    round_trip_checker.check(x == y && identical(real48::real_from_double(y).value, a),
                             [&] { return hex(a) + " gave " + std::to_string(y); });
    // Halfway above a, a hair below that, and a double with random low bits near a.
    const double half_unit = std::ldexp(a.is_zero() ? 1 : 0.5, a.exponent() - UNIT_EXPONENT);
    const double halfway = x + std::copysign(half_unit, x);
    check(halfway);
    check(std::nextafter(halfway, x));
    const auto bits = std::bit_cast<std::uint64_t>(x) ^ (static_cast<std::uint64_t>(i) & 0x1fff);
    check(std::bit_cast<double>(bits));
  }
  for (const double x : {0.0, -0.0, 1e-45, 1e-300, 4.9e-324, 1e300, -1e300}) check(x);
}

TEST_F(Real48Property, CompareAgreesWithTheValues) {
  Checker checker("real_compare");
  Operands random = operands(7);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    const Real48 a = random.value();
    Real48 b = random.coin() ? random.near(a) : a;
    if (!a.is_zero() && random.below(4) == 0) {
      b = make(random.coin(), a.exponent(), fields_of(a).m);
    }
    const double x = exact_double(a), y = exact_double(b);
    const std::strong_ordering order = real48::real_compare(a, b);
    checker.check(
        (order < 0) == (x < y) && (order > 0) == (x > y) && real48::real_equal(a, b) == (x == y),
        [&] { return hex(a) + " vs " + hex(b); });
  }
}

}  // namespace
