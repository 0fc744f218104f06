// nearest_real against an exact verdict: a result is right when the numeral's value lies between
// the points halfway to its neighbours, the lower one included and the upper one not (a halfway
// case goes away from zero), all compared on whole numbers.

#include "real48/nearest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "real48/to_chars.h"
#include "real48_patterns.h"
#include "real48_reference.h"
#include "test_seed.h"

namespace {

using real48::ParseError;
using real48::Real48;
using testing_support::Big;
using testing_support::hex;
using testing_support::pattern;
using testing_support::test_seed;
using testing_support::Uint128;

// A numeral's magnitude as digits x 10^t, read plainly: every digit, no limit.
struct Decimal {
  Big digits;
  long t;
};

Decimal decimal_of(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t letter = text.find_first_of("eE");
  long exponent =
      letter == std::string_view::npos ? 0 : std::stol(std::string(text.substr(letter + 1)));
  std::string digits;
  for (const char c : text.substr(0, letter)) {
    if (c == '.') {
      exponent -= static_cast<long>(text.substr(0, letter).size() - 1 - text.find('.'));
    } else {
      digits += c;
    }
  }
  return {Big::from_digits(digits), exponent};
}

// The sign of digits x 10^t - n x 2^q.
int compare_decimal(const Decimal& x, Uint128 n, long q) {
  Big left = x.digits;
  Big right(n);
  if (q >= 0) {
    right.times_pow(2, static_cast<int>(q));
  } else {
    left.times_pow(2, static_cast<int>(-q));
  }
  if (x.t >= 0) {
    left.times_pow(10, static_cast<int>(x.t));
  } else {
    right.times_pow(10, static_cast<int>(-x.t));
  }
  return compare(left, right);  // found beside Big
}

constexpr Uint128 TWO_POW_41 = Uint128{1} << 41;

// Why `result` is not the nearest value to the numeral, or empty when it is.
std::string verdict(std::string_view text, const real48::ParsedReal& result) {
  const Decimal x = decimal_of(text);
  const bool negative = text.starts_with("-");
  if (result.error == ParseError::too_large) {
    // At or above the point halfway past the largest value, (2^41 - 1) x 2^86.
    return compare_decimal(x, TWO_POW_41 - 1, 86) >= 0 ? ""
                                                       : "too large, but below the halfway point";
  }
  if (result.error != ParseError::none) return "no numeral";
  if (result.value.is_zero()) {
    // Below the point halfway under the smallest value, (2^41 - 1) x 2^-169: as the operations
    // do, values below the smallest after the rounding are zero.
    if (!(result.value == Real48{})) return "a zero with stray bytes";
    return compare_decimal(x, TWO_POW_41 - 1, -169) < 0
               ? ""
               : "zero, but not below the smallest's halfway point";
  }
  if (result.value.is_negative() != negative) return "the sign";
  const Uint128 m = result.value.significand();
  const long e = result.value.exponent();
  const bool power_of_two = m == Uint128{1} << 39;
  const int low = power_of_two ? compare_decimal(x, 4 * m - 1, e - 170)
                               : compare_decimal(x, 2 * m - 1, e - 169);
  const int high = compare_decimal(x, 2 * m + 1, e - 169);
  if (low < 0) return "above the nearest value";
  if (high >= 0) return "below the nearest value";
  return "";
}

real48::ParsedReal nearest(std::string_view text) {
  return real48::nearest_real(text);
}

TEST(NearestReal, ExactValuesAndHalfwayCases) {
  struct Row {
    std::string text;
    const char* bytes;  // nullptr: too large
  };
  const Row rows[] = {
      {"0.1", "7d cd cc cc cc 4c"},
      {"-2.5", "82 00 00 00 00 a0"},
      {"123456789012345678", "b9 18 d3 a5 4d 5b"},  // the reader gives b9 1a d3 a5 4d 5b
      {"1e38", "ff b5 50 99 76 16"},
      {"1" + std::string(38, '0'),
       "ff b5 50 99 76 16"},  // the reader's digits give ff b6 50 99 76 16
      // 1 + 2^-40 lies halfway between 1 and the next value up, and goes away from zero; a hair
      // below it does not.
      {"1.0000000000009094947017729282379150390625", "81 01 00 00 00 00"},
      {"-1.0000000000009094947017729282379150390625", "81 01 00 00 00 80"},
      {"1.0000000000009094947017729282379150390624999", "81 00 00 00 00 00"},
      // From 2^40 on the values are even: 2^40 + 1 is halfway.
      {"1099511627777", "a9 01 00 00 00 00"},
      {"1099511627776.99999999999999999999999", "a9 00 00 00 00 00"},
      // The largest value, and halfway past it.
      {"170141183460314489226776631181521715200", "ff ff ff ff ff 7f"},
      {"170141183460391860479231967448702910463.999", "ff ff ff ff ff 7f"},
      {"170141183460391860479231967448702910464", nullptr},
      {"1e39", nullptr},
      {"1" + std::string(500, '0'), nullptr},
      // The smallest value, 2^-128, and what rounds to it or to zero.
      {"2.9387358770557187699218413430556141945466638919302188037718792657e-39",
       "01 00 00 00 00 00"},
      {"2.93873587705571876e-39", "01 00 00 00 00 00"},
      {"2.938735877055718e-39", "01 00 00 00 00 00"},
      // Halfway below it, (2^41 - 1) x 2^-169, goes up to it; anything less is zero, as the
      // operations give zero for what rounds below the smallest value.
      {"2.9387358770543823875667952452325439263130881509908112053318267413470621798907377328084126"
       "848206647508732203277759253978729248046875e-39",
       "01 00 00 00 00 00"},
      {"2.9387358770543823875667952452325439263130881509908112053318267413470621798907377328084126"
       "848206647508732203277759253978729248046874999e-39",
       "00 00 00 00 00 00"},
      {"1e-39", "00 00 00 00 00 00"},
      {"-1e-300", "00 00 00 00 00 00"},  // zero has one form
      {"0e99999999999999", "00 00 00 00 00 00"},
      {"0.000", "00 00 00 00 00 00"},
      {".", "00 00 00 00 00 00"},
      // Digits far below the last place still decide a case that is halfway up to them.
      {"1.0000000000009094947017729282379150390625" + std::string(300, '0') + "1",
       "81 01 00 00 00 00"},
      {"1.0000000000009094947017729282379150390624" + std::string(300, '9'), "81 00 00 00 00 00"},
  };
  for (const Row& row : rows) {
    const real48::ParsedReal result = nearest(row.text);
    EXPECT_EQ(result.left, 0u) << row.text;
    if (row.bytes == nullptr) {
      EXPECT_EQ(result.error, ParseError::too_large) << row.text;
    } else {
      EXPECT_EQ(result.error, ParseError::none) << row.text;
      EXPECT_EQ(hex(result.value), row.bytes) << row.text;
    }
    EXPECT_EQ(verdict(row.text, result), "") << row.text;
  }
}

TEST(NearestReal, SyntaxAndTheBytesAfterTheNumeral) {
  struct Row {
    std::string_view text;
    ParseError error;
    std::size_t left;
  };
  const Row rows[] = {
      {"1.5x", ParseError::none, 1},      {"1e5 ", ParseError::none, 1},
      {"1e", ParseError::no_numeral, 2},  {"1e+", ParseError::no_numeral, 3},
      {"", ParseError::no_numeral, 0},    {"-", ParseError::no_numeral, 1},
      {"e5", ParseError::no_numeral, 2},  {"1e$10", ParseError::no_numeral, 5},
      {"--1", ParseError::no_numeral, 3},
  };
  for (const Row& row : rows) {
    const real48::ParsedReal result = nearest(row.text);
    EXPECT_EQ(result.error, row.error) << row.text;
    EXPECT_EQ(result.left, row.left) << row.text;
  }
}

// Digits of every length at every scale, and the exact expansions of random values, which must
// come back as those values.
TEST(NearestReal, RandomNumeralsAgainstTheExactVerdict) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 3000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const std::size_t length = 1 + rng() % 45;
    for (std::size_t j = 0; j < length; ++j) text += static_cast<char>('0' + rng() % 10);
    if (rng() % 2) text.insert(text.end() - static_cast<std::ptrdiff_t>(rng() % length), '.');
    text += 'e';
    text += std::to_string(static_cast<int>(rng() % 100) - 70);
    EXPECT_EQ(verdict(text, nearest(text)), "") << text;
  }
  for (int i = 0; i < 3000; ++i) {
    const Real48 value =
        Real48::from_fields(rng() % 2 != 0, static_cast<int>(1 + rng() % 255),
                            Real48::LEADING_BIT | (rng() & (Real48::LEADING_BIT - 1)));
    const real48::ExactChars exact = real48::to_exact_chars(value);
    const real48::ParsedReal result = nearest(exact.view());
    EXPECT_EQ(result.error, ParseError::none) << exact.view();
    EXPECT_EQ(hex(result.value), hex(value)) << exact.view();
  }
}

}  // namespace
