// Real numeral conversion: the power table, scaling, a table of tokens with their exact bytes, and
// a seeded comparison of the converter against the plain per-digit sequence it must reproduce.

#include "real48/parse_real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exact_copy.h"
#include "numerals/numerals.h"
#include "reading.h"
#include "real48/detail/pow10.h"
#include "real48/real48.h"
#include "support/real48_patterns.h"
#include "support/real48_plain_reader.h"
#include "support/real48_reference.h"
#include "support/test_seed.h"

namespace {

using real48::ParsedReal;
using real48::Real48;
using testing_support::literal_parse_real;
using testing_support::literal_scale_pow10;

constexpr Real48 R(std::string_view text) {
  return testing_support::pattern(text);
}
using testing_support::decimal;
using testing_support::hex;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The text ends where an unreadable page begins: a read past its end faults.
ParsedReal parse(std::string_view text) {
  return real48::parse_real(testing_support::at_page_end(bytes_of(text)));
}

constexpr const char* ZERO = "00 00 00 00 00 00";
constexpr const char* ONE = "81 00 00 00 00 00";
constexpr const char* FAILS = "fails";
constexpr std::uint64_t EXACT = real48::detail::EXACT_LIMIT;

// A conversion's outcome as text: the bytes, or the cause of the failure.
std::string outcome(const ParsedReal& parsed) {
  switch (parsed.error) {
    case real48::ParseError::none:
      return hex(parsed.value);
    case real48::ParseError::no_numeral:
      return "no numeral";
    case real48::ParseError::exponent_out_of_range:
      return "exponent out of range";
    case real48::ParseError::scale_out_of_range:
      return "scale out of range";
    case real48::ParseError::too_large:
      return "too large";
  }
  return "no such cause";
}

constexpr const char* NO_NUMERAL = "no numeral";
constexpr const char* EXPONENT_RANGE = "exponent out of range";
constexpr const char* SCALE_RANGE = "scale out of range";
constexpr const char* TOO_LARGE = "too large";

// The same cause, the same bytes left and, on success, the same bytes.
bool same_outcome(const ParsedReal& a, const ParsedReal& b) {
  return a.error == b.error && a.left == b.left && (!a.ok() || a.value.bytes() == b.value.bytes());
}

__extension__ typedef unsigned __int128 Uint128;

TEST(Pow10Table, EachEntryIsTheNearestValueToItsPower) {
  Uint128 power = 1;
  for (std::size_t j = 0; j < real48::detail::POW10_TABLE.size(); ++j, power *= 10000) {
    // Round the exact power to 40 bits, halfway away from zero.
    int bits = 0;
    while ((power >> bits) != 0) ++bits;
    Uint128 m = bits > 40 ? ((power >> (bits - 41)) + 1) >> 1 : power << (40 - bits);
    int e = 128 + bits;
    if (m >> 40 != 0) {
      m >>= 1;
      ++e;
    }
    const Real48 nearest = Real48::from_fields(false, e, static_cast<std::uint64_t>(m));
    EXPECT_EQ(hex(real48::detail::POW10_TABLE[j]), hex(nearest)) << "10^" << 4 * j;
  }
}

TEST(RealScalePow10, BuildsThePowerFromTheTableAndTens) {
  struct Row {
    const char* fault;
    const char* value;
    int k;
    const char* expected;
  };
  const Row rows[] = {
      {"scale 0 changed the value", "82 00 00 00 00 40", 0, "82 00 00 00 00 40"},
      {"exact power not exact", ONE, 5, "91 00 00 00 50 43"},
      {"10^38 not made from 10^36 and two tens", ONE, 38, "ff b5 50 99 76 16"},
      {"scale beyond 38 accepted", ONE, 39, FAILS},
      {"scale below -38 accepted", ONE, -39, FAILS},
      {"range of k tested only for non-zero values", ZERO, 39, FAILS},
      {"zero not kept through the scaling", ZERO, 38, ZERO},
      {"product overflow accepted", "82 00 00 00 00 00", 38, FAILS},
      {"quotient below the smallest not zero", "01 00 00 00 00 00", -1, ZERO},
      {"division by 10^16 not using the table entry", ONE, -16, "4b c4 be 94 95 66"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    const real48::ScaledReal scaled = real48::real_scale_pow10(R(row.value), row.k);
    EXPECT_EQ(scaled.out_of_range ? FAILS : hex(scaled.value), row.expected)
        << row.value << " k=" << row.k;
  }
}

std::uint64_t test_seed() {
  return testing_support::test_seed(0x5eed4802);
}

// Arbitrary byte patterns, zeros with stray bytes and both ends of the exponent range among them,
// through every scale.
TEST(RealScalePow10, MatchesTheTableTensAndOneOperation) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 10; ++i) {
    std::array<std::uint8_t, 6> bytes{};
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    const Real48 value = Real48::from_bytes(bytes);
    for (int k = -39; k <= 39; ++k) {
      const real48::ScaledReal actual = real48::real_scale_pow10(value, k);
      const real48::ScaledReal expected = literal_scale_pow10(value, k);
      if (actual.out_of_range != expected.out_of_range ||
          (!actual.out_of_range && actual.value.bytes() != expected.value.bytes())) {
        ++failures;
        ADD_FAILURE() << hex(value) << " k=" << k << " gave "
                      << (actual.out_of_range ? FAILS : hex(actual.value)) << ", expected "
                      << (expected.out_of_range ? FAILS : hex(expected.value));
      }
    }
  }
}

