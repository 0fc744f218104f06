#pragma once

// A slow, exact reference for the six-byte real's operations, shared by the property test and the
// fuzz target. Every operand is an integer significand times a power of two, so sums, products,
// quotients and tens are exact on 128-bit integers, and the reference rounds them to 40 bits by
// plain integer arithmetic. It decodes the bytes itself rather than through the library's
// accessors, so a fault in those cannot hide in both.
//
// Like the operations, it reads every pattern whose exponent byte is 0 as zero, whatever the other
// bytes hold: data written elsewhere may carry such patterns.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "real48/real48.h"
#include "real48_patterns.h"

namespace testing_support {

__extension__ typedef unsigned __int128 Uint128;

inline constexpr int UNIT_EXPONENT = 168;  // magnitude = M x 2^(e - 168)
inline constexpr std::uint64_t TWO_POW_39 = std::uint64_t{1} << 39;
inline constexpr std::uint64_t TWO_POW_40 = std::uint64_t{1} << 40;

inline std::string describe(real48::RealResult result) {
  return result.overflow ? std::string("overflow") : hex(result.value);
}

// The fields as the bytes hold them.
struct Fields {
  bool negative;
  int e;
  std::uint64_t m;  // with the leading 1
};

inline Fields fields_of(real48::Real48 value) {
  const std::array<std::uint8_t, 6> bytes = value.bytes();
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | bytes[i];
  return {(bytes[5] & 0x80) != 0, bytes[0], TWO_POW_39 | (fraction & (TWO_POW_39 - 1))};
}

inline real48::Real48 make(bool negative, int e, std::uint64_t m) {
  std::uint64_t bits = (m & (TWO_POW_39 - 1)) | (negative ? TWO_POW_39 : 0);
  std::array<std::uint8_t, 6> bytes{};
  bytes[0] = static_cast<std::uint8_t>(e);
  for (std::size_t i = 1; i < 6; ++i, bits >>= 8) bytes[i] = static_cast<std::uint8_t>(bits);
  return real48::Real48::from_bytes(bytes);
}

// Zero in its one form: six zero bytes.
inline bool is_valid_pattern(real48::Real48 value) {
  return value.bytes()[0] != 0 || value.bytes() == std::array<std::uint8_t, 6>{};
}

// (-1)^negative x n x 2^k, exactly.
struct Exact {
  bool negative;
  Uint128 n;
  int k;
};

inline int bit_length(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

struct Expectation {
  bool overflow;
  real48::Real48 value;
};

inline constexpr Expectation ZERO_EXPECTED{false, real48::Real48{}};

// The nearest value to x with halfway cases away from zero, the exponent unbounded; then zero when
// that lies below the smallest value, overflow above the largest.
inline Expectation nearest(Exact x) {
  if (x.n == 0) return ZERO_EXPECTED;
  const int shift = bit_length(x.n) - 40;
  Uint128 m = x.n;
  int k = x.k + shift;
  if (shift <= 0) {
    m <<= -shift;
  } else {
    const Uint128 rest = m & ((Uint128{1} << shift) - 1);
    m >>= shift;
    if (rest >= Uint128{1} << (shift - 1)) ++m;
    if (m == TWO_POW_40) {
      m >>= 1;
      ++k;
    }
  }
  const int e = k + UNIT_EXPONENT;
  if (e <= 0) return ZERO_EXPECTED;
  if (e > 255) return {true, real48::Real48{}};
  return {false, make(x.negative, e, static_cast<std::uint64_t>(m))};
}

inline Exact exact_value(real48::Real48 a) {
  const Fields x = fields_of(a);
  if (x.e == 0) return {false, 0, 0};
  return {x.negative, x.m, x.e - UNIT_EXPONENT};
}

inline Exact exact_product(real48::Real48 a, real48::Real48 b) {
  const Fields x = fields_of(a), y = fields_of(b);
  if (x.e == 0 || y.e == 0) return {false, 0, 0};
  return {x.negative != y.negative, Uint128{x.m} * y.m, x.e + y.e - 2 * UNIT_EXPONENT};
}

// floor(Ma x 2^80 / Mb) keeps more than 40 bits below the kept ones. The rounding position is an
// integer, so the discarded fraction of the quotient can never lift the rest from below half to
// half: rounding the floor is rounding the exact quotient.
inline Exact exact_quotient(real48::Real48 a, real48::Real48 b) {
  const Fields x = fields_of(a), y = fields_of(b);
  if (x.e == 0) return {false, 0, 0};
  return {x.negative != y.negative, (Uint128{x.m} << 80) / y.m, x.e - y.e - 80};
}

inline Exact exact_times_ten(real48::Real48 a) {
  const Fields x = fields_of(a);
  if (x.e == 0) return {false, 0, 0};
  return {false, Uint128{x.m} * 10, x.e - UNIT_EXPONENT};
}

// An operand more than 80 places below the other lies entirely beneath the rounding bit of any
// nearest value, so it matters only by its sign: a 1 in the lowest place stands in for it.
inline constexpr int FAR_BELOW = 80;

inline Exact exact_sum(real48::Real48 a, real48::Real48 b) {
  Fields x = fields_of(a), y = fields_of(b);
  if (x.e == 0) return {y.negative, y.e == 0 ? 0 : Uint128{y.m}, y.e - UNIT_EXPONENT};
  if (y.e == 0) return {x.negative, x.m, x.e - UNIT_EXPONENT};
  if (x.e > y.e || (x.e == y.e && x.m > y.m)) std::swap(x, y);  // y has the larger magnitude
  const int d = y.e - x.e;
  const Uint128 small = d > FAR_BELOW ? 1 : Uint128{x.m};
  const int place = d > FAR_BELOW ? FAR_BELOW : d;
  const Uint128 large = Uint128{y.m} << place;
  const Uint128 n = x.negative == y.negative ? large + small : large - small;
  return {y.negative, n, y.e - UNIT_EXPONENT - place};
}

// The integral part toward zero: below 1 it is zero, whatever the sign.
inline Exact exact_integral_part(real48::Real48 a) {
  const Fields x = fields_of(a);
  if (x.e == 0) return {false, 0, 0};
  const int k = x.e - UNIT_EXPONENT;
  if (k >= 0) return {x.negative, Uint128{x.m} << k, 0};
  if (k <= -40) return {false, 0, 0};
  const std::uint64_t n = x.m >> -k;
  return {n != 0 && x.negative, n, 0};
}

inline real48::Real48 one_unit_above(real48::Real48 value) {
  const Fields f = fields_of(value);
  if (f.m + 1 == TWO_POW_40) return make(f.negative, f.e + 1, TWO_POW_39);
  return make(f.negative, f.e, f.m + 1);
}

inline bool matches(real48::RealResult actual, Expectation expected) {
  if (expected.overflow) return actual.overflow;
  return !actual.overflow && identical(actual.value, expected.value);
}

// What real_add must give: the nearest value to the exact sum, except that operands of opposite
// signs may give one unit above it in magnitude, and a difference below the smallest value is
// zero, decided before any rounding. `nearest` is what the message reports.
struct SumVerdict {
  bool ok;
  Expectation nearest;
};

inline SumVerdict judge_sum(real48::Real48 a, real48::Real48 b, real48::RealResult actual) {
  const Exact exact = exact_sum(a, b);
  const bool opposite = !a.is_zero() && !b.is_zero() && a.is_negative() != b.is_negative();
  const bool below_smallest = exact.n != 0 && bit_length(exact.n) + exact.k <= -128;
  const Expectation expected = opposite && below_smallest ? ZERO_EXPECTED : nearest(exact);
  bool ok = matches(actual, expected);
  if (!ok && opposite && !expected.overflow && !expected.value.is_zero()) {
    ok = !actual.overflow && identical(actual.value, one_unit_above(expected.value));
  }
  return {ok, expected};
}

// Exact in doubles: a double holds 53 bits, a Real48 40, and truncation drops bits only.
inline double exact_double(real48::Real48 a) {
  const Fields f = fields_of(a);
  if (f.e == 0) return 0;
  const double magnitude = std::ldexp(static_cast<double>(f.m), f.e - UNIT_EXPONENT);
  return f.negative ? -magnitude : magnitude;
}

inline Exact exact_of_double(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {negative, fraction, -1074};
  return {negative, fraction | std::uint64_t{1} << 52, biased - 1075};
}

// The decimal digits of n.
inline std::string decimal(Uint128 n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return text;
}

// Natural numbers of any size, plainly: enough to hold a six-byte real and a decimal numeral with
// all their digits and compare them exactly.
class Big {
 public:
  Big() = default;
  explicit Big(Uint128 n) {
    for (; n != 0; n >>= 32) limbs_.push_back(static_cast<std::uint32_t>(n));
  }
  // Decimal digits only.
  static Big from_digits(std::string_view digits) {
    Big n;
    for (const char c : digits) {
      n.multiply(10);
      n.add(static_cast<std::uint32_t>(c - '0'));
    }
    return n;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }
  void add(std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == limbs_.size()) limbs_.push_back(0);
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
  }
  void times_pow(std::uint32_t base, int k) {
    for (int i = 0; i < k; ++i) multiply(base);
  }
  friend int compare(const Big& a, const Big& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  friend Big operator+(Big a, const Big& b) {
    std::uint64_t carry = 0;
    a.limbs_.resize(std::max(a.limbs_.size(), b.limbs_.size()) + 1, 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      const std::uint64_t sum =
          std::uint64_t{a.limbs_[i]} + (i < b.limbs_.size() ? b.limbs_[i] : 0) + carry;
      a.limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    a.trim();
    return a;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// A non-negative decimal d x 10^t; and the sign of (d x 10^t) - |value| x 2^k for a non-zero
// value, exactly: both sides brought to whole numbers by powers of 2 and 10.
struct Decimal {
  Big digits;
  int t;
};

inline int compare_with(const Decimal& d, real48::Real48 value, int k = 0) {
  const Fields f = fields_of(value);
  Big left = d.digits;
  Big right(f.m);
  const int q = f.e - UNIT_EXPONENT + k;
  if (q >= 0)
    right.times_pow(2, q);
  else
    left.times_pow(2, -q);
  if (d.t >= 0)
    left.times_pow(10, d.t);
  else
    right.times_pow(10, -d.t);
  return compare(left, right);
}

// Two decimals with their digits brought to the lower of their scales.
struct AlignedDecimals {
  Big a;
  Big b;
  int t;
};

inline AlignedDecimals aligned(const Decimal& a, const Decimal& b) {
  const int low = std::min(a.t, b.t);
  AlignedDecimals both{a.digits, b.digits, low};
  both.a.times_pow(10, a.t - low);
  both.b.times_pow(10, b.t - low);
  return both;
}

// Sign of a - b.
inline int compare(const Decimal& a, const Decimal& b) {
  const AlignedDecimals both = aligned(a, b);
  return compare(both.a, both.b);
}

// Sign of |a - value| - |b - value|, for two decimals a and b.
inline int compare_distance(const Decimal& a, const Decimal& b, real48::Real48 value) {
  const int sa = compare_with(a, value);
  const int sb = compare_with(b, value);
  if (sa == 0 || sb == 0) return sa == sb ? 0 : sa == 0 ? -1 : 1;
  const AlignedDecimals both = aligned(a, b);
  const Big& da = both.a;
  const Big& db = both.b;
  const int low = both.t;
  const int ab = compare(da, db);
  if (sa == sb) return sa > 0 ? ab : -ab;
  // Opposite sides: a is nearer when the midpoint lies on b's side of the value.
  const int mid = compare_with({da + db, low}, value, 1);  // (a + b) vs 2|value|
  return sa > 0 ? mid : -mid;
}

// The digits and the scale of a numeral as to_chars writes them: an optional "-", digits with an
// optional point, and an optional decimal exponent after "e".
inline Decimal decimal_of_numeral(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  std::string digits;
  int fraction = 0;
  int exponent = 0;
  bool point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
    } else if (c == 'e') {
      exponent = std::stoi(std::string(text.substr(i + 1)));
      break;
    } else {
      digits += c;
      fraction += point ? 1 : 0;
    }
  }
  return {Big::from_digits(digits), exponent - fraction};
}

// The numeral as the reader's syntax has it at its shortest: the "0" that to_chars writes before a
// leading point is no part of the length it compares numerals by.
inline std::string reader_form(std::string_view text) {
  std::string numeral(text);
  const std::size_t sign = !numeral.empty() && numeral[0] == '-' ? 1 : 0;
  if (numeral.compare(sign, 2, "0.") == 0) numeral.erase(sign, 1);
  return numeral;
}

// The numeral (in the reader's form) with its last digit one lower (step -1) or higher (+1) and
// everything else in place, so of the same length; empty when the step carries past the first
// digit, or takes a lower numeral's first significant digit away.
inline std::string neighbour_numeral(std::string_view numeral, int step) {
  std::string text(numeral);
  const std::size_t end = std::min(text.find('e'), text.size());
  const std::size_t first = text.find_first_of("123456789");
  if (first == std::string::npos || first >= end) return {};
  for (std::size_t i = end; i-- > 0;) {
    char& c = text[i];
    if (c == '.') continue;
    if (c < '0' || c > '9') return {};  // carried past the first digit
    if (step > 0 ? c < '9' : c > '0') {
      c = static_cast<char>(c + step);
      // Only a lower numeral can lose its first significant digit.
      return step > 0 || text.find_first_of("123456789") == first ? text : std::string{};
    }
    c = step > 0 ? '0' : '9';
  }
  return {};
}

}  // namespace testing_support
