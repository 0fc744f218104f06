#include "real48/parse_real.h"

#include "numerals/numerals.h"
#include "real48/detail/pow10.h"
#include "real48/detail/working.h"
#include "real48/operations.h"

namespace real48 {
namespace {

using detail::DEEP_SCALE;
using detail::MAX_POW10;
using detail::MIN_SCALE;
using detail::POW10_TABLE;

// 10^k for k = 0..38 exactly as the scaling defines it: the table entry for the multiple of four
// at or below k, then one real_times_ten for each power left over. Made once here rather than at
// every scaling; none of these products overflows, 10^38 being below the largest value.
constexpr std::array<Real48, MAX_POW10 + 1> POWERS_OF_TEN = [] {
  std::array<Real48, MAX_POW10 + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) {
    Real48 power = POW10_TABLE[k / 4];
    for (std::size_t i = 0; i < k % 4; ++i) power = real_times_ten(power).value;
    powers[k] = power;
  }
  return powers;
}();

// Each power as a magnitude, with the reciprocal of its significand from 10^1 on: the divisions
// of the scaling are by these few constants, and a product with a correction gives the same
// quotient bits as the division, in a fraction of its time.
struct PowerOfTen {
  detail::Magnitude magnitude;
  std::uint64_t reciprocal;
};

constexpr std::array<PowerOfTen, MAX_POW10 + 1> POWERS = [] {
  std::array<PowerOfTen, MAX_POW10 + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) {
    const std::uint64_t m = POWERS_OF_TEN[k].significand();
    // No power of ten past 1 has the significand of a power of two, which has no reciprocal here.
    if (k > 0 && m == Real48::LEADING_BIT) throw "a power of ten with a power of two's significand";
    powers[k] = {detail::magnitude_of(POWERS_OF_TEN[k]),
                 k > 0 ? detail::significand_reciprocal(m) : 0};
  }
  return powers;
}();

// value x 10^k for a non-zero magnitude and k within 1..38, as real_mul by the power rounds it;
// the exponent is not tested against the range.
[[gnu::always_inline]] inline detail::Magnitude multiplied_by_power(detail::Magnitude value,
                                                                    int k) {
  return detail::product_rounded(value, POWERS[static_cast<std::size_t>(k)].magnitude);
}

// value / 10^k for a non-zero magnitude and k within 1..38, as real_div by the power rounds it;
// the exponent is not tested against the range. A quotient whose exponent has fallen to 0 or
// below stays there through a further division, as its zero would.
[[gnu::always_inline]] inline detail::Magnitude divided_by_power(detail::Magnitude value, int k) {
  const PowerOfTen& power = POWERS[static_cast<std::size_t>(k)];
  const std::uint64_t reciprocal = power.reciprocal;
  return detail::quotient_rounded(value, power.magnitude,
                                  [reciprocal](std::uint64_t ma, std::uint64_t mb) {
                                    return detail::quotient_bits_by_reciprocal(ma, mb, reciprocal);
                                  });
}

constexpr ParsedReal failure(ParseError error, std::size_t left) {
  return {Real48{}, error, left};
}

constexpr ParseError parse_error_of(numerals::NumeralError error) {
  switch (error) {
    case numerals::NumeralError::none:
      return ParseError::none;
    case numerals::NumeralError::no_numeral:
      return ParseError::no_numeral;
    case numerals::NumeralError::exponent_out_of_range:
      return ParseError::exponent_out_of_range;
    // The digit readers give up only when the value would pass the largest real.
    case numerals::NumeralError::digits_refused:
      return ParseError::too_large;
  }
  return ParseError::no_numeral;
}

