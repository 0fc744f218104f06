// The standard's text interface: from_chars's contract and its agreement with parse_real, the
// shortest to_chars into a buffer, and the formatted to_chars against std::to_chars of the value
// computed independently of to_double.

#include "real48/charconv.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "numerals/numerals.h"
#include "real48/limits.h"
#include "real48/to_chars.h"
#include "support/real48_patterns.h"
#include "support/real48_reference.h"
#include "support/test_seed.h"

namespace {

using real48::Real48;
using testing_support::hex;

std::uint64_t test_seed() {
  return testing_support::test_seed(0x5eed4803);
}

const Real48 UNTOUCHED = testing_support::pattern("aa 55 aa 55 aa 55");

TEST(FromChars, KeepsTheStandardsContract) {
  struct Row {
    std::string_view text;
    std::errc ec;
    std::size_t consumed;  // where ptr stands
    const char* bytes;     // the value on success
  };
  const Row rows[] = {
      {"2.5", std::errc{}, 3, "82 00 00 00 00 20"},
      {"-2.5 and more", std::errc{}, 4, "82 00 00 00 00 a0"},
      {"+.5x", std::errc{}, 3, "80 00 00 00 00 00"},
      {".", std::errc{}, 1, "00 00 00 00 00 00"},
      {"1e$A", std::errc{}, 4, "a2 00 00 f9 02 15"},
      {"1e-39", std::errc{}, 5, "00 00 00 00 00 00"},  // too small is zero, no failure
      {"1e--5", std::errc{}, 3, "81 00 00 00 00 00"},  // "-" alone is exponent 0
      {"", std::errc::invalid_argument, 0, nullptr},
      {"x1", std::errc::invalid_argument, 0, nullptr},
      {"-", std::errc::invalid_argument, 0, nullptr},
      {"e5", std::errc::invalid_argument, 0, nullptr},
      {"1e", std::errc::invalid_argument, 0, nullptr},  // refused whole, not "1" and "e" left
      {"1e+", std::errc::invalid_argument, 0, nullptr},
      {"1ex", std::errc{}, 2, "81 00 00 00 00 00"},  // anything else after the letter is 0
      {"2e38,", std::errc::result_out_of_range, 4, nullptr},
      {"1e64;", std::errc::result_out_of_range, 4, nullptr},
      {"1e99999999999 ", std::errc::result_out_of_range, 13, nullptr},
      {"0e39", std::errc::result_out_of_range, 4, nullptr},
      {"1000000000000000000000000000000000000000.5 ", std::errc::result_out_of_range, 42, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    Real48 value = UNTOUCHED;
    const char* const first = row.text.data();
    const std::from_chars_result result = real48::from_chars(first, first + row.text.size(), value);
    EXPECT_EQ(result.ec, row.ec);
    EXPECT_EQ(result.ptr, first + row.consumed);
    EXPECT_EQ(hex(value), row.bytes != nullptr ? row.bytes : hex(UNTOUCHED));
  }
}

// Seeded text from the characters that numerals are made of, so that every cause of failure and
// every place where a numeral can stop comes up.
TEST(FromChars, AgreesWithParseReal) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  constexpr std::string_view ALPHABET = "0123456789000999..eE+-$ xA";
  std::array<int, 5> causes{};
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const std::size_t length = rng() % 48;
    for (std::size_t j = 0; j < length; ++j) text += ALPHABET[rng() % ALPHABET.size()];
    const real48::ParsedReal parsed = real48::parse_real(text);
    ++causes[static_cast<std::size_t>(parsed.error)];
    Real48 value = UNTOUCHED;
    const std::from_chars_result result =
        real48::from_chars(text.data(), text.data() + text.size(), value);
    const char* const expected_ptr = parsed.error == real48::ParseError::no_numeral
                                         ? text.data()
                                         : text.data() + text.size() - parsed.left;
    ASSERT_EQ(result.ptr, expected_ptr) << '"' << text << '"';
    ASSERT_EQ(result.ec, parsed.ok() ? std::errc{}
                         : parsed.error == real48::ParseError::no_numeral
                             ? std::errc::invalid_argument
                             : std::errc::result_out_of_range)
        << '"' << text << '"';
    ASSERT_EQ(hex(value), hex(parsed.ok() ? parsed.value : UNTOUCHED)) << '"' << text << '"';
  }
  // The text must reach every outcome, not only the failures.
  for (const int count : causes) EXPECT_GT(count, 20);
}

// Reading is a constant expression too, through the per-digit sequence.
constexpr Real48 read_at_compile_time(std::string_view text) {
  Real48 value{};
  (void)real48::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}
