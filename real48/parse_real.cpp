#include "real48/parse_real.h"

#include "numerals/numerals.h"
#include "reading.h"

namespace real48 {
namespace {

using detail::EXACT_DIGITS;
using detail::EXACT_LIMIT;
using detail::MAX_POW10;
using detail::MIN_SCALE;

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

// The digits of a numeral whose digits and point take at most 19 bytes (has_few_digits tells from
// its length and where its exponent letter stands), which is nearly every numeral: 19 digits,
// leading zeros among them, stay below 10^19 < 2^64, so they are summed in a 64-bit integer with
// no test at all, and the value they accumulate into comes from the sum afterwards.
class FewDigits {
 public:
  static constexpr std::size_t MAX_BYTES = 19;

  bool read(std::span<const std::uint8_t> text, std::size_t& pos) {
    const std::size_t length = text.size();
    std::uint64_t sum = sum_;
    // Eight digits at once give the same sum as eight steps; 19 bytes hold two such runs at most.
    if (length - pos >= 8) {
      const std::uint64_t bytes = numerals::eight_bytes(text.data() + pos);
      if (numerals::are_eight_digits(bytes)) {
        sum = sum * 100'000'000 + eight_digits_value(bytes);
        pos += 8;
        if (length - pos >= 8) {
          const std::uint64_t more = numerals::eight_bytes(text.data() + pos);
          if (numerals::are_eight_digits(more)) {
            sum = sum * 100'000'000 + eight_digits_value(more);
            pos += 8;
          }
        }
      }
    }
    std::uint32_t digit = 0;
    for (; pos < length && (digit = numerals::digit_value(text[pos])) <= 9; ++pos)
      sum = sum * 10 + digit;
    sum_ = sum;
    return true;
  }

