#include "to_chars_exact.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "to_chars_estimates.h"
#include "to_chars_layout.h"

namespace real48::to_chars_detail {
namespace {

// ---- A natural number of fixed capacity -------------------------------------------------------

// For the exact comparisons and the exact expansion. The largest number formed is below 2^430:
// the significand times 5^167 for the expansion (below 2^40 x 2^388), and for a comparison a
// 130-bit digit string times 10^38 times 2^167, or a significand times 2^88 times 10^74. 24 limbs
// of 32 bits hold 768 bits, so the capacity is never reached; the assertions say so where a limb
// would be added.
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
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
    trim();
  }

  void multiply_pow10(int k) {
    for (; k >= NINE_DIGITS; k -= NINE_DIGITS) multiply(BILLION);
    multiply(static_cast<std::uint32_t>(decimal_power(k)));
  }

  void multiply_pow5(int k) {
    // 5^13 is the largest power of five below 2^32.
    constexpr int THIRTEEN = 13;
    constexpr std::uint32_t FIVE_POW_13 = 1'220'703'125;
    for (; k >= THIRTEEN; k -= THIRTEEN) multiply(FIVE_POW_13);
    std::uint32_t factor = 1;
    for (int i = 0; i < k; ++i) factor *= 5;
    multiply(factor);
  }

  void shift_left(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (size_ == 0) return;
    assert(size_ + whole <= LIMBS);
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
    for (; k >= NINE_DIGITS; k -= NINE_DIGITS) static_cast<void>(divide(BILLION));
    static_cast<void>(divide(static_cast<std::uint32_t>(decimal_power(k))));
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
    if (carry != 0) push(1);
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
  // The most decimal digits one limb's factor or divisor takes at once.
  static constexpr int NINE_DIGITS = 9;
  static constexpr std::uint32_t BILLION = 1'000'000'000;

  void push(std::uint32_t limb) {
    assert(size_ < LIMBS);
    if (size_ < LIMBS) limbs_[size_++] = limb;
  }

  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, LIMBS> limbs_{};
  std::size_t size_ = 0;
};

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

// ---- The nearest digits -----------------------------------------------------------------------

// 5^0 to 5^74 (below 2^172) in three 64-bit limbs, the least significant first: the factors of
// five in 10^-s for every scale s down to MIN_SCALE.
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

// floor(2x / 10^s): most shapes keep every step within 128 bits; the others take the wide number.
// Floors of floors are the floor of the whole.
Uint128 twice_floor(Binary x, int s) {
  const int twice_q = x.q + 1;
  if (s >= 0 && twice_q <= 0) {
    if (twice_q <= -64) return 0;  // below a half
    const std::uint64_t twice = x.m >> -twice_q;
    return twice / decimal_power(s);
  }
  if (s >= 0 && twice_q <= 127 - Real48::SIGNIFICAND_BITS) {
    return (Uint128{x.m} << twice_q) / decimal_power(s);
  }
  // 10^26 x 2^40 is below 2^128.
  constexpr int NARROW_POWERS = 26;
  if (s < 0 && -s <= NARROW_POWERS && twice_q <= 0) {
    const Uint128 scaled = Uint128{x.m} * decimal_power(-s);
    return twice_q <= -128 ? 0 : scaled >> -twice_q;
  }
  if (s < 0) return low_bits_of_scaled(x.m, -s, twice_q);
  Natural twice(x.m);
  if (x.q + 1 >= 0) {
    twice.shift_left(x.q + 1);
  } else {
    twice.shift_right(-(x.q + 1));
  }
  twice.divide_pow10(s);
  return twice.low_bits();
}

// Whether 2x / 10^s is a whole number: 2x = m x 2^(q + 1) holds s factors of two and, for s > 0,
// s factors of five.
bool twice_is_whole(Binary x, int s) {
  const int twos = x.q + 1 + std::countr_zero(x.m);
  if (s <= 0) return twos - s >= 0;
  // 5^17 is above 2^40, so no odd part of a significand holds more fives.
  constexpr int MOST_FIVES = 17;
  if (twos < s || s >= MOST_FIVES) return false;
  std::uint64_t five_power = 1;
  for (int i = 0; i < s; ++i) five_power *= 5;
  return (x.m >> std::countr_zero(x.m)) % five_power == 0;
}

}  // namespace

Halves halves_of(Binary x, int s) {
  return {twice_floor(x, s), twice_is_whole(x, s)};
}

Uint128 nearest_digits(const Halves& h) {
  // Half of 2x / 10^s rounded up; exactly halfway (an odd whole number) rounds down instead.
  const Uint128 nearest = (h.twice_floor + 1) >> 1;
  return h.exact && (h.twice_floor & 1) != 0 ? nearest - 1 : nearest;
}

Uint128 nearest_digits(Binary x, int s) {
  return nearest_digits(halves_of(x, s));
}

bool nearer_at_scale(Uint128 a, Uint128 b, const Halves& h) {
  // n against x / 10^s, from 2n against 2x / 10^s, which lies from F on and below F + 1.
  const auto side = [&h](Uint128 twice) {
    return twice > h.twice_floor ? 1 : twice < h.twice_floor || !h.exact ? -1 : 0;
  };
  const int sa = side(2 * a);
  const int sb = side(2 * b);
  if (sa == 0) return true;
  if (sb == 0) return false;
  if (sa == sb) return sa > 0 ? a <= b : a > b;
  // On opposite sides: the one on the side of x from the midpoint is nearer, and at the midpoint
  // the smaller.
  const int midpoint = side(a + b);
  if (midpoint == 0) return a < b;
  return (midpoint < 0) == (sa > 0);
}

// ---- Comparisons ------------------------------------------------------------------------------

int side_of(Uint128 digits, int t, Binary x) {
  const int estimate = side_by_estimate(digits, t, x);
  if (estimate != 0) return estimate;
  return -compare_exact(x, Natural(digits), t);
}

bool nearer(const Numeral& a, const Numeral& b, Binary x) {
  const int sa = side_of(a, x);
  const int sb = side_of(b, x);
  if (sa == 0) return true;
  if (sb == 0) return false;
  const int low = std::min(a.scale, b.scale);
  // Numerals of one scale, as the two around a value are, compare as their digits; their sum
  // stays within 128 bits below 2^126 each.
  constexpr Uint128 SUMMABLE = Uint128{1} << 126;
  if (a.scale == b.scale && a.digits < SUMMABLE && b.digits < SUMMABLE) {
    const bool a_is_smaller = a.digits < b.digits;
    if (sa == sb) return sa > 0 ? a.digits <= b.digits : a.digits > b.digits;
    // On opposite sides: compare 2x with a + b.
    const int c = -side_of(a.digits + b.digits, low, {x.m, x.q + 1});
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

}  // namespace real48::to_chars_detail

namespace real48 {

ExactChars to_exact_chars(Real48 value) noexcept {
  using namespace to_chars_detail;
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