// The divisions take their quotient bits from a reciprocal with a correction; where the correction
// is needed or the quotient's top bit changes, at the ends of the dividend's significand and next
// to the divisor's own, they must still be real_div's bits.
TEST(RealScalePow10, DivisionsAtTheEdgesOfTheSignificandMatchRealDiv) {
  constexpr std::uint64_t LEADING = Real48::LEADING_BIT;
  for (int k = 1; k <= 38; ++k) {
    const Real48 power = literal_scale_pow10(R(ONE), k).value;
    const std::uint64_t mb = power.significand();
    for (const std::uint64_t m : {LEADING, LEADING + 1, 2 * LEADING - 1, mb - 1, mb, mb + 1,
                                  (mb + LEADING) / 2, 2 * LEADING - 2}) {
      if (m < LEADING || m >= 2 * LEADING) continue;
      for (const int e : {1, 129, 255}) {
        const Real48 value = Real48::from_fields(false, e, m);
        const real48::ScaledReal actual = real48::real_scale_pow10(value, -k);
        const real48::ScaledReal expected = literal_scale_pow10(value, -k);
        ASSERT_TRUE(!actual.out_of_range && !expected.out_of_range);
        EXPECT_EQ(hex(actual.value), hex(expected.value)) << hex(value) << " / 10^" << k;
      }
    }
  }
}

// Dividends whose quotient by a power's significand has, times 2^41, a remainder of exactly t:
// with t 0 or just above, the product with the reciprocal falls one short of the quotient and
// must be corrected; with t just below the divisor it comes close to the next unit and must not
// be. Found as solutions of M(a) x 2^41 = t modulo M(b), a few at each end of the significands.
std::vector<std::uint64_t> dividends_with_remainder(std::uint64_t mb, std::uint64_t t) {
  constexpr std::uint64_t LEADING = Real48::LEADING_BIT;
  const int twos = std::countr_zero(mb);
  const std::uint64_t g = std::uint64_t{1} << twos;
  if (t % g != 0) return {};
  const std::uint64_t odd = mb >> twos;
  // 2^(41 - twos) x ma = t / g modulo the odd part: multiply by the inverse of 2 that many times.
  const Uint128 half = (Uint128{odd} + 1) / 2;
  Uint128 ma0 = (t / g) % odd;
  for (int i = 0; i < 41 - twos; ++i) ma0 = ma0 * half % odd;
  const std::uint64_t base = static_cast<std::uint64_t>(ma0);
  const std::uint64_t first = base >= LEADING ? 0 : (LEADING - base + odd - 1) / odd;
  const std::uint64_t last = (2 * LEADING - 1 - base) / odd;
  std::vector<std::uint64_t> dividends;
  for (const std::uint64_t j : {first, first + 1, last - 1, last}) {
    if (j < first || j > last) continue;
    const std::uint64_t ma = base + j * odd;
    if (std::find(dividends.begin(), dividends.end(), ma) == dividends.end()) {
      dividends.push_back(ma);
    }
  }
  return dividends;
}

