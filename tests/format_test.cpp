// Printing: operator<< and the formatters of fmt and, where the standard library has it,
// std::format, against to_chars and the double they stand for.

#include "real48/format.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <iomanip>
#include <sstream>
#include <string>
#include <version>

#include "real48/charconv.h"
#include "real48/fmt.h"
#include "real48/ostream.h"
#include "real48/real48.h"
#include "support/real48_patterns.h"

namespace {

using real48::Real48;

// 0.1 as the reader reads it, -0.5, 2.5, a value with no numeral among the shortest 12 digits,
// the largest value, zero with stray bytes.
const std::array<Real48, 6> VALUES = {
    testing_support::pattern("7d cd cc cc cc 4c"), testing_support::pattern("80 00 00 00 00 80"),
    testing_support::pattern("82 00 00 00 00 20"), testing_support::pattern("b9 1a d3 a5 4d 5b"),
    testing_support::pattern("ff ff ff ff ff 7f"), testing_support::pattern("00 12 34 56 78 9a"),
};

// The string is built from the range between the buffer's start and the returned end pointer, so
// no terminating NUL is needed.
std::string shortest(Real48 value) {
  std::array<char, 80> text{};
  return {text.data(), real48::to_chars(text.data(), text.data() + text.size(), value).ptr};
}

// Same range construction as above, with a larger buffer because fixed notation spells out each
// digit before the point, however large the value, and the precision adds more behind it.
std::string formatted(Real48 value, std::chars_format format, int precision) {
  std::array<char, 512> text{};
  return {text.data(),
          real48::to_chars(text.data(), text.data() + text.size(), value, format, precision).ptr};
}

// With no float flags set the stream gives the shortest numeral; std::fixed or std::scientific
// selects that notation, with the stream's precision as the number of digits after the point.
TEST(Ostream, WritesTheShortestNumeralOrTheStreamsNotation) {
  for (const Real48 value : VALUES) {
    SCOPED_TRACE(shortest(value));
    std::ostringstream plain;
    plain << value;
    EXPECT_EQ(plain.str(), shortest(value));
    std::ostringstream fixed;
    fixed << std::fixed << std::setprecision(3) << value;
    EXPECT_EQ(fixed.str(), formatted(value, std::chars_format::fixed, 3));
    std::ostringstream scientific;
    scientific << std::scientific << std::setprecision(12) << value;
    EXPECT_EQ(scientific.str(), formatted(value, std::chars_format::scientific, 12));
  }
  // A width lasts for one insertion, while the fill and std::left stay set. "0.1" is padded to six
  // as "***0.1" and "-0.5" to five as "-0.5*"; each bare '|' shows that the width was reset, or it
  // would be padded too.
  std::ostringstream padded;
  padded << std::setw(6) << std::setfill('*') << VALUES[0] << '|' << std::left << std::setw(5)
         << VALUES[1] << '|';
  EXPECT_EQ(padded.str(), "***0.1|-0.5*|");
  std::ostringstream fixed;
  fixed << std::fixed << std::setprecision(0) << VALUES[2];
  EXPECT_EQ(fixed.str(), "2");  // the exact 2.5, whose tie std::to_chars rounds to even
}

// An empty type must give the shortest numeral, and a type letter must give what the same
// specification gives for the converted double, including the default precision of six for e and
// g.
TEST(FmtFormatter, IsTheShortestNumeralOrTheDouble) {
  for (const Real48 value : VALUES) {
    const double x = real48::to_double(value);
    SCOPED_TRACE(shortest(value));
    EXPECT_EQ(fmt::format("{}", value), shortest(value));
    // The alignment is explicit because strings default to the left and numbers to the right;
    // without it the two sides could differ in padding alone.
    EXPECT_EQ(fmt::format("{:>24}", value), fmt::format("{:>24}", shortest(value)));
    EXPECT_EQ(fmt::format("{:.3f}", value), formatted(value, std::chars_format::fixed, 3));
    EXPECT_EQ(fmt::format("{:.3f}", value), fmt::format("{:.3f}", x));
    EXPECT_EQ(fmt::format("{:e}", value), fmt::format("{:e}", x));
    EXPECT_EQ(fmt::format("{:g}", value), fmt::format("{:g}", x));
    // The inner braces take the next argument, so a precision of 5 passed at run time must act
    // like a literal .5, here and for the width of 30 below.
    EXPECT_EQ(fmt::format("{:+.{}e}", value, 5), fmt::format("{:+.5e}", x));
    EXPECT_EQ(fmt::format("{:*^{}}", value, 30), fmt::format("{:*^30}", shortest(value)));
  }
}

#if defined(__cpp_lib_format)
// Compiled only where the library announces std::format; it checks the same rule as the fmt test,
// with literal widths and precisions only.
TEST(StdFormatter, IsTheShortestNumeralOrTheDouble) {
  for (const Real48 value : VALUES) {
    const double x = real48::to_double(value);
    EXPECT_EQ(std::format("{}", value), shortest(value));
    EXPECT_EQ(std::format("{:>24}", value), std::format("{:>24}", shortest(value)));
    EXPECT_EQ(std::format("{:.3f}", value), std::format("{:.3f}", x));
    EXPECT_EQ(std::format("{:e}", value), std::format("{:e}", x));
    EXPECT_EQ(std::format("{:g}", value), std::format("{:g}", x));
  }
}
#endif

}  // namespace