  std::uint64_t sum() const { return sum_; }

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
      if (!detail::append_digit_rounded(value_, digit)) return false;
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
  std::uint64_t small_ = 0;
  // The digits that small_ can still take untested.
  std::size_t exact_budget_ = EXACT_DIGITS;
  bool rounded_ = false;
  // Once the value has left the integer.
  detail::Magnitude value_{0, 0};
};

// The accumulated value of a numeral's digits, not zero, scaled as read, with its sign.
[[gnu::always_inline]] inline ParsedReal scaled_result(bool negative, detail::Magnitude digits,
                                                       int scale, std::size_t left) {
  const detail::Magnitude value = detail::scaled_as_read(digits, scale);
  // One test for both ends of the range: exponents 1 to 255 are those of a real.
  if (static_cast<unsigned>(value.e - 1) >= Real48::MAX_EXPONENT) [[unlikely]] {
    // Too small for a real: zero, and never a negative one.
    if (value.e <= 0) return {Real48{}, ParseError::none, left};
    return failure(ParseError::too_large, left);
  }
  return {Real48::from_fields(negative, value.e, value.significand), ParseError::none, left};
}

// Any numeral at the start of the text, however long, and every failure told apart.
[[gnu::noinline]] ParsedReal read_any_numeral(std::span<const std::uint8_t> text) {
  // Integer and fraction digits alike feed the one value; only the count of fraction digits
  // remembers where the point was.
  DigitValue digits;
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
  return scaled_result(numeral.negative, digits.magnitude(), static_cast<int>(scale), numeral.left);
}

// Whether a numeral's digits and point take at most FewDigits::MAX_BYTES bytes, from the bytes it
// is made of: all of its text after the sign is that short, or an exponent letter stands among the
// eight bytes up to the one after them (the digits and the point all come before it, and any other
// byte ends them sooner).
bool has_few_digits(std::span<const std::uint8_t> text) {
  constexpr std::size_t FEW = FewDigits::MAX_BYTES;
  const std::size_t length = text.size();
  if (length <= FEW) return true;
  const std::size_t sign = numerals::is_real_sign(text[0]) ? 1 : 0;
  return length - sign <= FEW ||
         numerals::has_exponent_letter(numerals::eight_bytes(text.data() + sign + FEW + 1 - 8));
}

struct ShortExponent {
  bool ok;
  int value;
};

// The exponent as writers of numerals give it, and as to_chars does, after the letter at `pos`:
// a sign or none, then one or two digits that end the text. Read from the end: the byte before
// the last tells one digit from two, and then the byte before the digits is the letter or a sign.
// Within -99..99 only the range can fail; two digits above 63 go to parse_integer's way with
// every other form, which tells that failure apart.
inline ShortExponent short_exponent(std::span<const std::uint8_t> text, std::size_t pos) {
  const std::size_t length = text.size();
  if (length - pos - 2 >= 3) return {false, 0};
  const std::uint8_t* const end = text.data() + length;
  const std::uint32_t last = numerals::digit_value(end[-1]);
  const std::uint32_t tens = numerals::digit_value(end[-2]);
  const bool two = tens <= 9;
  const std::size_t before = length - 2 - static_cast<std::size_t>(two);
  const std::uint8_t sign = text[before];
  const std::uint32_t value = two ? tens * 10 + last : last;
  if (last > 9 || value > numerals::MAX_REAL_EXPONENT) return {false, 0};
  if (before != pos && (before != pos + 1 || (sign != '-' && sign != '+'))) return {false, 0};
  return {true, sign == '-' ? -static_cast<int>(value) : static_cast<int>(value)};
}

// The rest of a numeral of few digits, read up to `pos` with nothing kept but the sum of its
// digits and the count of those after the point. Its exponent, when it has one, is read here unless
// it is no integer numeral or outside -63..63; then the way that tells every failure apart reads
// the whole numeral again.
[[gnu::always_inline]] inline ParsedReal finished(std::span<const std::uint8_t> text,
                                                  std::size_t pos, std::uint64_t sum,
                                                  std::size_t fraction_digits) {
  const std::size_t length = text.size();
  std::size_t left = length - pos;
  // At most 19 fraction digits: without an exponent the scale cannot leave its range.
  int scale = -static_cast<int>(fraction_digits);
  if (pos < length && numerals::is_exponent_letter(text[pos])) {
    const ShortExponent exponent = short_exponent(text, pos);
    if (exponent.ok) [[likely]] {
      scale += exponent.value;
      left = 0;
    } else {
      const numerals::ParsedInteger parsed = numerals::parse_integer(text.subspan(pos + 1));
      if (!parsed.ok || parsed.value < -numerals::MAX_REAL_EXPONENT ||
          parsed.value > numerals::MAX_REAL_EXPONENT) [[unlikely]]
        return read_any_numeral(text);
      scale += parsed.value;
      left = parsed.left;
    }
    if (scale < MIN_SCALE || scale > MAX_POW10) [[unlikely]]
      return failure(ParseError::scale_out_of_range, left);
  }
  if (sum == 0) return {Real48{}, ParseError::none, left};
  return scaled_result(text[0] == '-', detail::accumulated_key(sum), scale, left);
}

// A numeral that has_few_digits admits, in one pass.
[[gnu::always_inline]] inline ParsedReal read_few_digits(std::span<const std::uint8_t> text) {
  const std::size_t length = text.size();
  FewDigits digits;
  std::size_t pos = numerals::is_real_sign(text[0]) ? 1 : 0;
  const std::size_t integer_start = pos;
  static_cast<void>(digits.read(text, pos));
  std::size_t fraction_digits = 0;
  if (pos < length && text[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    static_cast<void>(digits.read(text, pos));
    fraction_digits = pos - fraction_start;
  } else if (pos == integer_start) {
    return failure(ParseError::no_numeral, length);
  }
  return finished(text, pos, digits.sum(), fraction_digits);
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
      detail::range_checked(value.is_negative(), k > 0 ? detail::multiplied_by_power(magnitude, k)
                                                       : detail::divided_by_power(magnitude, -k));
  return {scaled.value, scaled.overflow};
}

ParsedReal detail::finish_short_numeral(std::span<const std::uint8_t> text, std::size_t pos,
                                        std::uint64_t digits,
                                        std::size_t fraction_digits) noexcept {
  return finished(text, pos, digits, fraction_digits);
}

ParsedReal detail::compiled_parse_real(std::span<const std::uint8_t> text) noexcept {
  if (text.empty()) return failure(ParseError::no_numeral, 0);
  if (has_few_digits(text)) return read_few_digits(text);
  return read_any_numeral(text);
}

}  // namespace real48