TEST(RealScalePow10, DivisionsWhereTheReciprocalFallsShortMatchRealDiv) {
  for (int k = 1; k <= 38; ++k) {
    const Real48 power = literal_scale_pow10(R(ONE), k).value;
    const std::uint64_t mb = power.significand();
    const std::uint64_t g = std::uint64_t{1} << std::countr_zero(mb);
    int tested = 0;
    for (const std::uint64_t t : {std::uint64_t{0}, g, 2 * g, mb - g, mb - 2 * g}) {
      for (const std::uint64_t ma : dividends_with_remainder(mb, t)) {
        const Uint128 remainder = (Uint128{ma} << 41) % mb;
        ASSERT_EQ(static_cast<std::uint64_t>(remainder), t);
        const Real48 value = Real48::from_fields(false, 129, ma);
        const real48::ScaledReal actual = real48::real_scale_pow10(value, -k);
        const real48::ScaledReal expected = literal_scale_pow10(value, -k);
        ASSERT_TRUE(!actual.out_of_range && !expected.out_of_range);
        EXPECT_EQ(hex(actual.value), hex(expected.value))
            << hex(value) << " / 10^" << k << ", remainder " << t;
        ++tested;
      }
    }
    EXPECT_GT(tested, 0) << "10^" << k;
  }
  // Two numerals whose scaling meets such a quotient.
  for (const std::string_view token : {"549776811017e-11", "54.9759943432"}) {
    const ParsedReal expected = literal_parse_real(bytes_of(token));
    const ParsedReal actual = parse(token);
    ASSERT_TRUE(actual.ok() && expected.ok()) << token;
    EXPECT_EQ(hex(actual.value), hex(expected.value)) << token;
  }
}

// The reader's model, which to_chars asks directly: the value a key's digits accumulate into, and
// the scaling of an accumulated value, as the per-digit sequence reads the numeral they make.
TEST(ReaderModel, AccumulatedKeyIsWhatItsDigitsReadAs) {
  std::mt19937_64 rng(test_seed());
  std::vector<std::uint64_t> keys = {1,
                                     9,
                                     EXACT - 1,
                                     EXACT,
                                     EXACT + 1,
                                     10 * EXACT - 1,
                                     10 * EXACT,
                                     999'999'999'999'999'999u,
                                     ~std::uint64_t{0}};
  // Next to 2^40 times powers of ten, where one more digit goes to the rounding steps.
  for (std::uint64_t scale = 1; scale <= 1'000'000; scale *= 10) {
    for (int i = 0; i < 200; ++i) keys.push_back(EXACT * scale - 100 + rng() % 200);
  }
  // Where the two-step keys end, and next to the powers of two that the steps' values cross.
  for (int i = 0; i < 200; ++i) keys.push_back(real48::detail::TWO_STEP_KEYS - 100 + rng() % 200);
  for (int bits = 41; bits <= 47; ++bits) {
    for (int i = 0; i < 200; ++i) keys.push_back((std::uint64_t{1} << bits) - 100 + rng() % 200);
  }
  for (int i = 0; i < 20000; ++i) keys.push_back(rng() >> (rng() % 40));
  for (const std::uint64_t key : keys) {
    const std::string digits = decimal(key);
    const ParsedReal expected = literal_parse_real(bytes_of(digits));
    ASSERT_TRUE(expected.ok()) << digits;
    ASSERT_EQ(hex(real48::detail::accumulated_key_value(key)), hex(expected.value)) << digits;
  }
}

