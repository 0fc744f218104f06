// Exact expectations for the six-byte real, as byte patterns (byte 0 first), one table per theme.
// Each row says which fault it would catch.

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "real48/real48.h"
#include "support/real48_patterns.h"

namespace {

using real48::Real48;

// Pins the six-byte real to hand-worked byte patterns. Rows hold operands and expected results as
// text, R turns the text into values, an operation runs, and the result is turned back into text
// and compared byte for byte, so a wrong sign bit or stray byte fails even where the values would
// compare equal. Overflow is folded into the same text comparison. The trace on a failing row
// names the fault it was chosen to expose. The tests share only constants and small helpers, so
// they can run in any order.
constexpr Real48 R(std::string_view text) {
  return testing_support::pattern(text);
}
using testing_support::hex;

// The zero the operations are expected to return, with every byte clear. Other patterns with
// exponent byte 0 are zero too, but would fail these text comparisons.
constexpr const char* ZERO = "00 00 00 00 00 00";
// Byte 0 is the exponent, with 129 (0x81) standing for 2^0. The leading 1 of the significand is
// not stored, and its place, the top bit of byte 5, holds the sign.
constexpr const char* ONE = "81 00 00 00 00 00";
// The nearest value to 0.1, slightly above it because the endless cc digits round up to cd in the
// last byte.
constexpr const char* TENTH = "7d cd cc cc cc 4c";
// (2 - 2^-39) x 2^126: exponent byte 255 with all 39 stored fraction bits set.
constexpr const char* LARGEST = "ff ff ff ff ff 7f";
// Not a byte pattern, so it cannot be mistaken for the hex of a result. It belongs in expected
// columns only, never in text passed to R.
constexpr const char* OVERFLOW = "overflow";

// The operations are constexpr; a few of the worked cases hold at compile time too.
static_assert(identical(real48::real_from_integer(1000), R("8a 00 00 00 00 7a")));
// 0x59 is 40 below 0x81, so the second operand is 2^-40, half of the last unit 2^-39 of 1. The tie
// goes away from zero, to 1 + 2^-39.
static_assert(identical(real48::real_add(R(ONE), R("59 00 00 00 00 00")).value,
                        R("81 01 00 00 00 00")));
static_assert(identical(real48::real_times_ten(R(TENTH)).value, R(ONE)));
static_assert(identical(real48::real_div(R(ONE), real48::real_from_integer(3)).value,
                        R("7f ab aa aa aa 2a")));
// With exponent 0xa0 the last unit is 2^-8, so 0x80 in byte 1 adds 128/256. The operand is -2^31 -
// 0.5, which still truncates into range.
static_assert(real48::real_trunc(R("a0 80 00 00 00 80")).value == INT32_MIN);
static_assert(real48::real_compare(R("81 00 00 00 00 80"), R(ZERO)) < 0);

// Lets one string comparison cover both the flag and the bytes. The value that accompanies an
// overflow is dropped, so no table here fixes what it is.
std::string outcome(real48::RealResult result) {
  return result.overflow ? OVERFLOW : hex(result.value);
}

// The exponent byte can be checked by hand: 12345 lies between 2^13 and 2^14, so it is 129 + 13 =
// 142, or 0x8e.
TEST(Real48Layout, SampleValues) {
  struct Row {
    double value;
    const char* bytes;
    bool exact;
  };
  const Row rows[] = {
      {0, ZERO, true},
      {1, ONE, true},
      {-1, "81 00 00 00 00 80", true},
      {0.5, "80 00 00 00 00 00", true},
      {1.5, "81 00 00 00 00 40", true},
      {2, "82 00 00 00 00 00", true},
      {3, "82 00 00 00 00 40", true},
      {-3.5, "82 00 00 00 00 e0", true},
      {5, "83 00 00 00 00 20", true},
      {10, "84 00 00 00 00 20", true},
      {-10, "84 00 00 00 00 a0", true},
      {100, "87 00 00 00 00 48", true},
      {1000, "8a 00 00 00 00 7a", true},
      {12345, "8e 00 00 00 e4 40", true},
      {-2147483648.0, "a0 00 00 00 00 80", true},
      {1e12, "a8 00 10 a5 d4 68", true},
      {0.1, TENTH, false},
      {1.0 / 3, "7f ab aa aa aa 2a", false},
      {std::ldexp(1, -40), "59 00 00 00 00 00", true},
      {std::ldexp(1, -128), "01 00 00 00 00 00", true},
      {std::ldexp(2 - std::ldexp(1, -39), 126), LARGEST, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(outcome(real48::real_from_double(row.value)), row.bytes);
    // 0.1 and 1/3 lose bits when rounded to 40, so converting back cannot give the same double.
    // They are checked in one direction only.
    if (row.exact) {
      EXPECT_EQ(real48::to_double(R(row.bytes)), row.value);
    }
    // Parsing and printing must be inverses, or the text comparisons in the other tests would
    // prove nothing.
    EXPECT_EQ(hex(R(row.bytes)), row.bytes);
  }
}

// The significand accessor includes the leading 1 that the bytes omit. 12345 has 14 bits, so a
// shift by 26 puts its top bit at bit 39. The top byte is then 0xc0, and its high bit gives way to
// the sign: 0x40 when positive, 0xc0 when negative.
TEST(Real48Layout, FieldsSitWhereTheBytesSay) {
  const Real48 value = R("8e 00 00 00 e4 c0");  // -12345
  EXPECT_EQ(value.exponent(), 0x8e);
  EXPECT_TRUE(value.is_negative());
  EXPECT_EQ(value.significand(), std::uint64_t{12345} << 26);
  EXPECT_EQ(hex(R("8e 00 00 00 e4 40").with_sign_bit()), "8e 00 00 00 e4 c0");
  EXPECT_EQ(hex(Real48::from_fields(true, 0x8e, std::uint64_t{12345} << 26)), "8e 00 00 00 e4 c0");
  EXPECT_TRUE(Real48{}.is_zero());
  EXPECT_EQ(hex(Real48{}), ZERO);
}

// A 32-bit magnitude always fits in the 40-bit significand, so no row may round. 2147483647 is 31
// ones followed by 9 zero bits, which is where the 00 fe in the low bytes comes from.
TEST(RealFromInteger, IsExactAtEveryWidth) {
  struct Row {
    std::int32_t n;
    const char* bytes;
  };
  const Row rows[] = {
      {0, ZERO},
      {1, ONE},
      {-1, "81 00 00 00 00 80"},
      {1000, "8a 00 00 00 00 7a"},
      {12345, "8e 00 00 00 e4 40"},
      {-2147483648, "a0 00 00 00 00 80"},  // magnitude 2^31 has no signed 32-bit form
      {2147483647, "9f 00 fe ff ff 7f"},   // 31 significant bits, nothing rounded
  };
  for (const Row& row : rows) {
    EXPECT_EQ(hex(real48::real_from_integer(row.n)), row.bytes) << row.n;
  }
}

// The fault text describes what went wrong if the row fails, not what the row expects.
struct BinaryRow {
  const char* fault;
  const char* a;
  const char* b;
  const char* expected;  // six bytes, or OVERFLOW
};

using BinaryOperation = real48::RealResult (*)(Real48, Real48);

void expect_rows(BinaryOperation operation, const std::vector<BinaryRow>& rows) {
  for (const BinaryRow& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(outcome(operation(R(row.a), R(row.b))), row.expected) << row.a << " , " << row.b;
  }
}

// Addition is deliberately not held to the nearest value when signs differ. Bits shifted below the
// guard byte are lost, and an operand 41 or more exponents lower is ignored. So 1 - 1.5 x 2^-41
// stays 1 although 1 - 2^-40 is closer. A change that makes the sum exact would break these rows.
TEST(RealAdd, RoundsOnlyByTheGuardByte) {
  expect_rows(
      real48::real_add,
      {
          {"halfway case rounded down or to even", ONE, "59 00 00 00 00 00", "81 01 00 00 00 00"},
          {"halfway case of negatives rounded toward zero", "81 00 00 00 00 80",
           "59 00 00 00 00 80", "81 01 00 00 00 80"},
          {"borrow at distance 40 lost", ONE, "59 00 00 00 00 80", "80 ff ff ff ff 7f"},
          {"operand at distance 41 still subtracted", ONE, "58 00 00 00 00 c0", ONE},
          {"sticky bit kept for the bits shifted out", ONE, "59 01 00 00 00 c0",
           "80 ff ff ff ff 7f"},
          {"distance 41 not dropped whole", ONE, "58 00 00 00 00 00", ONE},
          {"carry of the sum not folded into the exponent", "81 00 00 00 00 40",
           "81 00 00 00 00 40", "82 00 00 00 00 40"},
          {"rounding carry out of all ones not turned into a power of two", "a8 ff ff ff ff 7f",
           "80 00 00 00 00 00", "a9 00 00 00 00 00"},
      });
}

// Cancellation can shift the result far: (2^39 + 1) - 2^39 leaves 1, moving the exponent from 0xa8
// down 39 places to 0x81. At the bottom of the range, 2^-127 - 1.5 x 2^-128 leaves half the
// smallest value, which must become zero.
TEST(RealAdd, OppositeSigns) {
  expect_rows(
      real48::real_add,
      {
          {"cancellation not giving the one zero", ONE, "81 00 00 00 00 80", ZERO},
          {"cancellation of negatives first giving negative zero", "81 00 00 00 00 80", ONE, ZERO},
          {"larger magnitude at distance 0 given the wrong sign", "82 00 00 00 00 40",
           "82 00 00 00 00 80", ONE},
          {"larger negative magnitude at distance 0 given the wrong sign", "82 00 00 00 00 c0",
           "82 00 00 00 00 00", "81 00 00 00 00 80"},
          {"normalisation by more than one place", "a8 01 00 00 00 00", "a8 00 00 00 00 80",
           "81 00 00 00 00 00"},
          {"difference reaching exponent 0 not flushed to zero", "02 00 00 00 00 00",
           "01 00 00 00 00 c0", ZERO},
          {"difference of exactly the smallest value flushed", "02 00 00 00 00 00",
           "01 00 00 00 00 80", "01 00 00 00 00 00"},
      });
}

// The last unit of the largest value is 2^87. Adding 2^86 (0xd7) is a tie that carries out of the
// range, while 2^85 (0xd6) is a quarter unit and rounds away to nothing.
TEST(RealAdd, SpecialOperandsAndRange) {
  expect_rows(
      real48::real_add,
      {
          {"zero second operand not leaving the first", "82 00 00 00 00 c0", ZERO,
           "82 00 00 00 00 c0"},
          {"zero first operand not leaving the second", ZERO, "82 00 00 00 00 c0",
           "82 00 00 00 00 c0"},
          {"zero plus zero not zero", ZERO, ZERO, ZERO},
          {"sum beyond the largest not flagged", LARGEST, LARGEST, OVERFLOW},
          {"rounding carry beyond the largest not flagged", LARGEST, "d7 00 00 00 00 00", OVERFLOW},
          {"largest plus less than half a unit flagged", LARGEST, "d6 00 00 00 00 00", LARGEST},
      });
}

// The expected results are those of adding the negated second operand, such as 3 - 5 = -2. Zero
// must be left out of the negation so that no negative zero pattern arises.
TEST(RealSub, FlipsTheSignOfANonZeroSubtrahend) {
  expect_rows(
      real48::real_sub,
      {
          {"subtraction not giving a negative difference", "82 00 00 00 00 40", "83 00 00 00 00 20",
           "82 00 00 00 00 80"},
          {"zero subtrahend turned into negative zero", "82 00 00 00 00 40", ZERO,
           "82 00 00 00 00 40"},
          {"subtraction from zero not negating", ZERO, "82 00 00 00 00 40", "82 00 00 00 00 c0"},
          {"value minus itself not the one zero", "82 00 00 00 00 c0", "82 00 00 00 00 c0", ZERO},
      });
}

// In the first row both significands are 2^39 + 2^19. Their product over 2^39 is 2^39 + 2^20 +
// 1/2, an exact tie, so the last byte goes up to 01.
TEST(RealMul, RoundsTheTopOfTheProduct) {
  expect_rows(real48::real_mul,
              {
                  {"halfway product rounded down", "95 00 00 08 00 00", "95 00 00 08 00 00",
                   "a9 01 00 10 00 00"},
                  {"tenth times ten not exactly one", TENTH, "84 00 00 00 00 20", ONE},
                  {"rounding carry of a product just below 2 lost", "81 01 00 00 00 00",
                   "81 fe ff ff ff 7f", "82 00 00 00 00 00"},
                  {"sign not the exclusive or", "82 00 00 00 00 80", "82 00 00 00 00 40",
                   "83 00 00 00 00 c0"},
                  {"two negatives not positive", "82 00 00 00 00 80", "82 00 00 00 00 c0",
                   "83 00 00 00 00 40"},
                  {"zero operand not giving the one zero", ZERO, "82 00 00 00 00 c0", ZERO},
                  {"zero second operand not giving zero", "82 00 00 00 00 c0", ZERO, ZERO},
              });
}

// Range is judged after rounding here. (1 + 2^-39) x 2^-128 times (1 - 2^-39) is just below the
// smallest value but rounds up to it, so it must survive. 2^-64 x 2^-65 is exactly 2^-129, which
// rounding leaves unchanged, and becomes zero.
TEST(RealMul, RangeAtBothEnds) {
  expect_rows(real48::real_mul, {
                                    {"smallest product flushed", "41 00 00 00 00 00",
                                     "41 00 00 00 00 00", "01 00 00 00 00 00"},
                                    {"product below the smallest not zero", "41 00 00 00 00 00",
                                     "40 00 00 00 00 00", ZERO},
                                    {"underflow tested before rounding", "01 01 00 00 00 00",
                                     "80 fe ff ff ff 7f", "01 00 00 00 00 00"},
                                    {"largest power of two flagged", "c1 00 00 00 00 00",
                                     "bf 00 00 00 00 00", "ff 00 00 00 00 00"},
                                    {"product beyond the largest not flagged", "c1 00 00 00 00 00",
                                     "c0 00 00 00 00 00", OVERFLOW},
                                });
}

// One bit below the kept 40 is enough to round correctly, since a quotient of two 40-bit
// significands can never be an exact tie. For 1/3 the kept digits are aa...aa and the next bit is
// 1, giving ab. A zero divisor raises the same overflow flag as a quotient that is too large.
TEST(RealDiv, RoundsTheFirstQuotientBitBelow) {
  expect_rows(real48::real_div,
              {
                  {"one tenth not the nearest", ONE, "84 00 00 00 00 20", TENTH},
                  {"one third not the nearest", ONE, "82 00 00 00 00 40", "7f ab aa aa aa 2a"},
                  {"quotient exponent off by one", "82 00 00 00 00 00", "82 00 00 00 00 40",
                   "80 ab aa aa aa 2a"},
                  {"quotient with bit 41 set shifted, or sign not the exclusive or",
                   "83 00 00 00 00 e0", "82 00 00 00 00 00", "82 00 00 00 00 e0"},
                  {"value over itself not exactly one", LARGEST, LARGEST, ONE},
                  {"zero dividend not giving the one zero", ZERO, "82 00 00 00 00 c0", ZERO},
                  {"zero divisor giving a made-up quotient", ONE, ZERO, OVERFLOW},
              });
}

// Dividing by 0.5 (exponent 0x80) raises the exponent by one, so 0xfe with all fraction bits set
// just reaches the largest value and 0xff goes past it.
TEST(RealDiv, RangeAtBothEnds) {
  expect_rows(
      real48::real_div,
      {
          {"quotient far below the smallest not zero", "1d 00 00 00 00 00", "e5 00 00 00 00 00",
           ZERO},
          {"smallest quotient flushed", "02 00 00 00 00 00", "82 00 00 00 00 00",
           "01 00 00 00 00 00"},
          {"half the smallest not zero", "01 00 00 00 00 00", "82 00 00 00 00 00", ZERO},
          {"quotient beyond the largest not flagged", LARGEST, "80 00 00 00 00 00", OVERFLOW},
          {"largest quotient flagged", "fe ff ff ff ff 7f", "80 00 00 00 00 00", LARGEST},
      });
}

// The result is always positive: -2 gives 20, so a caller with a signed operand must handle the
// sign itself. When W + W/4 passes 40 bits the exponent rises by four instead of three: 1.75 x
// 1.25 = 2.1875, so 17.5 has exponent 0x85.
TEST(RealTimesTen, IsOnePointTwoFiveTimesEight) {
  struct Row {
    const char* fault;
    const char* a;
    const char* expected;
  };
  const Row rows[] = {
      {"tenth times ten not exactly one", TENTH, ONE},
      {"exponent not raised by three", "81 00 00 00 00 40", "84 00 00 00 00 70"},
      {"sign of the operand kept", "82 00 00 00 00 80", "85 00 00 00 00 20"},
      {"halfway case rounded down", "a7 02 00 00 00 00", "aa 03 00 00 00 20"},
      {"carry of W + W/4 not shifted into the exponent", "81 00 00 00 00 60", "85 00 00 00 00 0c"},
      {"zero not left unchanged", ZERO, ZERO},
      {"largest result flagged", "fc 00 00 00 00 00", "ff 00 00 00 00 20"},
      {"result beyond the largest not flagged", "fd 00 00 00 00 00", OVERFLOW},
      {"largest times ten not flagged", LARGEST, OVERFLOW},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(outcome(real48::real_times_ten(R(row.a))), row.expected) << row.a;
  }
}

// The number of fraction bits is 39 less the power of two. Exponent 0x91 means 2^16, leaving 23
// bits to clear: bytes 1 and 2 and the low 7 bits of byte 3, which turns a2 into 80. Magnitudes
// below one must lose their sign as well.
TEST(RealInt, ClearsTheFractionBitsTowardZero) {
  struct Row {
    const char* fault;
    const char* a;
    const char* expected;
  };
  const Row rows[] = {
      {"negative value rounded away from zero", "82 00 00 00 00 e0", "82 00 00 00 00 c0"},
      {"value below one not zero", "80 00 00 00 00 40", ZERO},
      {"negative value below one giving negative zero", "80 00 00 00 00 80", ZERO},
      {"large value changed", "a8 00 10 a5 d4 68", "a8 00 10 a5 d4 68"},
      {"wrong number of fraction bits cleared", "91 00 a0 a2 79 6b", "91 00 00 80 79 6b"},
      {"last fraction bit kept", "a7 01 00 00 00 00", "a7 00 00 00 00 00"},
      {"one changed", ONE, ONE},
      {"all fraction bits below 2 not cleared", "81 ff ff ff ff ff", "81 00 00 00 00 80"},
      {"zero changed", ZERO, ZERO},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(hex(real48::real_int(R(row.a))), row.expected) << row.a;
  }
}

// Anything strictly between -2^31 - 1 and 2^31 is accepted, because the fraction is dropped before
// the range matters. The first row is 2147483647.5, and the row with 01 in byte 2 is exactly -2^31
// - 1.
TEST(RealTrunc, AcceptsExactlyTheOpenRangeAroundInt32) {
  struct Row {
    const char* fault;
    const char* a;
    std::int32_t value;
    bool out_of_range;
  };
  const Row rows[] = {
      {"largest accepted value rounded", "9f 00 ff ff ff 7f", 2147483647, false},
      {"2^31 accepted", "a0 00 00 00 00 00", 0, true},
      {"-2^31 - 0.5 refused", "a0 80 00 00 00 80", INT32_MIN, false},
      {"-2^31 refused", "a0 00 00 00 00 80", INT32_MIN, false},
      {"-2^31 - 1 accepted", "a0 00 01 00 00 80", 0, true},
      {"negative value rounded away from zero", "82 00 00 00 00 e0", -3, false},
      {"positive value rounded", "82 00 00 00 00 60", 3, false},
      {"one half rounded up", "80 00 00 00 00 00", 0, false},
      {"minus one half rounded", "80 00 00 00 00 80", 0, false},
      {"tiny value not zero", "1d 00 00 00 00 00", 0, false},
      {"zero not zero", ZERO, 0, false},
      {"2^32 - 1 wrapped around", "a0 00 ff ff ff 7f", 0, true},
      {"2^32 shifted past the significand", "a1 00 00 00 00 00", 0, true},
      {"10^12 truncated to 32 bits", "a8 00 10 a5 d4 68", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    const real48::TruncResult result = real48::real_trunc(R(row.a));
    EXPECT_EQ(result.out_of_range, row.out_of_range) << row.a;
    // The 0 in the out-of-range rows is only a filler; the value returned with the flag is left
    // unspecified.
    if (!row.out_of_range) {
      EXPECT_EQ(result.value, row.value) << row.a;
    }
  }
}

// Comparing a value with its own integral part works at any magnitude, including 10^12, where
// real_trunc would report out of range.
TEST(RealEqual, IntegralPartTestOfTheDriver) {
  struct Row {
    const char* x;
    bool integral;
  };
  const Row rows[] = {
      {"82 00 00 00 00 00", true},
      {ZERO, true},
      {"a8 00 10 a5 d4 68", true},
      {"82 00 00 00 00 20", false},
      {"80 00 00 00 00 00", false},
      {"80 00 00 00 00 80", false},  // the integral part of -0.5 is the positive zero
  };
  for (const Row& row : rows) {
    const Real48 x = R(row.x);
    EXPECT_EQ(real48::real_equal(real48::real_int(x), x), row.integral) << row.x;
  }
}

TEST(RealCompare, OrdersBySignThenExponentThenFraction) {
  // Ascending; each differs from its neighbours in one field, so a comparison that looks at the
  // wrong field, or forgets to reverse negative magnitudes, misorders some pair.
  const Real48 ascending[] = {
      R("ff ff ff ff ff ff"),
      R("a8 00 10 a5 d4 e8"),
      R("82 00 00 00 00 80"),
      R("81 00 00 00 00 c0"),
      R("81 01 00 00 00 80"),
      R("81 00 00 00 00 80"),
      R("01 00 00 00 00 80"),
      R(ZERO),
      R("01 00 00 00 00 00"),
      R("80 ff ff ff ff 7f"),
      R(ONE),
      R("81 01 00 00 00 00"),
      R("81 00 00 00 00 40"),
      R("82 00 00 00 00 00"),
      R(LARGEST),
  };
  const std::size_t count = std::size(ascending);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      SCOPED_TRACE(hex(ascending[i]) + " vs " + hex(ascending[j]));
      // The array is ascending, so comparing the indexes gives the expected ordering. Both orders
      // of each pair are covered, as is each value against itself. A new entry must go in its
      // sorted place and differ in value from the others.
      EXPECT_EQ(real48::real_compare(ascending[i], ascending[j]), i <=> j);
      EXPECT_EQ(real48::real_equal(ascending[i], ascending[j]), i == j);
    }
  }
}

// Exponent byte 0 alone makes a value zero, so the leftover fraction bytes must not affect
// ordering or equality. Only identical looks at the raw bytes and tells the two apart.
TEST(RealCompare, AnyExponentZeroPatternOfOneSignIsZero) {
  const Real48 stray = R("00 12 34 56 78 00");
  EXPECT_TRUE(real48::real_equal(stray, R(ZERO)));
  EXPECT_EQ(real48::real_compare(stray, R(ZERO)), std::strong_ordering::equal);
  EXPECT_TRUE(stray == R(ZERO));
  EXPECT_FALSE(identical(stray, R(ZERO)));
  EXPECT_EQ(real48::real_compare(stray, R("01 00 00 00 00 00")), std::strong_ordering::less);
}

TEST(RealFromDouble, RoundsLikeTheOperations) {
  struct Row {
    const char* fault;
    double x;
    const char* expected;
  };
  // The last unit of 1 in the six-byte format. A double has 13 more significant bits, so ties
  // (unit / 2) and points just below them (less unit / 4096, which is 2^-51) are exact inputs.
  const double unit = std::ldexp(1, -39);
  const Row rows[] = {
      {"halfway case rounded down", 1 + unit / 2, "81 01 00 00 00 00"},
      {"below halfway rounded up", 1 + unit / 2 - unit / 4096, ONE},
      {"negative halfway case rounded toward zero", -(1 + unit / 2), "81 01 00 00 00 80"},
      {"rounding carry not giving a power of two", 2 - unit / 2, "82 00 00 00 00 00"},
      {"negative zero kept", -0.0, ZERO},
      {"value rounding up to the smallest flushed", std::ldexp(1 - unit / 4, -128),
       "01 00 00 00 00 00"},
      {"value below the smallest not zero", std::ldexp(1, -129), ZERO},
      {"subnormal double not zero", std::ldexp(1, -1070), ZERO},
      {"largest refused", std::ldexp(2 - unit, 126), LARGEST},
      {"value rounding beyond the largest not flagged", std::ldexp(2 - unit / 2, 126), OVERFLOW},
      {"infinity accepted", INFINITY, OVERFLOW},
      {"NaN accepted", NAN, OVERFLOW},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // NaN and infinity have no pattern in this format and are reported through the overflow flag.
    // As with products, range is judged after rounding: (1 - 2^-41) x 2^-128 is a tie that rounds
    // up to the smallest value.
    EXPECT_EQ(outcome(real48::real_from_double(row.x)), row.expected);
  }
}

}  // namespace