static_assert(identical(read_at_compile_time("0.1"),
                        testing_support::pattern("7d cd cc cc cc 4c")));
static_assert(identical(read_at_compile_time("-2.5e$1"),
                        testing_support::pattern("85 00 00 00 00 c8")));
static_assert(real48::parse_real("1e64").error == real48::ParseError::exponent_out_of_range);
static_assert(real48::parse_real("123456789012345678").value.bits() ==
              testing_support::pattern("b9 1a d3 a5 4d 5b").bits());

// The definitional reader reads the exponent's integer itself: it must take every text as the
// programs' integer reader does, the quirks of hexadecimal numerals followed by more bytes
// among them.
TEST(PlainReader, ReadsIntegersAsTheIntegerReaderDoes) {
  std::mt19937_64 rng(test_seed());
  constexpr std::string_view ALPHABET = "+-$0123456789ABCDEFabcdef0000FFFF99x ";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    const std::size_t length = rng() % 14;
    for (std::size_t j = 0; j < length; ++j) text += ALPHABET[rng() % ALPHABET.size()];
    const numerals::ParsedInteger expected =
        numerals::parse_integer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const real48::detail::PlainInteger actual =
        real48::detail::plain_integer(text.data(), text.size());
    ASSERT_EQ(actual.failed, !expected.ok) << '"' << text << '"';
    if (!expected.ok) continue;
    ASSERT_EQ(actual.value, expected.value) << '"' << text << '"';
    ASSERT_EQ(actual.left, expected.left) << '"' << text << '"';
  }
}

TEST(ToCharsBuffer, WritesTheShortestNumeralWithALeadingZero) {
  struct Row {
    const char* bytes;
    std::string_view text;
  };
  const Row rows[] =
      {
          {"7d cd cc cc cc 4c", "0.1"},  {"80 00 00 00 00 80", "-0.5"},
          {"82 00 00 00 00 20", "2.5"},  {"00 00 00 00 00 00", "0"},
          {"00 12 34 56 78 9a", "0"},  // exponent byte 0 is zero whatever else the bytes hold
          {"ff b5 50 99 76 16", "1e38"}, {"01 ff 27 1e ab 02", "3e-39"},
      };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    std::array<char, 80> buffer{};
    const Real48 value = testing_support::pattern(row.bytes);
    const std::to_chars_result result =
        real48::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    ASSERT_EQ(result.ec, std::errc{});
    EXPECT_EQ(std::string_view(buffer.data(), result.ptr), row.text);
  }
}

// Every length of buffer around the numeral's, for values with and without a leading point, and
// the text read back by from_chars gives the bytes.
TEST(ToCharsBuffer, FailsOnlyWhenShortAndReadsBack) {
  std::mt19937_64 rng(test_seed());
  for (int i = 0; i < 2000; ++i) {
    const Real48 value = testing_support::make(rng() % 2 == 0, static_cast<int>(1 + rng() % 255),
                                               rng() | testing_support::TWO_POW_39);
    const real48::ShortestChars shortest = real48::to_chars(value);
    std::array<char, 80> buffer{};
    const std::to_chars_result whole =
        real48::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    ASSERT_EQ(whole.ec, std::errc{});
    const std::string text(buffer.data(), whole.ptr);
    const std::size_t sign = value.is_negative() ? 1 : 0;
    EXPECT_EQ(text.size(), shortest.length + (shortest.view()[sign] == '.' ? 1 : 0)) << text;
    EXPECT_NE(text[sign], '.') << text;
    Real48 back = UNTOUCHED;
    const std::from_chars_result read =
        real48::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(read.ptr, text.data() + text.size()) << text;
    if (shortest.round_trips) {
      EXPECT_EQ(hex(back), hex(value)) << text;
    }
    for (std::size_t size : {text.size() - 1, text.size() / 2, std::size_t{0}}) {
      const std::to_chars_result short_result =
          real48::to_chars(buffer.data(), buffer.data() + size, value);
      EXPECT_EQ(short_result.ec, std::errc::value_too_large) << text << " in " << size;
      EXPECT_EQ(short_result.ptr, buffer.data() + size);
    }
    const std::to_chars_result exact =
        real48::to_chars(buffer.data(), buffer.data() + text.size(), value);
    EXPECT_EQ(exact.ec, std::errc{}) << text;
  }
}