TEST(ReaderModel, ScaledAsReadDividesBy10To36FirstBelowAScaleOfMinus36) {
  std::mt19937_64 rng(test_seed());
  for (int i = 0; i < 2000; ++i) {
    // Accumulated values are at least 1; zero and a sign must pass through too.
    const Real48 value = i == 0   ? Real48{}
                         : i == 1 ? R("81 00 00 00 00 80")
                                  : Real48::from_fields(false, 129 + static_cast<int>(rng() % 127),
                                                        Real48::LEADING_BIT | rng() >> 25);
    for (int scale = real48::detail::MIN_SCALE - 1; scale <= real48::detail::MAX_POW10 + 1;
         ++scale) {
      real48::ScaledReal expected{Real48{}, true};
      if (scale >= real48::detail::MIN_SCALE && scale <= real48::detail::MAX_POW10) {
        const bool deep = scale < real48::detail::DEEP_SCALE;
        const Real48 first = deep ? literal_scale_pow10(value, -36).value : value;
        expected = literal_scale_pow10(first, deep ? scale + 36 : scale);
      }
      const real48::ScaledReal actual = real48::detail::scaled_as_read(value, scale);
      ASSERT_EQ(actual.out_of_range, expected.out_of_range) << hex(value) << " scale " << scale;
      if (!actual.out_of_range) {
        ASSERT_EQ(hex(actual.value), hex(expected.value)) << hex(value) << " scale " << scale;
      }
    }
  }
}

// A token's outcome: the bytes when the numeral fills it, or the cause of its failure, and the
// count of bytes left after the numeral; "" for a value not checked. Text that is no numeral
// leaves all of itself.
struct TokenRow {
  std::string token;
  const char* expected;
  std::size_t left = 0;
};

void expect_tokens(std::initializer_list<TokenRow> rows) {
  for (const TokenRow& row : rows) {
    SCOPED_TRACE('"' + row.token + '"');
    const ParsedReal parsed = parse(row.token);
    if (*row.expected != '\0') {
      EXPECT_EQ(outcome(parsed), row.expected);
    }
    EXPECT_EQ(parsed.left,
              parsed.error == real48::ParseError::no_numeral ? row.token.size() : row.left);
  }
}

std::string zeros(std::size_t count) {
  return std::string(count, '0');
}

TEST(ParseReal, DigitsPointAndSign) {
  expect_tokens({
      {"2", "82 00 00 00 00 00"},
      {"2.5", "82 00 00 00 00 20"},
      {"-2.5", "82 00 00 00 00 a0"},
      {"+2.5", "82 00 00 00 00 20"},
      {" 2.5", "82 00 00 00 00 20"},
      {"0.1", "7d cd cc cc cc 4c"},
      {"3.0000000000001", "82 00 00 00 00 40"},
      {"1.", ONE},
      {".5", "80 00 00 00 00 00"},
      {".", ZERO},
      {"-.", ZERO},
      {"-0", ZERO},
      {"-0.000", ZERO},
      {zeros(45) + "1", ONE},
  });
}

TEST(ParseReal, EveryDigitIsRoundedOnTheWay) {
  expect_tokens({
      {"123456789012345678", "b9 1a d3 a5 4d 5b"},  // the nearest would be b9 18 d3 a5 4d 5b
      {"1" + zeros(38), "ff b6 50 99 76 16"},       // one unit above "1e38"
      {"1." + zeros(19), ONE},
      {"1." + zeros(20), "81 01 00 00 00 00"},
      {"1." + zeros(38), "81 01 00 00 00 00"},
      {"1." + zeros(39), TOO_LARGE},  // the accumulated value would be 10^39
      {"1" + zeros(39), TOO_LARGE},
      // The rest of the numeral is still scanned, to say where it ends, and its syntax and its
      // exponent come first.
      {"1" + zeros(39) + ".25e5x", TOO_LARGE, 1},
      {"1" + zeros(39) + "e99", EXPONENT_RANGE},
      {"1" + zeros(39) + "e", NO_NUMERAL},
  });
}

