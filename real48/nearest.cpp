#include "real48/nearest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

namespace real48 {
namespace {

// The digits that can matter lie from the place 10^38 (a digit at 10^39 or above makes the value
// too large) down to 10^-169 (see the header), at most 208 of them: below 10^208 < 2^692. The
// division below works on that number shifted by up to 43 bits, or on 10^169 < 2^562 shifted by
// up to 605; both stay within 768 bits.
constexpr int HIGHEST_PLACE = 38;
constexpr int LOWEST_PLACE = -169;
constexpr std::size_t LIMBS = 24;
// The exponent is read saturated: beyond a million, a non-zero digit lies far outside the range
// either way.
constexpr std::int64_t EXPONENT_SATURATION = 1'000'000;

// A natural number below 2^768 in 32-bit limbs, least significant first.
class Natural {
 public:
  void times_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      assert(used_ < LIMBS);
      limbs_[used_++] = static_cast<std::uint32_t>(carry);
    }
  }

  void times_pow10(int k) {
    for (; k >= 9; k -= 9) times_add(1'000'000'000, 0);
    for (; k > 0; --k) times_add(10, 0);
  }

  void shift_left(int bits) {
    if (used_ == 0 || bits == 0) return;
    const std::size_t words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    assert(used_ + words <= LIMBS);
    std::array<std::uint32_t, LIMBS + 1> shifted{};
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << rest;
      shifted[i + words] |= static_cast<std::uint32_t>(wide);
      shifted[i + words + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    assert(shifted[LIMBS] == 0);
    std::copy(shifted.begin(), shifted.begin() + LIMBS, limbs_.begin());
    used_ = std::min(used_ + words + 1, LIMBS);
    trim();
  }

  void shift_right_one() {
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint32_t next = i + 1 < used_ ? limbs_[i + 1] : 0;
      limbs_[i] = limbs_[i] >> 1 | next << 31;
    }
    trim();
  }

  int bit_length() const {
    if (used_ == 0) return 0;
    return static_cast<int>(32 * used_) - std::countl_zero(limbs_[used_ - 1]);
  }

  bool is_zero() const { return used_ == 0; }

  friend bool operator>=(const Natural& a, const Natural& b) {
    if (a.used_ != b.used_) return a.used_ > b.used_;
    for (std::size_t i = a.used_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

  // a - b for a >= b.
  void subtract(const Natural& b) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t take = (i < b.used_ ? b.limbs_[i] : 0) + borrow;
      const std::uint64_t limb = limbs_[i];
      borrow = limb < take ? 1 : 0;
      limbs_[i] =
          static_cast<std::uint32_t>(limb - take);  // the low half of the wrapped difference
    }
    trim();
  }

 private:
  void trim() {
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, LIMBS> limbs_{};
  std::size_t used_ = 0;
};

// floor(a / b) for a quotient below 2^44: one bit at a time from the top, a subtraction each.
std::uint64_t small_quotient(Natural a, Natural b) {
  constexpr int QUOTIENT_BITS = 44;
  b.shift_left(QUOTIENT_BITS - 1);
  std::uint64_t q = 0;
  for (int i = QUOTIENT_BITS - 1; i >= 0; --i) {
    if (a >= b) {
      a.subtract(b);
      q |= std::uint64_t{1} << i;
    }
    if (i > 0) b.shift_right_one();
  }
  assert(!(a >= b));  // the remainder, below the divisor: the quotient had no more bits
  return q;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

struct Scanned {
  bool ok;
  bool negative;
  std::size_t integer_end;  // the integer digits are text[digits_begin, integer_end)
  std::size_t digits_begin;
  std::size_t fraction_begin;  // the fraction digits are text[fraction_begin, fraction_end)
  std::size_t fraction_end;
  std::int64_t exponent;  // saturated at EXPONENT_SATURATION
  std::size_t end;        // one past the numeral
};

Scanned scan(std::string_view text) {
  Scanned s{};
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    s.negative = text[pos] == '-';
    ++pos;
  }
  s.digits_begin = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  s.integer_end = pos;
  s.fraction_begin = s.fraction_end = pos;
  if (pos < text.size() && text[pos] == '.') {
    s.fraction_begin = ++pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    s.fraction_end = pos;
  } else if (s.integer_end == s.digits_begin) {
    return s;  // neither a digit nor a point
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t e = pos + 1;
    bool negative = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) negative = text[e++] == '-';
    if (e == text.size() || !is_digit(text[e])) return s;  // a letter without an exponent
    std::int64_t exponent = 0;
    for (; e < text.size() && is_digit(text[e]); ++e) {
      exponent = std::min(exponent * 10 + (text[e] - '0'), EXPONENT_SATURATION);
    }
    s.exponent = negative ? -exponent : exponent;
    pos = e;
  }
  s.ok = true;
  s.end = pos;
  return s;
}

}  // namespace