// The value of eight digits, the first byte (the lowest eight bits) the most significant digit:
// neighbouring digits are joined into pairs, pairs into fours, fours into the eight, each with
// one multiplication.
constexpr std::uint32_t eight_digits_value(std::uint64_t bytes) {
  std::uint64_t v = bytes - 0x3030'3030'3030'3030;
  v = v * 10 + (v >> 8);
  constexpr std::uint64_t PAIR_MASK = 0x0000'00FF'0000'00FF;
  constexpr std::uint64_t FOURS_LOW = 100 + (std::uint64_t{1'000'000} << 32);
  constexpr std::uint64_t FOURS_HIGH = 1 + (std::uint64_t{10'000} << 32);
  v = ((v & PAIR_MASK) * FOURS_LOW + ((v >> 16) & PAIR_MASK) * FOURS_HIGH) >> 32;
  return static_cast<std::uint32_t>(v);
}

// While the value of the digits is an integer below 2^40, each step of the sequence
//   value := real_add(real_times_ten(value), real_from_integer(digit))
// is exact: ten times it and the sum are integers that a 40-bit significand holds. From the step
// that would reach 2^40 on, every digit rounds as the two operations round.
constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;

// One rounded step of the sequence on the unpacked value, through the same steps as the two
// operations; false when it passes the largest real. The value is at least 2^36 here (it left
// the integer from 2^40 / 10 on) and only grows, so ten times it is at least 2^39, exponent 168
// or more: the digit, of exponent 129 to 132, is always the operand of the smaller exponent, at a
// distance of at least 36, and both operands are positive.
[[gnu::always_inline]] inline bool append_rounded(detail::Magnitude& value, std::uint32_t digit) {
  using namespace detail;
  Magnitude r = times_ten_rounded(value.significand, value.e);
  if (r.e > Real48::MAX_EXPONENT) return false;
  if (digit != 0) {
    const Magnitude d = exact_integer(digit);
    const int distance = r.e - d.e;
    if (distance < ADD_DROP_DISTANCE) {
      r = same_sign_sum_rounded(d.significand, distance, r.significand, r.e);
      if (r.e > Real48::MAX_EXPONENT) return false;
    }
  }
  value = r;
  return true;
}

// The digits of a numeral whose digits and point take at most twelve bytes (has_few_digits tells
// from its length and where its exponent letter stands), which is most numerals: twelve digits,
// leading zeros among them, stay below 10^12 < 2^40, so the value is the exact integer of them
// all and no digit needs a test.
class FewDigits {
 public:
  static constexpr std::size_t MAX_BYTES = 12;

  bool read(std::span<const std::uint8_t> text, std::size_t& pos) {
    const std::size_t length = text.size();
    std::uint64_t sum = sum_;
    // Eight digits at once give the same sum as eight steps; twelve bytes hold one such run.
    if (length - pos >= 8) {
      const std::uint64_t bytes = numerals::eight_bytes(text.data() + pos);
      if (numerals::are_eight_digits(bytes)) {
        sum = sum * 100'000'000 + eight_digits_value(bytes);
        pos += 8;
      }
    }
    std::uint32_t digit = 0;
    for (; pos < length && (digit = numerals::digit_value(text[pos])) <= 9; ++pos)
      sum = sum * 10 + digit;
    sum_ = sum;
    return true;
  }

  bool is_zero() const { return sum_ == 0; }

  // The value when it is not zero.
  detail::Magnitude magnitude() const { return detail::exact_integer(sum_); }

 private:
  std::uint64_t sum_ = 0;
};

// The digits of any numeral, exactly as the sequence leaves them: summed in an integer until the
// next one would reach 2^40, from there on rounded digit by digit on the unpacked value.
class DigitValue {
 public:
  // Takes the digits from `pos` on and leaves `pos` at the first other byte. False when the value
  // would pass the largest real.
  bool read(std::span<const std::uint8_t> text, std::size_t& pos) {
    const std::size_t length = text.size();
    if (!rounded_) {
      // Eight digits at once give the same integer as eight steps.
      while (length - pos >= 8 && exact_budget_ >= 8) {
        const std::uint64_t bytes = numerals::eight_bytes(text.data() + pos);
        if (!numerals::are_eight_digits(bytes)) break;
        small_ = small_ * 100'000'000 + eight_digits_value(bytes);
        exact_budget_ -= 8;
        pos += 8;
      }
      const std::size_t start = pos;
      const std::size_t untested_end = length - pos > exact_budget_ ? pos + exact_budget_ : length;
      std::uint32_t digit = 0;
      for (; pos < untested_end && (digit = numerals::digit_value(text[pos])) <= 9; ++pos) {
        small_ = small_ * 10 + digit;
      }
      exact_budget_ -= pos - start;
      if (pos < untested_end || pos == length) return true;
      // Past the budget each digit is tested against 2^40.
      for (;; ++pos) {
        if (pos == length) return true;
        digit = numerals::digit_value(text[pos]);
        if (digit > 9) return true;
        const std::uint64_t next = small_ * 10 + digit;
        if (next >= EXACT_LIMIT) break;
        small_ = next;
      }
      value_ = detail::exact_integer(small_);
      rounded_ = true;
    }
    std::uint32_t digit = 0;
    for (; pos < length && (digit = numerals::digit_value(text[pos])) <= 9; ++pos) {
      if (!append_rounded(value_, digit)) return false;
    }
    return true;
  }

  bool is_zero() const { return !rounded_ && small_ == 0; }

  // The value when it is not zero.
  detail::Magnitude magnitude() const {
    if (!rounded_) return detail::exact_integer(small_);
    return value_;
  }

 private:
  // Twelve digits, leading zeros among them, stay below 10^12 < 2^40: that many need no test.
  static constexpr std::size_t EXACT_DIGITS = 12;

  std::uint64_t small_ = 0;
  // The digits that small_ can still take untested.
  std::size_t exact_budget_ = EXACT_DIGITS;
  bool rounded_ = false;
  // Once the value has left the integer.
  detail::Magnitude value_{0, 0};
};

// The numeral at the start of the text, its digits taken by `Digits`.
template <class Digits>
[[gnu::always_inline]] inline ParsedReal read_numeral(std::span<const std::uint8_t> text) {
  // Integer and fraction digits alike feed the one value; only the count of fraction digits
  // remembers where the point was.
  Digits digits;
  const numerals::RealNumeral numeral = numerals::scan_real_numeral(
      text,
      [&digits](std::span<const std::uint8_t> t, std::size_t& pos) { return digits.read(t, pos); });
  if (!numeral.ok()) [[unlikely]]
    return failure(parse_error_of(numeral.error), numeral.left);

  // A 64-byte token keeps the scale within -122..63; longer text may count more fraction digits
  // than an int holds, hence the wide type until the range test. Below -36 the scaling divides by
  // 10^36 first, which cannot fail, and the rest must lie within -38..38, whatever the digits.
  const std::int64_t scale =
      std::int64_t{numeral.exponent} - static_cast<std::int64_t>(numeral.fraction_digits);
  if (scale < MIN_SCALE || scale > MAX_POW10)
    return failure(ParseError::scale_out_of_range, numeral.left);
  if (digits.is_zero()) return {Real48{}, ParseError::none, numeral.left};

  detail::Magnitude value = digits.magnitude();
  if (scale < 0) {
    if (scale < DEEP_SCALE) [[unlikely]] {
      value = divided_by_power(divided_by_power(value, -DEEP_SCALE),
                               static_cast<int>(DEEP_SCALE - scale));
      // Too small for a real: zero, and never a negative one.
      if (value.e <= 0) return {Real48{}, ParseError::none, numeral.left};
    } else {
      // The digits' value is at least 1 and below the largest real, so a quotient by at most
      // 10^38 stays within the range at both ends.
      value = divided_by_power(value, static_cast<int>(-scale));
    }
  } else if (scale > 0) {
    // At least 1 times at least 10: never too small, but perhaps too large.
    value = multiplied_by_power(value, static_cast<int>(scale));
    if (value.e > Real48::MAX_EXPONENT) return failure(ParseError::too_large, numeral.left);
  }
  return {Real48::from_fields(numeral.negative, value.e, value.significand), ParseError::none,
          numeral.left};
}

[[gnu::noinline]] ParsedReal read_any_numeral(std::span<const std::uint8_t> text) {
  return read_numeral<DigitValue>(text);
}

// Whether a numeral has at most twelve digits, from the bytes it is made of: all of its text
// after the sign is that short, or the text before an exponent letter (the digits and the point
// all come before it) that stands among the eight bytes up to the thirteenth after the sign.
bool has_few_digits(std::span<const std::uint8_t> text) {
  constexpr std::size_t FEW = FewDigits::MAX_BYTES;
  const std::size_t length = text.size();
  if (length <= FEW) return true;
  const std::size_t sign = numerals::is_real_sign(text[0]) ? 1 : 0;
  return length - sign <= FEW ||
         numerals::has_exponent_letter(numerals::eight_bytes(text.data() + sign + FEW + 1 - 8));
}

}  // namespace

ScaledReal real_scale_pow10(Real48 value, int k) noexcept {
  if (k < -MAX_POW10 || k > MAX_POW10) return {Real48{}, true};
  // A multiplication by 10^0 = 1 gives back its operand bit for bit (the product's top bits are
  // W / 2, normalised back to W, with a guard byte of zero), and a zero as the one zero.
  if (value.is_zero()) return {Real48{}, false};
  if (k == 0) return {value, false};
  const detail::Magnitude magnitude = detail::magnitude_of(value);
  const RealResult scaled =
      detail::range_checked(value.is_negative(), k > 0 ? multiplied_by_power(magnitude, k)
                                                       : divided_by_power(magnitude, -k));
  return {scaled.value, scaled.overflow};
}

ParsedReal parse_real(std::span<const std::uint8_t> text) noexcept {
  if (has_few_digits(text)) return read_numeral<FewDigits>(text);
  return read_any_numeral(text);
}

}  // namespace real48