TEST(ParseReal, ExponentAndScaling) {
  expect_tokens({
      {"1e38", "ff b5 50 99 76 16"},
      {"10e37", "ff b5 50 99 76 16"},
      {"1.7e38", "ff 67 3c 9e c9 7f"},
      {"2e38", TOO_LARGE},
      {"3e-39", "01 ff 27 1e ab 02"},  // the extra division by 10^36 first
      {"1e-39", ZERO},                 // too small: zero, no failure
      {"1E+5", "91 00 00 00 50 43"},
      {"1e0005", "91 00 00 00 50 43"},
      {"1e$10", "b6 04 bf c9 1b 0e"},
      {"1e$A", "a2 00 00 f9 02 15"},
      {"1e-$10", "4b c4 be 94 95 66"},
      {".e5", ZERO},
      {"0e38", ZERO},
      {"0e-63", ZERO},
      {"0e39", SCALE_RANGE},  // S = 39, whatever the digits
      {"1e63", SCALE_RANGE},
      {"1e64", EXPONENT_RANGE},
      {"1e-64", EXPONENT_RANGE},
      {"1e64x", EXPONENT_RANGE, 1},
      {"0.00000000001e-63", ZERO},          // S = -74
      {"0.000000000001e-63", SCALE_RANGE},  // S = -75
      {"0e39 ", SCALE_RANGE, 1},
      {"1E", NO_NUMERAL},
      {"1e+", NO_NUMERAL},
      {"1e$", NO_NUMERAL},
      // Beyond the 32-bit range of the exponent's reader, and still a range failure.
      {"1e99999999999", EXPONENT_RANGE},
      {"1e-99999999999.5", EXPONENT_RANGE, 2},
      {"1e$123456789x", EXPONENT_RANGE, 1},
  });
}

TEST(ParseReal, WhatIsNoNumeralOrLeavesBytes) {
  expect_tokens({
      {"", NO_NUMERAL},
      {"e5", NO_NUMERAL},
      {"-", NO_NUMERAL},
      {"+", NO_NUMERAL},
      {"--5", NO_NUMERAL},
      {"$10", NO_NUMERAL},
      {"x", NO_NUMERAL},
      {"12x", "", 1},
      {"1.5.3", "", 2},
      {"1e5x", "", 1},
      {"1e--5", "", 2},
      {"5-", "", 1},
  });
}

// Tokens of the shapes that matter to the integer shortcut: short ones, digit strings that cross
// 2^40 in the integer part or in the fraction, long ones near the largest value, leading zeros,
// exponents in both notations, and the occasional stray byte.
class TokenSource {
 public:
  explicit TokenSource(std::uint64_t seed) : rng_(seed) {}

  std::string next() {
    std::string token;
    switch (below(8)) {
      case 0:
        token = " ";
        break;
      case 1:
        token = "-";
        break;
      case 2:
        token = "+";
        break;
      default:
        break;
    }
    std::string digits;
    switch (below(5)) {
      case 0:
        digits = random_digits(1 + below(6));
        break;
      case 1: {  // within a few thousand of 2^40, or of 2^40 / 10
        const std::uint64_t base = below(2) == 0 ? 1099511627776u : 109951162777u;
        digits = std::to_string(base - 3000 + static_cast<std::uint64_t>(below(6000)));
        break;
      }
      case 2:  // around the largest value, 1.7014118346e38
        digits = "17014118346" + random_digits(below(2) == 0 ? 28 : 27 + below(3));
        break;
      case 3:
        digits = std::string(static_cast<std::size_t>(below(20)), '0') + random_digits(below(25));
        break;
      default:
        digits = random_digits(below(45));
        break;
    }
    // The point anywhere in the digits, or nowhere.
    if (below(3) != 0) {
      digits.insert(static_cast<std::size_t>(below(static_cast<int>(digits.size()) + 1)), ".");
    }
    token += digits;
    if (below(2) == 0) token += exponent();
    if (below(16) == 0) token += "x";
    if (token.size() > 64) token.resize(64);
    return token;
  }

 private:
  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