// Every exponent, sign and seeded significand, each with a seeded format and precision: a million
// values cover each combination of exponent, format and precision hundreds of times. The double
// is made from the fields by ldexp, not by the library's conversion.
TEST(ToCharsFormatted, IsStdToCharsOfTheExactDouble) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  constexpr std::array<std::chars_format, 3> FORMATS = {
      std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general};
  // Fixed notation of the largest value with 40 fraction digits is under 90 characters.
  std::array<char, 128> actual{};
  std::array<char, 128> expected{};
  int failures = 0;
  for (int i = 0; i < 1'000'000 && failures < 10; ++i) {
    const int exponent = i % 256;
    const Real48 value = testing_support::make((rng() & 1) != 0, exponent, rng());
    const std::chars_format format = FORMATS[rng() % FORMATS.size()];
    const int precision = static_cast<int>(rng() % 41);
    const std::to_chars_result a =
        real48::to_chars(actual.data(), actual.data() + actual.size(), value, format, precision);
    const std::to_chars_result e =
        std::to_chars(expected.data(), expected.data() + expected.size(),
                      testing_support::exact_double(value), format, precision);
    const std::string_view got(actual.data(), a.ptr);
    const std::string_view want(expected.data(), e.ptr);
    if (a.ec != std::errc{} || e.ec != std::errc{} || got != want) {
      ++failures;
      ADD_FAILURE() << hex(value) << " format " << static_cast<int>(format) << " precision "
                    << precision << " gave \"" << got << "\", expected \"" << want << '"';
    }
  }
}

TEST(ToCharsFormatted, ReportsAShortBuffer) {
  std::array<char, 8> buffer{};
  const Real48 value = testing_support::pattern("ff b5 50 99 76 16");
  const std::to_chars_result result = real48::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                       value, std::chars_format::fixed, 2);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  EXPECT_EQ(result.ptr, buffer.data() + buffer.size());
}

// digits10: every numeral of 11 significant digits within the range, wherever its point stands,
// reads as a value whose 11 digits are its own.
TEST(Real48Limits, Digits10SignificantDigitsSurviveTheReader) {
  static_assert(std::numeric_limits<Real48>::digits10 == 11);
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 10; ++i) {
    const std::string digits = std::to_string(10'000'000'000 + rng() % 90'000'000'000);
    // The value digits x 10^k lies within 1e-38 and 1e38.
    const int k = -48 + static_cast<int>(rng() % 76);
    const std::size_t point = rng() % (digits.size() + 1);
    const int exponent = k + static_cast<int>(digits.size() - point);
    const std::string text =
        digits.substr(0, point) + "." + digits.substr(point) + "e" + std::to_string(exponent);
    const real48::ParsedReal parsed = real48::parse_real(text);
    ASSERT_TRUE(parsed.ok()) << text;
    std::array<char, 32> buffer{};
    const std::to_chars_result written =
        real48::to_chars(buffer.data(), buffer.data() + buffer.size(), parsed.value,
                         std::chars_format::scientific, 10);
    const std::string expected = digits.substr(0, 1) + "." + digits.substr(1) + "e" +
                                 (k + 10 < 0 ? "-" : "+") + (std::abs(k + 10) < 10 ? "0" : "") +
                                 std::to_string(std::abs(k + 10));
    if (std::string_view(buffer.data(), written.ptr) != expected) {
      ++failures;
      ADD_FAILURE() << text << " reads as " << hex(parsed.value) << ", "
                    << std::string_view(buffer.data(), written.ptr);
    }
  }
}

// max_digits10: 14 significant digits of the exact value tell every two neighbours apart, and 13
// do not always.
TEST(Real48Limits, MaxDigits10SignificantDigitsTellNeighboursApart) {
  static_assert(std::numeric_limits<Real48>::max_digits10 == 14);
  std::mt19937_64 rng(test_seed());
  const auto digits = [](Real48 value, int precision) {
    std::array<char, 32> buffer{};
    const std::to_chars_result written =
        real48::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                         std::chars_format::scientific, precision);
    return std::string(buffer.data(), written.ptr);
  };
  int thirteen_alike = 0;
  for (int i = 0; i < 200000; ++i) {
    const int exponent = static_cast<int>(1 + rng() % 255);
    const std::uint64_t m =
        (rng() | testing_support::TWO_POW_39) & (testing_support::TWO_POW_40 - 2);
    const Real48 value = testing_support::make(false, exponent, m);
    const Real48 next = testing_support::make(false, exponent, m + 1);
    ASSERT_NE(digits(value, 13), digits(next, 13)) << hex(value);
    thirteen_alike += digits(value, 12) == digits(next, 12) ? 1 : 0;
  }
  EXPECT_GT(thirteen_alike, 0);
}

}  // namespace
