#include "real48/to_chars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numerals/numerals.h"
#include "real48/detail/pow10.h"
#include "real48/double.h"
#include "real48/parse_real.h"

namespace real48 {
namespace {

using detail::DEEP_SCALE;
using detail::MAX_POW10;
using detail::MIN_SCALE;
using detail::Uint128;

// 10^0 to 10^39, the widest digit strings a numeral below the largest value has.
constexpr std::array<Uint128, 40> POWERS_OF_TEN = [] {
  std::array<Uint128, 40> powers{};
  Uint128 power = 1;
  for (Uint128& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// ---------------------------------------------------------------------------------------------
// A natural number of fixed capacity for the exact comparisons and the exact expansion. The
// largest number formed is below 2^430: the significand times 5^167 for the expansion, and for a
// comparison a 130-bit digit string times 10^38 times 2^167, or a significand times 2^88 times
// 10^74. 24 limbs of 32 bits hold 768 bits.
class Natural {
 public:
  Natural() = default;
  explicit Natural(Uint128 n) {
    for (; n != 0; n >>= 32) limbs_[size_++] = static_cast<std::uint32_t>(n);
  }

  bool is_zero() const { return size_ == 0; }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0 && size_ < LIMBS) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    trim();
  }

  void multiply_pow10(int k) {
    for (; k >= 9; k -= 9) multiply(1'000'000'000);
    multiply(POW10[static_cast<std::size_t>(k)]);
  }

  void multiply_pow5(int k) {
    for (; k >= 13; k -= 13) multiply(1'220'703'125);  // 5^13, the largest power below 2^32
    std::uint32_t factor = 1;
    for (int i = 0; i < k; ++i) factor *= 5;
    multiply(factor);
  }

  void shift_left(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (size_ == 0) return;
    std::array<std::uint32_t, LIMBS> shifted{};
    for (std::size_t i = 0; i < size_ && i + whole < LIMBS; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << part;
      shifted[i + whole] |= static_cast<std::uint32_t>(wide);
      if (i + whole + 1 < LIMBS) shifted[i + whole + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    limbs_ = shifted;
    size_ = std::min(LIMBS, size_ + whole + 1);
    trim();
  }

  // Floor of the number over 2^bits.
  void shift_right(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (whole >= size_) {
      *this = Natural{};
      return;
    }
    for (std::size_t i = 0; i + whole < size_; ++i) {
      std::uint64_t wide = limbs_[i + whole];
      if (i + whole + 1 < size_) wide |= std::uint64_t{limbs_[i + whole + 1]} << 32;
      limbs_[i] = static_cast<std::uint32_t>(wide >> part);
    }
    for (std::size_t i = size_ - whole; i < size_; ++i) limbs_[i] = 0;
    size_ -= whole;
    trim();
  }

  // Divides by the divisor and returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t wide = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(wide / divisor);
      rest = wide % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(rest);
  }

  // Floor of the number over 10^k.
  void divide_pow10(int k) {
    for (; k >= 9; k -= 9) static_cast<void>(divide(1'000'000'000));
    static_cast<void>(divide(POW10[static_cast<std::size_t>(k)]));
  }

  void add(const Natural& other) {
    std::uint64_t carry = 0;
    const std::size_t size = std::max(size_, other.size_);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + other.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    size_ = size;
    if (carry != 0 && size_ < LIMBS) limbs_[size_++] = 1;
  }

  // The low 128 bits; the callers use it for numbers known to fit.
  Uint128 low_bits() const {
    Uint128 n = 0;
    for (std::size_t i = std::min<std::size_t>(size_, 4); i-- > 0;) n = n << 32 | limbs_[i];
    return n;
  }

  friend int compare(const Natural& a, const Natural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr std::size_t LIMBS = 24;
  static constexpr std::array<std::uint32_t, 9> POW10 = {
      1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000};

  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, LIMBS> limbs_{};
  std::size_t size_ = 0;
};

// A positive value as m x 2^q, m its 40-bit significand.
struct Binary {
  std::uint64_t m;
  int q;
};

Binary binary_of(Real48 value) {
  return {value.significand(), value.exponent() - Real48::UNIT_EXPONENT};
}

// Sign of (m x 2^q) - (z x 10^t), exactly.
int compare_exact(Binary x, Natural z, int t) {
  Natural left(x.m);
  if (x.q >= 0) {
    left.shift_left(x.q);
  } else {
    z.shift_left(-x.q);
  }
  if (t >= 0) {
    z.multiply_pow10(t);
  } else {
    left.multiply_pow10(-t);
  }
  return compare(left, z);
}

// 5^0 to 5^74 (below 2^172) in three 64-bit limbs, the least significant first.
constexpr int MAX_FIVES = -MIN_SCALE;
using Limbs3 = std::array<std::uint64_t, 3>;
constexpr std::array<Limbs3, MAX_FIVES + 1> POWERS_OF_FIVE = [] {
  std::array<Limbs3, MAX_FIVES + 1> powers{};
  Limbs3 power{1, 0, 0};
  for (Limbs3& p : powers) {
    p = power;
    Uint128 carry = 0;
    for (std::uint64_t& limb : power) {
      const Uint128 product = Uint128{limb} * 5 + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
  }
  return powers;
}();

// The low 128 bits of floor(m x 10^k x 2^e), k from 0 to 74: m x 5^k, below 2^212, in four
// limbs, shifted by k + e.
Uint128 low_bits_of_scaled(std::uint64_t m, int k, int e) {
  std::array<std::uint64_t, 4> w{};
  Uint128 carry = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const Uint128 product = Uint128{POWERS_OF_FIVE[static_cast<std::size_t>(k)][i]} * m + carry;
    w[i] = static_cast<std::uint64_t>(product);
    carry = product >> 64;
  }
  w[3] = static_cast<std::uint64_t>(carry);
  const int shift = k + e;
  if (shift >= 0) {
    // The low 128 bits of a left shift come from the low 128 bits alone.
    return shift >= 128 ? 0 : (Uint128{w[1]} << 64 | w[0]) << shift;
  }
  const int right = -shift;
  if (right >= 256) return 0;
  const auto limb = [&w](std::size_t i) { return i < w.size() ? w[i] : std::uint64_t{0}; };
  const auto word = static_cast<std::size_t>(right / 64);
  const int bit = right % 64;
  const auto part = [&limb, bit](std::size_t i) {
    return bit == 0 ? limb(i) : limb(i) >> bit | limb(i + 1) << (64 - bit);
  };
  return Uint128{part(word + 1)} << 64 | part(word);
}

// The nearest integer to x / 10^s, halfway cases up.
Uint128 nearest_digits(Binary x, int s) {
  // floor(2x / 10^s), then half of it rounded up. Floors of floors are the floor of the whole.
  // Most shapes keep every step within 128 bits; the others take the wide number.
  const int twice_q = x.q + 1;
  if (s >= 0 && twice_q <= 0) {
    if (twice_q <= -64) return 0;  // below a quarter
    const std::uint64_t twice = x.m >> -twice_q;
    return (twice / POWERS_OF_TEN[static_cast<std::size_t>(s)] + 1) >> 1;
  }
  if (s >= 0 && twice_q <= 127 - Real48::SIGNIFICAND_BITS) {
    return ((Uint128{x.m} << twice_q) / POWERS_OF_TEN[static_cast<std::size_t>(s)] + 1) >> 1;
  }
  if (s < 0 && -s <= 26 && twice_q <= 0) {
    const Uint128 scaled = Uint128{x.m} * POWERS_OF_TEN[static_cast<std::size_t>(-s)];
    return twice_q <= -128 ? 0 : ((scaled >> -twice_q) + 1) >> 1;
  }
  if (s < 0) return (low_bits_of_scaled(x.m, -s, twice_q) + 1) >> 1;
  Natural twice(x.m);
  if (x.q + 1 >= 0) {
    twice.shift_left(x.q + 1);
  } else {
    twice.shift_right(-(x.q + 1));
  }
  twice.divide_pow10(s);
  return (twice.low_bits() + 1) >> 1;
}

// ---------------------------------------------------------------------------------------------
// The reader's arithmetic, step for step, on a numeral given by its digits and its scale.

constexpr int MAX_SCALE = MAX_POW10;
constexpr int MAX_EXPLICIT_EXPONENT = numerals::MAX_REAL_EXPONENT;
constexpr int MAX_FRACTION_DIGITS = static_cast<int>(SHORTEST_CHARS_CAPACITY) - 1;

constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;

// Digits past the fourteenth never change what the reader accumulates: from there on ten times
// the value is at least 2^44, where a digit lies 41 places or more below it and the addition drops
// it whole. A numeral's value is that of its first fourteen digits, the key, followed by one
// multiplication by ten for each further digit.
constexpr int KEY_DIGITS = 14;

// The digits of n, 1 for zero, at most 39. From the bit length: 1233 / 4096 is just below log10(2),
// so the estimate is the count or one less.
int digit_count(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const int bits = high != 0 ? 128 - std::countl_zero(high)
                             : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  int count = std::max(1, bits * 1233 >> 12);
  if (count < 39 && n >= POWERS_OF_TEN[static_cast<std::size_t>(count)]) ++count;
  return count;
}

Real48 exact_real(std::uint64_t n) {
  if (n == 0) return Real48{};
  const detail::Magnitude exact = detail::exact_integer(n);
  return Real48::from_fields(false, exact.e, exact.significand);
}

// The reader's step for one digit: ten times the value, then the digit added.
Real48 append_digit(Real48 value, std::uint32_t digit) {
  return real_add(real_times_ten(value).value, real_from_integer(static_cast<std::int32_t>(digit)))
      .value;
}

// What the reader accumulates from the digits of a key of at most 14 digits: exact below 2^40,
// then one rounded step per digit. No overflow: 10^14 is far below the largest value.
Real48 key_value(std::uint64_t key) {
  if (key < EXACT_LIMIT) return exact_real(key);
  std::uint64_t prefix = key;
  int rounded_digits = 0;
  while (prefix >= EXACT_LIMIT) {
    prefix /= 10;
    ++rounded_digits;
  }
  Real48 value = exact_real(prefix);
  std::uint64_t divisor = rounded_digits == 2 ? 10 : 1;
  for (; rounded_digits > 0; --rounded_digits, divisor /= 10) {
    value = append_digit(value, static_cast<std::uint32_t>(key / divisor % 10));
  }
  return value;
}

// A value the reader can reach, or a failure, which orders above every value.
struct Reached {
  bool ok;
  Real48 value;
};

int order(Reached r, Real48 target) {
  if (!r.ok) return 1;
  const std::strong_ordering c = real_compare(r.value, target);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The final scaling, with the reader's division by 10^36 first for the deepest scales.
Reached scaled(Real48 accumulated, int scale) {
  if (scale < DEEP_SCALE) {
    accumulated = real_scale_pow10(accumulated, DEEP_SCALE).value;
    scale -= DEEP_SCALE;
  }
  const ScaledReal result = real_scale_pow10(accumulated, scale);
  return {!result.out_of_range, result.value};
}

// `count` multiplications by ten, as the digits after the key give them.
Reached times_ten_repeated(Real48 value, int count) {
  for (int i = 0; i < count; ++i) {
    const RealResult next = real_times_ten(value);
    if (next.overflow) return {false, Real48{}};
    value = next.value;
  }
  return {true, value};
}

// ---------------------------------------------------------------------------------------------
// Neighbours among positive values.

constexpr Real48 LARGEST = Real48::from_fields(false, Real48::MAX_EXPONENT, EXACT_LIMIT - 1);
constexpr Real48 SMALLEST = Real48::from_fields(false, 1, Real48::LEADING_BIT);

Real48 next_up(Real48 a) {
  if (a.is_zero()) return SMALLEST;
  const std::uint64_t m = a.significand() + 1;
  if (m == EXACT_LIMIT) return Real48::from_fields(false, a.exponent() + 1, Real48::LEADING_BIT);
  return Real48::from_fields(false, a.exponent(), m);
}

Real48 next_down(Real48 a) {
  if (a == SMALLEST) return Real48{};
  const std::uint64_t m = a.significand();
  if (m == Real48::LEADING_BIT)
    return Real48::from_fields(false, a.exponent() - 1, EXACT_LIMIT - 1);
  return Real48::from_fields(false, a.exponent(), m - 1);
}

// The positive values that a monotone step maps into [lo, hi]: an interval, found by walking from
// a nearby start. The walks are short because the start is within a few units of the answer; the
// bound only keeps a wrong start from running long.
struct Interval {
  bool empty;
  Real48 lo;
  Real48 hi;
};

constexpr Interval NO_VALUES{true, Real48{}, Real48{}};
constexpr int WALK_LIMIT = 64;

// Where a step takes a value: its order against lo and against hi.
struct Sides {
  int lo;
  int hi;
};

// From a non-zero start whose sides are known; `sides` gives them for any value.
template <class SidesOf>
Interval preimage_from(SidesOf sides, Real48 start, Sides at_start) {
  // The least value that the step takes to lo or above, and where it takes it.
  Real48 a = start;
  Sides at_a = at_start;
  int walked = 0;
  if (at_a.lo < 0) {
    do {
      if (a == LARGEST || ++walked > WALK_LIMIT) return NO_VALUES;
      a = next_up(a);
      at_a = sides(a);
    } while (at_a.lo < 0);
  } else {
    while (a != SMALLEST) {
      const Real48 down = next_down(a);
      const Sides at_down = sides(down);
      if (at_down.lo < 0) break;
      if (++walked > WALK_LIMIT) return NO_VALUES;
      a = down;
      at_a = at_down;
    }
  }
  if (at_a.hi > 0) return NO_VALUES;
  Real48 b = a;
  for (walked = 0; b != LARGEST && sides(next_up(b)).hi <= 0; b = next_up(b)) {
    if (++walked > WALK_LIMIT) break;
  }
  return {false, a, b};
}

template <class SidesOf>
Interval preimage(SidesOf sides, Real48 start) {
  const Real48 a = start.is_zero() ? SMALLEST : start;
  return preimage_from(sides, a, sides(a));
}

// Whether a whole number lies within a few units of the value. What the reader accumulates is
// always a whole number, and the interval sought lies within a few units of its start, so below
// 2^40 most scales are ruled out here without a walk.
bool near_whole_number(Real48 a) {
  constexpr std::uint64_t NEAR = 16;
  const int fraction_bits = Real48::UNIT_EXPONENT - a.exponent();
  if (fraction_bits <= 0) return true;
  if (fraction_bits >= 64) return false;
  const std::uint64_t one = std::uint64_t{1} << fraction_bits;
  const std::uint64_t fraction = a.significand() & (one - 1);
  return std::min(fraction, one - fraction) <= NEAR;
}

// ---------------------------------------------------------------------------------------------
// Estimates in doubles, which rule scales out before the real scalings are asked. A double holds
// every value exactly, and its estimate of value / 10^scale is far nearer to the exact quotient
// than what the real scalings give, so each test below leaves a wide margin for both. The error
// bounds are those of binary64 arithmetic, with room for one unit per operation rather than half,
// so that they hold in any rounding mode.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);

// 10^-scale for every scale the reader has, within 2^-46 of it: 10^k is exact up to 10^22 and
// each product after adds at most half a unit, and a reciprocal adds half a unit more.
constexpr std::array<double, MAX_SCALE - MIN_SCALE + 1> SCALE_FACTORS = [] {
  std::array<double, MAX_SCALE - MIN_SCALE + 1> factors{};
  double power = 1;
  for (int k = 0; k <= -MIN_SCALE; ++k) {
    factors[static_cast<std::size_t>(-k - MIN_SCALE)] = power;
    if (k <= MAX_SCALE) factors[static_cast<std::size_t>(k - MIN_SCALE)] = 1 / power;
    power *= 10;
  }
  return factors;
}();

constexpr int DOUBLE_BIAS = 1023;
constexpr int DOUBLE_FRACTION_BITS = 52;

// 2^e for e within a double's normal range.
double power_of_two(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(DOUBLE_BIAS + e) << DOUBLE_FRACTION_BITS);
}

// The value as a double, exactly: 40 bits and exponents that a double's normal range holds.
double double_of(Binary x) {
  return static_cast<double>(x.m) * power_of_two(x.q);
}

// floor(log2(v)) for a positive normal double.
int binary_exponent(double v) {
  return static_cast<int>(std::bit_cast<std::uint64_t>(v) >> DOUBLE_FRACTION_BITS) - DOUBLE_BIAS;
}

// The estimate of v / 10^scale.
double undone(double v, int scale) {
  return v * SCALE_FACTORS[static_cast<std::size_t>(scale - MIN_SCALE)];
}

// Below this estimate values have fraction bits, so that not all of them are whole numbers.
constexpr double START_HAS_FRACTION_BITS = 0x1p38;

// Whether no whole number reaches the target at this scale, decided from the estimate
// y = v / 10^scale instead of the real scalings. The step takes a whole number k to within 2^-37
// of k x 10^scale relative to it (a power rounded from its table entry through up to three
// multiplications by ten, and one rounding per scaling, twice for the deepest scales), so a k more
// than 2^-35 y from y lands elsewhere. Where no whole number reaches the target the search finds
// nothing, as every accumulated value of a key is one.
bool no_whole_number_reaches(double v, int scale) {
  const double y = undone(v, scale);
  constexpr double FAR = 0x1p-35;
  if (!(y < START_HAS_FRACTION_BITS)) return false;
  // The nearest whole number, by truncation of y + 1/2, which the rounding mode leaves alone.
  const auto nearest = static_cast<double>(static_cast<std::int64_t>(y + 0.5));
  return std::fabs(y - nearest) > y * FAR;
}

// The highest scale from `top` down at which accumulated_for can find anything. A whole number k
// that reaches the target at some scale makes 10 k one scale further down as near to the estimate
// there, relative to it; so where the estimate rules out a scale, it rules out every higher one
// as well, and the search, which finds nothing above, may begin below it. Most values have no
// whole number near them below 2^38 at any scale, and skip straight to the scales of 11 digits
// and more.
int highest_scale_worth_trying(double v, int top, int bottom) {
  // Where the estimates pass 2^38, from the value's power of ten at least p (log10(2^38) is
  // 11.44); whichever scale the upward search starts from, the first that it rules out is a
  // sound place to stop.
  const int p = (binary_exponent(v) * 1233 >> 12) - 1;
  for (int s = std::max(bottom, std::min(top, p - 12)); s <= top; ++s) {
    if (no_whole_number_reaches(v, s)) return s - 1;
  }
  return top;
}

// The power of ten that real_scale_pow10 multiplies or divides by for 10^k, k from 1 to 38, as a
// double (exactly: it has 40 bits). Scaling one by it gives the power itself, bit for bit.
double scaling_power(int k) {
  static const std::array<double, MAX_POW10 + 1> powers = [] {
    std::array<double, MAX_POW10 + 1> p{};
    for (int i = 0; i <= MAX_POW10; ++i) {
      p[static_cast<std::size_t>(i)] =
          double_of(binary_of(real_scale_pow10(real_from_integer(1), i).value));
    }
    return p;
  }();
  return powers[static_cast<std::size_t>(k)];
}

// Where the final scaling takes a value against the target: below, onto or above it (a failure
// above), as order(scaled(a, scale), target). The scaling is one real_mul or real_div by the
// power, which gives the value nearest to the exact product or quotient, halfway cases away from
// zero; so it lands on the target exactly when the exact result lies from half a unit below the
// target (a quarter of one when the target is a power of two, whose lower neighbour has half its
// unit) up to, but not including, half a unit above it. The product or quotient of the doubles
// errs by at most 2^-53 relative, which decides the side but within 2^-50 of those bounds, and
// there the real scaling is asked. The deepest scales, with two roundings, and targets at the ends
// of the range always ask the real scaling.
class TargetSide {
 public:
  TargetSide(Real48 target, double target_double, int scale) : target_(target), scale_(scale) {
    constexpr int LOWEST_MODELLED = 3;
    constexpr int HIGHEST_MODELLED = Real48::MAX_EXPONENT - 2;
    modelled_ = scale != 0 && scale >= DEEP_SCALE && target.exponent() >= LOWEST_MODELLED &&
                target.exponent() <= HIGHEST_MODELLED;
    if (!modelled_) return;
    power_ = scaling_power(scale < 0 ? -scale : scale);
    const Binary t = binary_of(target);
    const double half_unit = power_of_two(t.q - 1);
    const double half_unit_below = t.m == Real48::LEADING_BIT ? half_unit / 2 : half_unit;
    lowest_ = target_double - half_unit_below;
    beyond_ = target_double + half_unit;
  }

  int operator()(Real48 a) const {
    if (modelled_ && !a.is_zero()) {
      constexpr double MARGIN = 0x1p-50;
      const double v = double_of(binary_of(a));
      const double exact = scale_ > 0 ? v * power_ : v / power_;
      if (exact < lowest_ * (1 - MARGIN)) return -1;
      if (exact >= beyond_ * (1 + MARGIN)) return 1;
      if (exact >= lowest_ * (1 + MARGIN) && exact < beyond_ * (1 - MARGIN)) return 0;
    }
    return order(scaled(a, scale_), target_);
  }

 private:
  Real48 target_;
  int scale_;
  bool modelled_ = false;
  double power_ = 0;
  double lowest_ = 0;
  double beyond_ = 0;
};

// The whole numbers that the final scaling takes to the target, with the values around them.

Interval accumulated_for(Real48 target, double target_double, int scale) {
  if (no_whole_number_reaches(target_double, scale)) return NO_VALUES;
  const TargetSide side{target, target_double, scale};
  const auto sides = [&side](Real48 a) {
    const int o = side(a);
    return Sides{o, o};
  };
  const double y = undone(target_double, scale);
  constexpr double WHOLE_NUMBERS_ONLY = 0x1p39 * (1 + 0x1p-30);
  constexpr double FAR_BELOW_LARGEST = 0x1p120;
  if (y >= WHOLE_NUMBERS_ONLY && y <= FAR_BELOW_LARGEST) {
    // Every value from 2^39 on is a whole number, so no start is ruled out, and the walk from
    // the value nearest the estimate ends where it ends from the real scalings' start: the step
    // is monotone, both starts lie within 16 units of the answer, and the walk's bound is far.
    return preimage(sides, real_from_double(y).value);
  }
  if (y < WHOLE_NUMBERS_ONLY) {
    // The whole numbers on either side of the estimate: if the step takes them below and above
    // the target, by monotony no whole number reaches it. If it takes one of them to the target,
    // the walk may start there: the start below lies within a few units of it (the two scalings
    // by one power undo each other up to their roundings), so it is no case the start rules out,
    // and the walk ends where it ends from there.
    const auto below = static_cast<std::uint64_t>(y);
    const Real48 low = exact_real(below);
    const int low_side = side(low);
    if (low_side == 0) return preimage_from(sides, low, {0, 0});
    if (low_side < 0) {
      const Real48 high = exact_real(below + 1);
      const int high_side = side(high);
      if (high_side > 0) return NO_VALUES;
      if (high_side == 0) return preimage_from(sides, high, {0, 0});
    }
  }
  // Undoing the scaling with the opposite one lands within a few units of the answer.
  ScaledReal start{target, false};
  int undo = -scale;
  if (undo > MAX_POW10) {
    start = real_scale_pow10(target, -DEEP_SCALE);
    undo += DEEP_SCALE;
  }
  if (!start.out_of_range) start = real_scale_pow10(start.value, undo);
  if (!start.out_of_range && !near_whole_number(start.value)) return NO_VALUES;
  return preimage(sides, start.out_of_range ? LARGEST : start.value);
}

// The values that `count` multiplications by ten take into the interval.
Interval before_tens(Interval after, int count) {
  const ScaledReal start = real_scale_pow10(after.lo, -count);
  return preimage(
      [count, after](Real48 b) {
        const Reached r = times_ten_repeated(b, count);
        return Sides{order(r, after.lo), order(r, after.hi)};
      },
      start.value);
}

// ---------------------------------------------------------------------------------------------
// The integer part of a value at or above 1, and its ceiling.

Uint128 floor_integer(Real48 a) {
  const int shift = a.exponent() - Real48::UNIT_EXPONENT;
  if (shift >= 0) return Uint128{a.significand()} << shift;
  if (shift <= -Real48::SIGNIFICAND_BITS) return 0;
  return a.significand() >> -shift;
}

Uint128 ceil_integer(Real48 a) {
  const int shift = a.exponent() - Real48::UNIT_EXPONENT;
  if (shift >= 0) return Uint128{a.significand()} << shift;
  if (shift <= -Real48::SIGNIFICAND_BITS) return 1;
  const std::uint64_t mask = (std::uint64_t{1} << -shift) - 1;
  return (a.significand() >> -shift) + ((a.significand() & mask) != 0 ? 1 : 0);
}

// One unit in the last place of a value at or above 2^40, as an integer.
std::uint64_t unit_of(Real48 a) {
  return std::uint64_t{1} << std::max(0, a.exponent() - Real48::UNIT_EXPONENT);
}

// ---------------------------------------------------------------------------------------------
// Layout: where the point and the exponent go for a numeral of n digits and scale s.

int exponent_length(int e) {
  if (e == 0) return 0;
  const int magnitude = e < 0 ? -e : e;
  return 1 + (e < 0 ? 1 : 0) + (magnitude >= 10 ? 2 : 1);
}

struct Layout {
  int length;  // without the sign; above the capacity when there is none
  int fraction_digits;
};

constexpr int NO_LAYOUT = 1000;

// The shortest layout; of equal ones that without an exponent. The reader reads all of them
// alike: the digits feed one value and only the scale E - F counts.
Layout layout_of(int n, int s) {
  Layout best{NO_LAYOUT, 0};
  const auto consider = [&best, n, s](int f) {
    const int e = s + f;
    if (e < -MAX_EXPLICIT_EXPONENT || e > MAX_EXPLICIT_EXPONENT) return;
    const int digits_and_point = f == 0 ? n : f < n ? n + 1 : 1 + f;
    const int length = digits_and_point + exponent_length(e);
    if (length < best.length || (length == best.length && e == 0)) best = {length, f};
  };
  consider(0);
  if (s < 0) {
    // Either the point makes the whole scale, or (below 10^-63) part of it.
    if (-s <= MAX_FRACTION_DIGITS) consider(-s);
    if (s < -MAX_EXPLICIT_EXPONENT) {
      for (int f = -MAX_EXPLICIT_EXPONENT - s; f <= MAX_FRACTION_DIGITS; ++f) consider(f);
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// The search.

// A numeral: its digits (without leading zeros), their count and the scale.
struct Numeral {
  Uint128 digits;
  int n;
  int scale;
  int length;  // with the sign
};

// Sign of digits x 10^t - x where the doubles decide it, 0 where they lie too near. x is exact as a
// double; the product errs by at most 2^-53 relative when the digits and the power are exact
// (below 2^53 and up to 10^22), and by less than 2^-46 otherwise (the power's error beyond
// 10^22 and two roundings), so a difference beyond 2^-50 or 2^-43 of x is a sure sign.
int side_by_estimate(Uint128 digits, int t, Binary x) {
  const double v = double_of(x);
  const auto d = static_cast<double>(digits);
  constexpr int EXACT_POWERS = 22;
  const bool exact = digits < (Uint128{1} << 53) && t >= -EXACT_POWERS && t <= EXACT_POWERS;
  // The entries of the scales from 0 down are the powers themselves.
  const double w = t >= 0 ? d * SCALE_FACTORS[static_cast<std::size_t>(-t - MIN_SCALE)]
                          : d / SCALE_FACTORS[static_cast<std::size_t>(t - MIN_SCALE)];
  const double margin = (exact ? 0x1p-50 : 0x1p-43) * v;
  if (w > v + margin) return 1;
  if (w < v - margin) return -1;
  return 0;
}

// Sign of digits x 10^t - x, exactly.
int side_exact(Uint128 digits, int t, Binary x) {
  const int estimate = side_by_estimate(digits, t, x);
  if (estimate != 0) return estimate;
  return -compare_exact(x, Natural(digits), t);
}

// Sign of numeral - x, exactly.
int side_of(const Numeral& numeral, Binary x) {
  return side_exact(numeral.digits, numeral.scale, x);
}

// Whether a is nearer to x than b; of two equally near, the smaller.
bool nearer(const Numeral& a, const Numeral& b, Binary x) {
  const int sa = side_of(a, x);
  const int sb = side_of(b, x);
  if (sa == 0) return true;
  if (sb == 0) return false;
  const int low = std::min(a.scale, b.scale);
  // Numerals of one scale, as the two around a value are, compare as their digits.
  constexpr Uint128 SUMMABLE = Uint128{1} << 126;
  if (a.scale == b.scale && a.digits < SUMMABLE && b.digits < SUMMABLE) {
    const bool a_is_smaller = a.digits < b.digits;
    if (sa == sb) return sa > 0 ? a.digits <= b.digits : a.digits > b.digits;
    // On opposite sides: compare 2x with a + b.
    const int c = -side_exact(a.digits + b.digits, low, {x.m, x.q + 1});
    if (c == 0) return a_is_smaller;
    return (c > 0) == (sa > 0);
  }
  Natural da(a.digits);
  da.multiply_pow10(a.scale - low);
  Natural db(b.digits);
  db.multiply_pow10(b.scale - low);
  const int ab = compare(da, db);
  if (sa == sb) return sa > 0 ? ab <= 0 : ab > 0;
  // On opposite sides: compare 2x with a + b.
  Natural sum = da;
  sum.add(db);
  const int c = compare_exact({x.m, x.q + 1}, sum, low);
  const bool a_is_smaller = ab < 0;
  if (c == 0) return a_is_smaller;
  // Above the midpoint the one above x is nearer.
  return (c > 0) == (sa > 0);
}

// The keys of `digits` digits whose accumulated value lies in the interval: the greatest at or
// below the pivot and the least above it.
struct Keys {
  bool has_below = false;
  std::uint64_t below = 0;
  bool has_above = false;
  std::uint64_t above = 0;
};

// Where a key's accumulated value lies against the span, for keys near it. From 2^40 on, keys of
// one prefix share ten times its value and differ only in the digit added to it, so that value is
// kept for the next key of the same prefix, and a prefix whose ten-fold value lies too far from
// the span rules out its keys from 2^40 on at once: adding a digit and rounding moves it by at most
// 9 and half a unit. The keys of one prefix accumulate in their order (the sum of one value and a
// growing digit grows, and a whole number below 2^40 is its own value), so once one lies below
// the span all smaller keys of its prefix do, and once one lies above it all greater ones.
enum class Place { BELOW, INSIDE, ABOVE, RULED_OUT };

//
// A key's value is a whole number below 2^53 here, and so are ten times a prefix's value and the
// digit's sum with it, all exact as doubles; real_add of two positive values gives the value
// nearest to the exact sum, halfway cases away from zero, so the sum lands below the span exactly
// when it lies below the midpoint between the span's lowest value and the one under it, and above
// exactly when it reaches the midpoint between the highest and the one over it. The places are
// found from the doubles without the addition.
class KeyTest {
 public:
  KeyTest(Interval span, std::uint64_t unit, Uint128 lo_bound, Uint128 hi_bound)
      : span_(span), unit_(unit), lo_bound_(lo_bound), hi_bound_(hi_bound) {
    constexpr double WHOLE_AND_EXACT = 0x1p52;
    exact_ =
        span.hi != LARGEST && !span.lo.is_zero() && double_of(binary_of(span.hi)) < WHOLE_AND_EXACT;
    if (!exact_) return;
    lo_ = double_of(binary_of(span.lo));
    hi_ = double_of(binary_of(span.hi));
    const Real48 under = next_down(span.lo);
    below_from_ = under.is_zero() ? lo_ / 2 : (lo_ + double_of(binary_of(under))) / 2;
    above_from_ = (hi_ + double_of(binary_of(next_up(span.hi)))) / 2;
  }

  Place operator()(std::uint64_t key) {
    if (key < EXACT_LIMIT) {
      if (!exact_) return place_of(exact_real(key));
      const auto k = static_cast<double>(key);
      return k < lo_ ? Place::BELOW : k > hi_ ? Place::ABOVE : Place::INSIDE;
    }
    const std::uint64_t prefix = key / 10;
    if (!loaded_ || prefix != prefix_) load(prefix);
    if (!near_) return Place::RULED_OUT;
    const auto digit = static_cast<std::int32_t>(key % 10);
    if (!exact_) return place_of(real_add(tens_, real_from_integer(digit)).value);
    const double sum = tens_double_ + digit;
    return sum < below_from_ ? Place::BELOW : sum >= above_from_ ? Place::ABOVE : Place::INSIDE;
  }

 private:
  Place place_of(Real48 a) const {
    if (real_compare(a, span_.lo) < 0) return Place::BELOW;
    return real_compare(a, span_.hi) <= 0 ? Place::INSIDE : Place::ABOVE;
  }

  void load(std::uint64_t prefix) {
    loaded_ = true;
    prefix_ = prefix;
    tens_ = real_times_ten(key_value(prefix)).value;
    tens_double_ = double_of(binary_of(tens_));
    const Uint128 t = floor_integer(tens_);
    near_ = t <= hi_bound_ + unit_ && t + 9 + unit_ >= lo_bound_;
  }

  Interval span_;
  std::uint64_t unit_;
  Uint128 lo_bound_;
  Uint128 hi_bound_;
  bool loaded_ = false;
  std::uint64_t prefix_ = 0;
  Real48 tens_{};
  bool near_ = false;
  // The span and the midpoints around it as doubles, when they and the sums are exact.
  bool exact_ = false;
  double lo_ = 0;
  double hi_ = 0;
  double below_from_ = 0;
  double above_from_ = 0;
  double tens_double_ = 0;
};

Keys keys_in(Interval span, int digits, std::uint64_t pivot) {
  Keys keys;
  const auto first_key =
      static_cast<std::uint64_t>(POWERS_OF_TEN[static_cast<std::size_t>(digits - 1)]);
  const auto last_key =
      static_cast<std::uint64_t>(POWERS_OF_TEN[static_cast<std::size_t>(digits)]) - 1;
  const auto offer = [&keys, pivot](std::uint64_t key) {
    if (key <= pivot) {
      keys.has_below = true;
      keys.below = key;
    } else if (!keys.has_above) {
      keys.has_above = true;
      keys.above = key;
    }
  };
  if (real_compare(span.hi, exact_real(EXACT_LIMIT - 1)) <= 0) {
    // Below 2^40 the accumulated value is the key itself.
    const Uint128 lo = std::max<Uint128>(ceil_integer(span.lo), first_key);
    const Uint128 hi = std::min<Uint128>(floor_integer(span.hi), last_key);
    if (lo > hi) return keys;
    const auto lo_key = static_cast<std::uint64_t>(lo);
    const auto hi_key = static_cast<std::uint64_t>(hi);
    if (lo_key <= pivot) offer(std::min(hi_key, pivot));
    if (hi_key > pivot) offer(std::max(lo_key, pivot + 1));
    return keys;
  }
  // From 2^40 on the value is within a few units of the key: each rounded step errs by half a
  // unit (one unit for 13 digits), and the first one's error goes through one more multiplication
  // by ten (at most 2.25 units for 14 digits), so the keys lie within a reach of the interval.
  const std::uint64_t unit = unit_of(span.hi);
  const std::uint64_t reach = (digits < KEY_DIGITS ? 1 : 3) * unit + 1;
  const Uint128 lo_bound = floor_integer(span.lo);
  const Uint128 hi_bound = ceil_integer(span.hi);
  const std::uint64_t lo =
      lo_bound > first_key + reach ? static_cast<std::uint64_t>(lo_bound) - reach : first_key;
  const std::uint64_t hi =
      hi_bound + reach < last_key ? static_cast<std::uint64_t>(hi_bound) + reach : last_key;
  // The greatest key at or below the pivot and the least above it are sought outward from the
  // pivot, which lies among the keys that read back when any do, so few keys are tried.
  if (lo > hi) return keys;
  KeyTest place{span, unit, lo_bound, hi_bound};
  // Downward: past a key below the span, or a ruled-out one, the rest of its prefix is skipped
  // (a ruled-out key only down to 2^40, below which keys are tested one by one).
  for (std::uint64_t key = std::min(pivot, hi); pivot >= lo && key >= lo;) {
    const std::uint64_t group = key - key % 10;
    switch (place(key)) {
      case Place::INSIDE:
        offer(key);
        key = 0;
        break;
      case Place::ABOVE:
        --key;
        break;
      case Place::BELOW:
        key = group - 1;
        break;
      case Place::RULED_OUT:
        key = std::max(group, EXACT_LIMIT) - 1;
        break;
    }
  }
  // Upward: past a key above the span, or a ruled-out one (from 2^40 on, as are all after it),
  // the rest of its prefix is skipped.
  for (std::uint64_t key = std::max(pivot + 1, lo); key <= hi;) {
    const std::uint64_t group = key - key % 10;
    switch (place(key)) {
      case Place::INSIDE:
        offer(key);
        key = hi + 1;
        break;
      case Place::BELOW:
        ++key;
        break;
      case Place::ABOVE:
      case Place::RULED_OUT:
        key = group + 10;
        break;
    }
  }
  return keys;
}

// The best numeral of n digits at the given scale that reads back to x, if any.
bool best_of_shape(Binary x, Interval accumulated, int n, int scale, int length, Numeral& found) {
  const int key_digits = std::min(n, KEY_DIGITS);
  const int tail = n - key_digits;
  Interval span = accumulated;
  if (tail > 0) {
    span = before_tens(accumulated, tail);
    if (span.empty) return false;
  }
  // The nearest numeral of this shape, and the key it starts with.
  const Uint128 nearest = nearest_digits(x, scale);
  const Uint128 tail_power = POWERS_OF_TEN[static_cast<std::size_t>(tail)];
  const Uint128 nearest_key = nearest / tail_power;
  const std::uint64_t pivot =
      nearest_key >= POWERS_OF_TEN[static_cast<std::size_t>(key_digits)]
          ? static_cast<std::uint64_t>(POWERS_OF_TEN[static_cast<std::size_t>(key_digits)])
          : static_cast<std::uint64_t>(nearest_key);
  const Keys keys = keys_in(span, key_digits, pivot);
  if (!keys.has_below && !keys.has_above) return false;
  // Behind a key the tail digits are free: the nearest numeral's own, or all nines below it and
  // all zeros above it.
  const auto numeral_of = [&](std::uint64_t key) {
    Uint128 digits = Uint128{key} * tail_power;
    if (key == nearest_key) {
      digits = nearest;
    } else if (key < nearest_key) {
      digits += tail_power - 1;
    }
    return Numeral{digits, n, scale, 0};
  };
  Numeral best{};
  if (keys.has_below && keys.has_above) {
    const Numeral below = numeral_of(keys.below);
    const Numeral above = numeral_of(keys.above);
    best = nearer(below, above, x) ? below : above;
  } else {
    best = numeral_of(keys.has_below ? keys.below : keys.above);
  }
  best.length = length;
  found = best;
  return true;
}

// A lower bound of the digit counts that the search below tries at this scale, from the estimate
// of target / 10^scale. Every value of the interval that accumulated_for finds scales to the
// target, so it lies within 2^-35 of target / 10^scale relative to it, and the digit counts start
// from that of its floor less 2^-30 of it and 64.
int fewest_digits(double v, int scale) {
  const double least = undone(v, scale) * (1 - 0x1p-28) - 70;
  if (!(least >= 10)) return 1;
  constexpr double TWO_POW_63 = 0x1p63;
  if (least < TWO_POW_63) return digit_count(static_cast<std::uint64_t>(least));
  // A number of at least 2^b has at least b x 1233 / 4096 + 1 digits, 1233 / 4096 being just
  // below log10(2); the rest one at a time.
  int digits = (binary_exponent(least) * 1233 >> 12) + 1;
  // Above 10^22 the powers are rounded; the factor keeps each at or above its exact value.
  while (digits < 39 &&
         least >= SCALE_FACTORS[static_cast<std::size_t>(-digits - MIN_SCALE)] * (1 + 0x1p-40)) {
    ++digits;
  }
  return digits;
}

// The greatest k from p on with v at least 10^k (1 + 2^-30), from the estimate of the value: a
// numeral that reads back to it lies far nearer than 2^-30 of it, so it is above 10^k too, and
// its digits number at least k - s + 1 at scale s.
int decimal_exponent_below(double v) {
  // 10^-39 lies below the least value; the estimates of the powers of ten reach from 10^-38.
  int k = std::max(-39, (binary_exponent(v) * 1233 >> 12) - 1);
  while (k < MAX_SCALE &&
         v >= SCALE_FACTORS[static_cast<std::size_t>(-(k + 1) - MIN_SCALE)] * (1 + 0x1p-30)) {
    ++k;
  }
  return k;
}

// A lower bound of the length of any numeral at this scale: n is at least p - s + 1 when the
// value is at least 10^p.
int length_bound(int p, int s, int sign_length) {
  return sign_length + layout_of(std::max(1, p - s + 1), s).length;
}

// A whole number below 2^40 reads exactly from its digits, and at a scale s > 0 a numeral of
// digits N reads as N x 10^s exactly (10^s and the product fit the significand) or lands at 2^40
// or above; below the point the digits are at least as many as the number's. So its numerals
// are its own digits less trailing zeros, with the exponent that restores them: of those the
// shortest, and of equally short ones that of the lowest scale, as the search leaves it when
// the exact numerals it finds tie.
bool whole_number_numeral(Binary x, int sign_length, Numeral& result) {
  if (x.q > 0 || x.q <= -Real48::SIGNIFICAND_BITS) return false;
  const int fraction_bits = -x.q;
  if ((x.m & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return false;
  const std::uint64_t n = x.m >> fraction_bits;
  const int digits = digit_count(n);
  Numeral best{n, digits, 0, digits};
  std::uint64_t rest = n;
  for (int s = 1; rest % 10 == 0; ++s) {
    rest /= 10;
    const int length = digits - s + exponent_length(s);
    if (length < best.length) best = {rest, digits - s, s, length};
  }
  best.length += sign_length;
  result = best;
  return true;
}

// The shortest numeral that reads back to a positive value, nearest first among equals.
bool shortest_numeral(Real48 value, int sign_length, Numeral& result) {
  const Binary x = binary_of(value);
  if (whole_number_numeral(x, sign_length, result)) return true;
  const double x_double = double_of(x);
  // floor(log10(value)) is at least this: log10(2) is just above 1233 / 4096, and one less covers
  // the rounding of negative exponents.
  const int p = ((value.exponent() - detail::ONE_EXPONENT) * 1233 >> 12) - 1;
  // The bounds below hold for any power of ten that a numeral reading back passes; the estimate
  // gives one nearer than p, so the bounds are tighter and the search ends sooner.
  const int q = std::max(p, decimal_exponent_below(x_double));
  bool found = false;
  Numeral best{0, 0, 0, NO_LAYOUT};
  // Fewest digits first. As the scale goes down the bound grows, except that it drops by one
  // from scale 1 to 0 (the exponent "e1" goes) and stays from 10 to 9; so once it is two above
  // the best found nothing further down can be shorter.
  const int top = std::min(MAX_SCALE, p + 3);
  const int bottom = std::max(MIN_SCALE, p - 42);
  for (int s = highest_scale_worth_trying(x_double, top, bottom); s >= bottom; --s) {
    const int bound = length_bound(q, s, sign_length);
    if (found && s <= q && bound >= best.length + 2) break;
    if (bound > best.length || bound > static_cast<int>(SHORTEST_CHARS_CAPACITY)) continue;
    // The same test for the fewest digits that the interval below can give, known before it is
    // found: no digit count from there on may give a numeral short enough.
    const int fewest_length = sign_length + layout_of(fewest_digits(x_double, s), s).length;
    if (fewest_length > std::min(best.length, static_cast<int>(SHORTEST_CHARS_CAPACITY))) continue;
    const Interval accumulated = accumulated_for(value, x_double, s);
    if (accumulated.empty || real_compare(accumulated.hi, real_from_integer(1)) < 0) continue;
    // The digit counts whose numerals can accumulate into the interval.
    const Uint128 lo = floor_integer(accumulated.lo);
    const Uint128 hi = ceil_integer(accumulated.hi);
    // The keys lie within a few units of the interval, and the tens after a key bring a relative
    // error far below 2^-30.
    const Uint128 margin_lo = lo / (Uint128{1} << 30) + 64;
    const int n_lo = digit_count(lo > margin_lo ? lo - margin_lo : 1);
    const int n_hi = std::min(39, digit_count(hi + hi / (Uint128{1} << 30) + 64));
    for (int n = n_lo; n <= n_hi; ++n) {
      const int length = sign_length + layout_of(n, s).length;
      if (length > static_cast<int>(SHORTEST_CHARS_CAPACITY) || length > best.length) continue;
      Numeral candidate{};
      if (!best_of_shape(x, accumulated, n, s, length, candidate)) continue;
      if (!found || candidate.length < best.length || nearer(candidate, best, x)) best = candidate;
      found = true;
    }
  }
  if (found) result = best;
  return found;
}

// ---------------------------------------------------------------------------------------------
// Writing.

// The last n digits of a number below 10^39, most significant first. The wide division is slow,
// so it is done at most twice and the rest in 64 bits.
char* write_digits(char* out, Uint128 digits, int n) {
  constexpr std::uint64_t CHUNK = 10'000'000'000'000'000'000u;  // 10^19
  int i = n;
  while (digits > UINT64_MAX || i > 19) {
    auto low = static_cast<std::uint64_t>(digits % CHUNK);
    digits /= CHUNK;
    for (int k = 0; k < 19 && i > 0; ++k, low /= 10) out[--i] = static_cast<char>('0' + low % 10);
  }
  // Two digits for each division.
  auto rest = static_cast<std::uint64_t>(digits);
  for (; i >= 2; rest /= 100) {
    const auto pair = static_cast<unsigned>(rest % 100);
    out[--i] = static_cast<char>('0' + pair % 10);
    out[--i] = static_cast<char>('0' + pair / 10);
  }
  if (i > 0) out[--i] = static_cast<char>('0' + rest % 10);
  return out + n;
}

std::size_t write_numeral(const Numeral& numeral, bool negative, char* out) {
  char* at = out;
  if (negative) *at++ = '-';
  const Layout layout = layout_of(numeral.n, numeral.scale);
  const int f = layout.fraction_digits;
  const int n = numeral.n;
  char digits[40];
  write_digits(digits, numeral.digits, n);
  if (f == 0) {
    at = std::copy(digits, digits + n, at);
  } else if (f < n) {
    at = std::copy(digits, digits + (n - f), at);
    *at++ = '.';
    at = std::copy(digits + (n - f), digits + n, at);
  } else {
    *at++ = '.';
    at = std::fill_n(at, f - n, '0');
    at = std::copy(digits, digits + n, at);
  }
  const int e = numeral.scale + f;
  if (e != 0) {
    *at++ = 'e';
    int magnitude = e;
    if (e < 0) {
      *at++ = '-';
      magnitude = -e;
    }
    if (magnitude >= 10) *at++ = static_cast<char>('0' + magnitude / 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<std::size_t>(at - out);
}

// The distance of b from a, both positive, in units of 2^(lower exponent - 168) times 2.
Uint128 distance(Real48 a, Real48 b) {
  const int low = std::min(a.exponent(), b.exponent());
  const Uint128 va = Uint128{a.significand()} << (a.exponent() - low);
  const Uint128 vb = Uint128{b.significand()} << (b.exponent() - low);
  return va > vb ? va - vb : vb - va;
}

}  // namespace

ShortestChars to_chars(Real48 value) noexcept {
  ShortestChars result{};
  if (value.is_zero()) {
    result.chars[0] = '0';
    result.length = 1;
    result.round_trips = true;
    return result;
  }
  const bool negative = value.is_negative();
  const Real48 magnitude = Real48::from_fields(false, value.exponent(), value.significand());
  const int sign_length = negative ? 1 : 0;
  Numeral numeral{};
  if (shortest_numeral(magnitude, sign_length, numeral)) {
    result.length = write_numeral(numeral, negative, result.chars.data());
    result.round_trips = true;
    return result;
  }
  // The nearest values first, outward on both sides; of two equally near the smaller.
  Real48 below = magnitude;
  Real48 above = magnitude;
  for (;;) {
    const bool can_go_down = below != SMALLEST;
    const bool can_go_up = above != LARGEST;
    if (!can_go_down && !can_go_up) break;
    const Real48 down = can_go_down ? next_down(below) : Real48{};
    const Real48 up = can_go_up ? next_up(above) : Real48{};
    const bool take_down =
        can_go_down && (!can_go_up || distance(magnitude, down) <= distance(magnitude, up));
    const Real48 candidate = take_down ? down : up;
    (take_down ? below : above) = candidate;
    if (shortest_numeral(candidate, sign_length, numeral)) {
      result.length = write_numeral(numeral, negative, result.chars.data());
      result.round_trips = false;
      return result;
    }
  }
  // Not reached: every whole number up to 2^40 reads back from its own digits.
  result.chars[0] = '0';
  result.length = 1;
  result.round_trips = false;
  return result;
}

ExactChars to_exact_chars(Real48 value) noexcept {
  ExactChars result{};
  char* at = result.chars.data();
  if (value.is_zero()) {
    *at = '0';
    result.length = 1;
    return result;
  }
  if (value.is_negative()) *at++ = '-';
  const int zeros = std::countr_zero(value.significand());
  const std::uint64_t m = value.significand() >> zeros;
  const int q = value.exponent() - Real48::UNIT_EXPONENT + zeros;
  if (q >= 0) {
    const Uint128 n = Uint128{m} << q;
    at = write_digits(at, n, digit_count(n));
    result.length = static_cast<std::size_t>(at - result.chars.data());
    return result;
  }
  // m / 2^f = m x 5^f / 10^f: the digits of m x 5^f with the point f places from the right.
  const int f = -q;
  Natural n(m);
  n.multiply_pow5(f);
  char digits[EXACT_CHARS_CAPACITY];
  int count = 0;
  while (!n.is_zero()) {
    std::uint32_t chunk = n.divide(1'000'000'000);
    const bool last = n.is_zero();
    for (int i = 0; i < 9 && (!last || chunk != 0); ++i, chunk /= 10) {
      digits[count++] = static_cast<char>('0' + chunk % 10);
    }
  }
  std::reverse(digits, digits + count);
  if (count <= f) {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, f - count, '0');
    at = std::copy(digits, digits + count, at);
  } else {
    at = std::copy(digits, digits + (count - f), at);
    *at++ = '.';
    at = std::copy(digits + (count - f), digits + count, at);
  }
  result.length = static_cast<std::size_t>(at - result.chars.data());
  return result;
}

}  // namespace real48