  std::string random_digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + below(10));
    return digits;
  }

  std::string exponent() {
    std::string text = below(2) == 0 ? "e" : "E";
    if (below(3) == 0) text += below(2) == 0 ? "-" : "+";
    if (below(6) == 0) {
      static constexpr char HEX[] = "0123456789ABCDEF";
      text += '$';
      text += HEX[below(4)];
      text += HEX[below(16)];
    } else {
      text += std::to_string(below(75));
    }
    return text;
  }

  std::mt19937_64 rng_;
};

TEST(ParseReal, MatchesThePlainPerDigitSequence) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  TokenSource tokens(seed);
  int failures = 0;
  int accepted = 0;
  constexpr int CASES = 200000;
  for (int i = 0; i < CASES && failures < 10; ++i) {
    const std::string token = tokens.next();
    const ParsedReal actual = parse(token);
    const ParsedReal expected = literal_parse_real(bytes_of(token));
    if (!same_outcome(actual, expected)) {
      ++failures;
      ADD_FAILURE() << '"' << token << "\" gave " << outcome(actual) << " left " << actual.left
                    << ", the per-digit sequence " << outcome(expected) << " left "
                    << expected.left;
    }
    accepted += expected.ok() && expected.left == 0 ? 1 : 0;
  }
  // The shapes must actually reach the conversions, not just fail.
  EXPECT_GT(accepted, CASES / 4);
}

// Digits are taken eight at a time where eight bytes remain: any other byte anywhere among them,
// those next to the digits included, must stop the run exactly where one digit at a time stops.
TEST(ParseReal, EightDigitsAtOnceStopAtTheFirstOtherByte) {
  for (const std::string digits : {"12345678", "1234567890123456", "99999999999999999999999",
                                   "1099511627775", "109951162777", "10995116277760000"}) {
    for (std::size_t at = 0; at < digits.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string token = digits;
        token[at] = static_cast<char>(byte);
        for (const std::string& text : {token, "0." + token, "1" + token + "e-5"}) {
          const ParsedReal actual = parse(text);
          const ParsedReal expected = literal_parse_real(bytes_of(text));
          ASSERT_EQ(outcome(actual), outcome(expected)) << '"' << text << '"';
          ASSERT_EQ(actual.left, expected.left) << '"' << text << '"';
        }
      }
    }
  }
}

// Every prefix of long digit strings, so that each rounded step past 2^40 is compared on its own
// and not only through the steps after it. Runs of nines and zeros and a five after them reach the
// halfway guard bytes; the digits of numbers next to a power of two give significands of all
// ones, where a rounding or a sum carries into the exponent.
TEST(ParseReal, EachRoundedDigitMatchesThePlainSequence) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  int failures = 0;
  for (int i = 0; i < 40000 && failures < 10; ++i) {
    const int mode = static_cast<int>(rng() % 5);
    std::string digits(1, static_cast<char>('1' + rng() % 9));
    if (mode == 4) {
      // Up to 2^44 the digit itself carries a sum of ten times the value past a power of two.
      const int bits = 40 + static_cast<int>(rng() % 2 == 0 ? rng() % 5 : rng() % 87);
      digits = decimal((Uint128{1} << bits) - 10 + rng() % 20);
    }
    while (digits.size() < 38) {
      const std::uint64_t r = rng() % 10;
      if (mode == 0 || r < 5) {
        digits += static_cast<char>('0' + rng() % 10);
      } else {
        digits += r < 7 ? '9' : r < 9 ? '0' : '5';
      }
    }
    for (std::size_t n = 12; n <= digits.size(); ++n) {
      const std::string token = digits.substr(0, n);
      const ParsedReal actual = parse(token);
      const ParsedReal expected = literal_parse_real(bytes_of(token));
      if (!same_outcome(actual, expected)) {
        ++failures;
        ADD_FAILURE() << '"' << token << "\" gave " << outcome(actual)
                      << ", the per-digit sequence " << outcome(expected);
      }
    }
  }
}

