#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "exact_copy.h"
#include "numerals/numerals.h"

namespace {

using numerals::parse_integer;

// Each text ends where an unreadable page begins: a read past its end faults.
numerals::ParsedInteger parse(const std::string& text) {
  return parse_integer(testing_support::at_page_end(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

struct Accepted {
  std::vector<std::string> texts;
  std::int32_t value;
};

TEST(ParseInteger, WholeNumeralsGiveTheirValue) {
  const std::vector<Accepted> cases = {
      {{"0", "+0", "-0", "-$0", "$0"}, 0},
      {{"+5", "5", "0005"}, 5},
      {{"2147483647", "$7FFFFFFF", "$7fffffff"}, 2147483647},
      {{"-2147483648", "$80000000", "-$80000000"}, -2147483647 - 1},
      {{"$ff", "$FF", "$Ff"}, 255},
      // The ends of each range of digits.
      {{"$a", "$A", "$0a"}, 10},
      {{"$f", "$F"}, 15},
      {{"$9", "9"}, 9},
      {{"+$10"}, 16},
      // Hexadecimal is a bit pattern: no range test, and "-" negates modulo 2^32.
      {{"$FFFFFFFF", "-$1"}, -1},
      {{"-$FFFFFFFF"}, 1},
      // Leading zeros do not count against the eight significant hexadecimal digits.
      {{"$000000001"}, 1},
      {{"000000000000000000000000000012"}, 12},
  };
  for (const auto& [texts, value] : cases) {
    for (const auto& text : texts) {
      SCOPED_TRACE(text);
      const auto parsed = parse(text);
      ASSERT_TRUE(parsed.ok);
      EXPECT_EQ(parsed.value, value);
      EXPECT_EQ(parsed.left, 0u);
    }
  }
}

TEST(ParseInteger, OutOfRangeOrIncompleteFails) {
  for (const std::string text :
       {"", "2147483648", "-2147483649", "4294967296", "99999999999", "$123456789", "$100000000",
        "$", "+", "-", "+$", "-$", "$FFFFFFFFx", "-2147483649x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text).ok);
  }
}

struct Stopped {
  std::string text;
  std::int32_t value;
  std::size_t left;
};

// The conversion stops at the first byte that is no digit of the notation; its caller decides
// what the rest means.
TEST(ParseInteger, StopsAtTheFirstForeignByte) {
  const std::vector<Stopped> cases = {
      {"12abc", 12, 3},
      {"1.5", 1, 2},
      {"1e5", 1, 2},
      {"0x10", 0, 3},
      {"1$", 1, 1},
      {"$7FFFFFFFx", 2147483647, 1},
      {"-x", 0, 1},
      {"--1", 0, 2},
      {"+-1", 0, 2},
      {"-+1", 0, 2},
      {"5\xff", 5, 1},
      {"-2147483648-", -2147483647 - 1, 1},
      {"$g", 0, 1},
      {"$-1", 0, 2},
      {"$$1", 0, 2},
      // The bytes on each side of the digits' ranges.
      {"1:", 1, 1},
      {"1/", 1, 1},
      {"$a@", 10, 1},
      {"$F`", 15, 1},
      {"$fG", 15, 1},
      {"$9:", 9, 1},
  };
  for (const auto& [text, value, left] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = parse(text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.value, value);
    EXPECT_EQ(parsed.left, left);
  }
}

// Just below the 2^28 test every further digit still fits, so the working value never wraps
// before the range test sees it.
TEST(ParseInteger, DigitLimitNeverWrapsTheWorkingValue) {
  EXPECT_FALSE(parse("4294967295").ok);
  EXPECT_FALSE(parse("42949672950").ok);
  EXPECT_FALSE(parse("$FFFFFFFF0").ok);
  const auto parsed = parse("268435455");
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.value, 268435455);
}

// The conversion sees its span and nothing after it: a span cut out of a longer numeral, ending
// after a sign, inside the digits or right after the first eight of them, must convert exactly as
// the same bytes alone.
TEST(ParseInteger, NeverLooksPastTheEndOfItsSpan) {
  const auto span_of = [](const std::string& text, std::size_t length) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), length);
  };
  for (const std::string text : {"-123456789012", "+2147483647", "1234567890123", "$FFFFFFFF0",
                                 "-$80000000", "+$7fffffff1", "00000000000000000000000000007"}) {
    for (std::size_t length = 0; length <= text.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "first " << length << " bytes of " << text);
      const auto cut = parse_integer(span_of(text, length));
      const auto alone = parse(text.substr(0, length));
      ASSERT_EQ(cut.ok, alone.ok);
      if (!cut.ok) continue;
      EXPECT_LE(cut.left, length);
      EXPECT_EQ(cut.value, alone.value);
      EXPECT_EQ(cut.left, alone.left);
    }
  }
  const std::string sign_and_nine_digits = "-123456789";
  const auto eight = parse_integer(span_of(sign_and_nine_digits, 9));
  ASSERT_TRUE(eight.ok);
  EXPECT_EQ(eight.value, -12345678);
  EXPECT_EQ(eight.left, 0u);
}

}  // namespace
