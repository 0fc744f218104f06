#include "real48/parse_real.h"

#include <bit>
#include <cstring>

#include "numerals/numerals.h"
#include "real48/detail/working.h"

namespace real48 {
namespace {

// Scales from -74 to -37 take a division by 10^36 first, which brings them into range.
constexpr int DEEP_SCALE = -36;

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

constexpr ParsedReal failure() {
  return {false, Real48{}, 0};
}

// The value of the digits read so far, exactly as the sequence
//   value := real_add(real_times_ten(value), real_from_integer(digit))
// leaves it. While that value is an integer below 2^40 each step of the sequence is exact (ten
// times it and the sum are integers that a 40-bit significand holds), so the digits are summed in
// an integer until the next one would reach 2^40; from there on every digit rounds as the two
// operations round, on the unpacked value. Most numerals never leave the integer.
class DigitValue {
 public:
  // Takes every byte of `digits`, each a decimal digit. False when the value would pass the
  // largest real.
  bool read(std::span<const std::uint8_t> digits) {
    const std::size_t length = digits.size();
    std::size_t pos = 0;
    if (!rounded_) {
      // Eight digits at once give the same integer as eight steps, since every value on the way
      // lies below the last one and so below 2^40 as well.
      while (length - pos >= 8 && small_ <= LARGEST_BEFORE_EIGHT_DIGITS) {
        const std::uint64_t next = small_ * 100'000'000 + eight_digits_value(digits.data() + pos);
        if (next >= EXACT_LIMIT) break;
        small_ = next;
        pos += 8;
      }
      for (;; ++pos) {
        if (pos == length) return true;
        const std::uint64_t next = small_ * 10 + digit_value(digits[pos]);
        if (next >= EXACT_LIMIT) break;
        small_ = next;
      }
      const detail::Rounded exact = detail::exact_integer(small_);
      m_ = exact.significand;
      e_ = exact.e;
      rounded_ = true;
    }
    for (; pos < length; ++pos) {
      if (!append_rounded(digit_value(digits[pos]))) return false;
    }
    return true;
  }

  Real48 value() const {
    if (!rounded_) return small_ == 0 ? Real48{} : packed(detail::exact_integer(small_));
    return Real48::from_fields(false, e_, m_);
  }

 private:
  static constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;
  // Up to this value 10^8 times it plus eight digits stays far inside 64 bits.
  static constexpr std::uint64_t LARGEST_BEFORE_EIGHT_DIGITS = EXACT_LIMIT / 100'000'000;

  static constexpr std::uint32_t digit_value(std::uint8_t byte) {
    return static_cast<std::uint32_t>(byte) - '0';
  }

  // The value of eight digit bytes, the first byte the most significant digit: neighbouring digits
  // are joined into pairs, pairs into fours, fours into the eight, each with one multiplication.
  static std::uint32_t eight_digits_value(const std::uint8_t* bytes) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    // The first byte in the lowest eight bits, whatever the machine's byte order.
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    v -= 0x3030'3030'3030'3030;
    v = v * 10 + (v >> 8);
    constexpr std::uint64_t PAIR_MASK = 0x0000'00FF'0000'00FF;
    constexpr std::uint64_t FOURS_LOW = 100 + (std::uint64_t{1'000'000} << 32);
    constexpr std::uint64_t FOURS_HIGH = 1 + (std::uint64_t{10'000} << 32);
    v = ((v & PAIR_MASK) * FOURS_LOW + ((v >> 16) & PAIR_MASK) * FOURS_HIGH) >> 32;
    return static_cast<std::uint32_t>(v);
  }

  static constexpr Real48 packed(detail::Rounded exact) {
    return Real48::from_fields(false, exact.e, exact.significand);
  }

  // real_add(real_times_ten(v), real_from_integer(digit)) on the unpacked value, through the same
  // steps as the two operations. The value is at least 2^36 here (it left the integer from
  // 2^40 / 10 on) and only grows, so ten times it is at least 2^39, exponent 168 or more: the
  // digit, of exponent 129 to 132, is always the operand of the smaller exponent, at a distance
  // of at least 36, and both operands are positive.
  bool append_rounded(std::uint32_t digit) {
    using namespace detail;
    Rounded r = times_ten_rounded(m_, e_);
    if (r.e > Real48::MAX_EXPONENT) return false;
    if (digit != 0) {
      const Rounded d = exact_integer(digit);
      const int distance = r.e - d.e;
      if (distance < ADD_DROP_DISTANCE) {
        r = same_sign_sum_rounded(d.significand, distance, r.significand, r.e);
        if (r.e > Real48::MAX_EXPONENT) return false;
      }
    }
    m_ = r.significand;
    e_ = r.e;
    return true;
  }

  std::uint64_t small_ = 0;
  bool rounded_ = false;
  // Once the value has left the integer: its significand, leading bit included, and exponent.
  std::uint64_t m_ = 0;
  int e_ = 0;
};

}  // namespace

ScaledReal real_scale_pow10(Real48 value, int k) {
  if (k < -MAX_POW10 || k > MAX_POW10) return {false, Real48{}};
  // A multiplication by 10^0 = 1 gives back its operand bit for bit (the product's top bits are
  // W / 2, normalised back to W, with a guard byte of zero), and a zero as the one zero.
  if (k == 0) return {true, value.is_zero() ? Real48{} : value};

  const Real48 power = POWERS_OF_TEN[static_cast<std::size_t>(k < 0 ? -k : k)];
  const RealResult scaled = k > 0 ? real_mul(value, power) : real_div(value, power);
  if (scaled.overflow) return {false, Real48{}};
  return {true, scaled.value};
}

ParsedReal parse_real(std::span<const std::uint8_t> text) {
  const numerals::RealNumeral numeral = numerals::scan_real_numeral(text);
  if (!numeral.ok) return failure();

  // Integer and fraction digits alike feed the one value; only the count of fraction digits
  // remembers where the point was.
  DigitValue digits;
  if (!digits.read(numeral.integer_digits)) return failure();
  if (!digits.read(numeral.fraction_digits)) return failure();

  // A 64-byte token keeps the scale within -122..63; longer text may count more fraction digits
  // than an int holds, hence the wide type until the range test.
  std::int64_t scale =
      std::int64_t{numeral.exponent} - static_cast<std::int64_t>(numeral.fraction_digits.size());
  Real48 value = digits.value();
  if (scale < DEEP_SCALE) {
    const ScaledReal deep = real_scale_pow10(value, DEEP_SCALE);
    if (!deep.ok) return failure();
    value = deep.value;
    scale -= DEEP_SCALE;
  }
  if (scale < -MAX_POW10 || scale > MAX_POW10) return failure();
  const ScaledReal scaled = real_scale_pow10(value, static_cast<int>(scale));
  if (!scaled.ok) return failure();
  value = scaled.value;

  if (value.is_zero()) return {true, Real48{}, numeral.left};
  if (numeral.negative) value = value.with_sign_bit();
  return {true, value, numeral.left};
}

}  // namespace real48