// The conversion sees its span and nothing after it: a span cut out of a longer numeral, ending
// anywhere in the integer digits, the fraction or the exponent, and so also where fewer than eight
// digits remain for the step that takes eight at once, must convert exactly as the same bytes
// followed by a byte that no numeral takes.
TEST(ParseReal, NeverLooksPastTheEndOfItsSpan) {
  for (const std::string_view text :
       {"12345678", "1234567812345678123456789", "-1234567.123456781234e+12",
        "0000000010995116277760", ".123456789e$1A", "+99999999.99999999E-38"}) {
    for (std::size_t length = 0; length <= text.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "first " << length << " bytes of " << text);
      const std::string stopped = std::string(text.substr(0, length)) + "x";
      const ParsedReal cut = parse(text.substr(0, length));
      const ParsedReal alone = real48::parse_real(bytes_of(stopped).first(length));
      ASSERT_EQ(outcome(cut), outcome(alone));
      EXPECT_LE(cut.left, length);
      EXPECT_EQ(cut.left, alone.left);
    }
  }
  const ParsedReal seven = parse(std::string_view("12345678").substr(0, 7));
  ASSERT_TRUE(seven.ok());
  EXPECT_EQ(seven.left, 0u);
  EXPECT_EQ(hex(seven.value), "95 00 00 38 b4 16");
}

// Text of at most 15 bytes is read inline, which hands an exponent or a sum of 2^40 on over to the
// library. There, numerals whose digits and point take at most 19 bytes after the sign, or whose
// exponent letter stands within the 20 bytes after it, sum their digits with no test, and from a
// sum of 2^40 on (13 digits or more) round from the sum; others take the way that tests each digit
// from the twelfth on against 2^40 and rounds. Around these lengths, and from a single digit on
// through the lengths where eight digits are taken at once: every sign, the largest and the
// smallest digits, the point at every place, exponents of several lengths and a stray byte after
// the numeral, all as the plain sequence reads them, each numeral ending where its page does.
TEST(ParseReal, NumeralsWhereOneWayHandsOverToAnotherMatchThePlainSequence) {
  std::mt19937_64 rng(test_seed());
  const auto random_digits = [&rng](std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + rng() % 10);
    return digits;
  };
  for (const std::string sign : {"", "-", "+", " "}) {
    for (std::size_t count = 1; count <= 22; ++count) {
      for (const std::string& digits :
           {std::string(count, '9'), std::string(count - 1, '0') + "1", random_digits(count)}) {
        for (std::size_t point = 0; point <= count + 1; ++point) {
          std::string body = digits;
          if (point <= count) body.insert(point, ".");
          for (const char* tail : {"", "e-9", "E1", "x", "e", "e+00012", "E$1F"}) {
            const std::string text = sign + body + std::string(tail);
            SCOPED_TRACE('"' + text + '"');
            const ParsedReal actual = parse(text);
            const ParsedReal expected = literal_parse_real(bytes_of(text));
            ASSERT_EQ(outcome(actual), outcome(expected));
            ASSERT_EQ(actual.left, expected.left);
          }
        }
      }
    }
  }
}

// 2^40 is the first value that the integer of the digits read so far may not hold: the digit that
// reaches it must go to the rounding steps, whether it comes alone, among eight digits at once, in
// the fraction or after leading zeros. Holding it one step longer packs 2^40 as a 40-bit integer,
// a shift by -1 whose bytes may still look right: only the sanitized build sees it.
TEST(ParseReal, DigitsReaching2To40LeaveTheExactInteger) {
  for (const std::string_view token :
       {"1099511627776", "10995.11627776", "0001099511627776", "-109951162777.6",
        "1099511627776e-3", "1099511627775", "1099511627777", "00000001099511627776.5",
        "109951162777.60000000001"}) {
    SCOPED_TRACE(token);
    const ParsedReal actual = parse(token);
    const ParsedReal expected = literal_parse_real(bytes_of(token));
    ASSERT_TRUE(actual.ok());
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(actual.left, 0u);
    EXPECT_EQ(hex(actual.value), hex(expected.value));
  }
  EXPECT_EQ(hex(parse("1099511627776").value), "a9 00 00 00 00 00");
}

}  // namespace