ParsedReal nearest_real(std::string_view text) noexcept {
  // Step 1: the syntax, and the digits in one sequence, integer digits first, each with its
  // place: the first integer digit's place is the count of integer digits less one, plus the
  // exponent.
  const Scanned s = scan(text);
  if (!s.ok) return {Real48{}, ParseError::no_numeral, text.size()};
  const std::size_t left = text.size() - s.end;
  const ParsedReal zero{Real48{}, ParseError::none, left};
  const std::size_t integer_digits = s.integer_end - s.digits_begin;
  const std::size_t count = integer_digits + (s.fraction_end - s.fraction_begin);
  const auto digit_at = [&](std::size_t i) {
    return i < integer_digits ? text[s.digits_begin + i]
                              : text[s.fraction_begin + i - integer_digits];
  };
  std::size_t first = 0;
  while (first < count && digit_at(first) == '0') ++first;
  std::size_t last = count;
  while (last > first && digit_at(last - 1) == '0') --last;
  if (first == last) return zero;
  const auto place_of = [&](std::size_t i) {
    return static_cast<std::int64_t>(integer_digits) - 1 - static_cast<std::int64_t>(i) +
           s.exponent;
  };
  if (place_of(first) > HIGHEST_PLACE) return {Real48{}, ParseError::too_large, left};
  if (place_of(first) < LOWEST_PLACE) return zero;
  // Step 2: the digits from the first non-zero one down to the lowest place that matters, as the
  // whole number D; the value is D x 10^t.
  while (place_of(last - 1) < LOWEST_PLACE) --last;
  Natural a;
  for (std::size_t i = first; i < last; ++i) {
    a.times_add(10, static_cast<std::uint32_t>(digit_at(i) - '0'));
  }
  const int t = static_cast<int>(place_of(last - 1));
  // Step 3: the value as a / b, with a power of two moved to one side so that the quotient lies
  // within [2^41, 2^43): 42 or 43 bits, the 40 kept, the one that decides and one more.
  Natural b;
  b.times_add(1, 1);
  if (t >= 0) {
    a.times_pow10(t);
  } else {
    b.times_pow10(-t);
  }
  const int s2 = 42 - (a.bit_length() - b.bit_length());
  if (s2 >= 0) {
    a.shift_left(s2);
  } else {
    b.shift_left(-s2);
  }
  const std::uint64_t q = small_quotient(a, b);
  assert(q >> 41 != 0 && q >> 43 == 0);
  // Step 4: round to 40 bits on the first bit below them, halfway away from zero. The bits of
  // the quotient further down, and its remainder, cannot change that: x is at or above the
  // halfway point exactly when the floor of x at that bit's place has the bit set.
  const int r = static_cast<int>(std::bit_width(q)) - 41;
  std::uint64_t m = ((q >> r) + 1) >> 1;
  int e = r + 1 - s2 + Real48::UNIT_EXPONENT;
  if (m == std::uint64_t{1} << Real48::SIGNIFICAND_BITS) {
    m >>= 1;
    ++e;
  }
  // Step 5: the range.
  if (e > Real48::MAX_EXPONENT) return {Real48{}, ParseError::too_large, left};
  if (e <= 0) return zero;
  return {Real48::from_fields(s.negative, e, m), ParseError::none, left};
}

}  // namespace real48
