// The parts of a real numeral, on text alone: where the digits stand, the exponent and what is
// left, and what is no numeral at all.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "numerals/numerals.h"

namespace {

numerals::RealNumeral scan(const std::string& text) {
  return numerals::scan_real_numeral(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

struct Parts {
  std::string text;
  bool negative;
  std::size_t integer_digits;
  std::size_t fraction_digits;
  std::int32_t exponent;
  std::size_t left;
};

TEST(RealNumeral, SplitsIntoSignDigitsPointFractionAndExponent) {
  const std::string twenty_digits = "12345678901234567890";
  const std::vector<Parts> cases = {
      {"2", false, 1, 0, 0, 0},
      {"-2.5", true, 1, 1, 0, 0},
      {"+2.5", false, 1, 1, 0, 0},
      {" 2.5", false, 1, 1, 0, 0},
      {"1.", false, 1, 0, 0, 0},
      {".5", false, 0, 1, 0, 0},
      {".", false, 0, 0, 0, 0},
      {"-.", true, 0, 0, 0, 0},
      {".e5", false, 0, 0, 5, 0},
      {"1E+5", false, 1, 0, 5, 0},
      {"1e-$10", false, 1, 0, -16, 0},
      {"12.25e-63", false, 2, 2, -63, 0},
      {"1e63", false, 1, 0, 63, 0},
      // A hexadecimal exponent is a 32-bit pattern: all ones is -1.
      {"1e$FFFFFFFF", false, 1, 0, -1, 0},
      // Whatever follows the numeral is left for the caller.
      {"12x", false, 2, 0, 0, 1},
      {"1.5.3", false, 1, 1, 0, 2},
      {"1e5x", false, 1, 0, 5, 1},
      {"1e--5", false, 1, 0, 0, 2},
      {"5-", false, 1, 0, 0, 1},
      // Runs long enough to be taken eight bytes at a time, and the bytes that stop them there.
      {twenty_digits + "." + twenty_digits, false, 20, 20, 0, 0},
      {"1234567/9", false, 7, 0, 0, 2},
      {"12345678:", false, 8, 0, 0, 1},
      {"0.0000000\xff", false, 1, 7, 0, 1},
  };
  for (const Parts& expected : cases) {
    SCOPED_TRACE(testing::PrintToString(expected.text));
    const numerals::RealNumeral parts = scan(expected.text);
    ASSERT_TRUE(parts.ok());
    EXPECT_EQ(parts.negative, expected.negative);
    EXPECT_EQ(parts.integer_digits, expected.integer_digits);
    EXPECT_EQ(parts.fraction_digits, expected.fraction_digits);
    EXPECT_EQ(parts.exponent, expected.exponent);
    EXPECT_EQ(parts.left, expected.left);
  }
}

TEST(RealNumeral, WhatIsNoNumeral) {
  for (const std::string text :
       {"", "e5", "-", "+", " ", "--5", "+-5", "$10", "x", "1E", "1e+", "1e$", "1e-$"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(scan(text).error, numerals::NumeralError::no_numeral);
  }
}

// An exponent outside -63..63 is a numeral all the same, and says where it ends, also when its
// integer is beyond 32 bits.
TEST(RealNumeral, AnExponentOutOfRangeEndsTheNumeral) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"1e64", 0},   {"1e-64", 0},         {"1e99999999999x", 1},
      {"1e$100", 0}, {"1e$123456789 ", 1}, {"1e-$FFFFFFFFF..", 2},
  };
  for (const auto& [text, left] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    const numerals::RealNumeral parts = scan(text);
    EXPECT_EQ(parts.error, numerals::NumeralError::exponent_out_of_range);
    EXPECT_EQ(parts.left, left);
  }
}

// A reader that gives up fails the scan, in either run of digits, and the scan still finds the
// numeral's end.
TEST(RealNumeral, AReaderThatGivesUpFailsTheScan) {
  for (const std::string text : {"12", "12.5", ".5", "123.45e7x"}) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    int runs = 0;
    const numerals::RealNumeral parts = numerals::scan_real_numeral(
        bytes, [&runs](std::span<const std::uint8_t> t, std::size_t& pos) {
          // The second run is refused after its first digit.
          if (++runs == 2) {
            if (pos < t.size() && numerals::is_digit(t[pos])) ++pos;
            return false;
          }
          while (pos < t.size() && numerals::is_digit(t[pos])) ++pos;
          return true;
        });
    EXPECT_EQ(parts.error,
              text == "12" ? numerals::NumeralError::none : numerals::NumeralError::digits_refused)
        << text;
    EXPECT_EQ(parts.left, text == "123.45e7x" ? 1u : 0u) << text;
  }
}

// Every byte value at every place of eight: only "E" and "e" count, whatever stands below or above
// them, the bytes that differ from them in one bit among them.
TEST(RealNumeral, FindsAnExponentLetterAmongEightBytes) {
  for (int place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      for (const std::uint8_t fill : {std::uint8_t{'0'}, std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
        std::uint8_t bytes[8];
        for (std::uint8_t& b : bytes) b = fill;
        bytes[place] = static_cast<std::uint8_t>(byte);
        const bool expected = numerals::is_exponent_letter(static_cast<std::uint8_t>(byte));
        ASSERT_EQ(numerals::has_exponent_letter(numerals::eight_bytes(bytes)), expected)
            << "byte " << byte << " at " << place << " among " << int{fill};
      }
    }
  }
}

}  // namespace
