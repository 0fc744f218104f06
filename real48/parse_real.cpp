#include "real48/parse_real.h"

#include <bit>
#include <cstring>

#include "console/parse_integer.h"

namespace real48 {
namespace {

constexpr int MAX_EXPLICIT_EXPONENT = 63;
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

// The digit's value, or 10 or more for any other byte: the subtraction wraps below '0'.
constexpr std::uint32_t digit_value(std::uint8_t byte) {
  return static_cast<std::uint32_t>(byte) - '0';
}

// The value of the digits read so far, exactly as the sequence
//   value := real_add(real_times_ten(value), real_from_integer(digit))
// leaves it. While that value is an integer below 2^40 each step of the sequence is exact (ten
// times it and the sum are integers that a 40-bit significand holds), so the digits are summed in
// an integer until the next one would reach 2^40; from there on every digit rounds as the two
// operations round, on the unpacked value. Most numerals never leave the integer.
class DigitValue {
 public:
  // Takes the digits from `pos` on and leaves `pos` at the first other byte. False when the value
  // would pass the largest real.
  bool read(std::span<const std::uint8_t> text, std::size_t& pos) {
    const std::size_t length = text.size();
    if (!rounded_) {
      // Eight digits at once give the same integer as eight steps, since every value on the way
      // lies below the last one and so below 2^40 as well.
      while (length - pos >= 8 && small_ <= LARGEST_BEFORE_EIGHT_DIGITS) {
        const std::uint64_t bytes = eight_bytes(text.data() + pos);
        if (!are_eight_digits(bytes)) break;
        const std::uint64_t next = small_ * 100'000'000 + eight_digits_value(bytes);
        if (next >= EXACT_LIMIT) break;
        small_ = next;
        pos += 8;
      }
      for (;; ++pos) {
        if (pos == length) return true;
        const std::uint32_t digit = digit_value(text[pos]);
        if (digit > 9) return true;
        const std::uint64_t next = small_ * 10 + digit;
        if (next >= EXACT_LIMIT) break;
        small_ = next;
      }
      const Real48 exact = exact_real(small_);
      m_ = exact.significand();
      e_ = exact.exponent();
      rounded_ = true;
    }
    std::uint32_t digit = 0;
    for (; pos < length && (digit = digit_value(text[pos])) <= 9; ++pos) {
      if (!append_rounded(digit)) return false;
    }
    return true;
  }

  Real48 value() const {
    return rounded_ ? Real48::from_fields(false, e_, m_) : exact_real(small_);
  }

 private:
  static constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << Real48::SIGNIFICAND_BITS;
  // Up to this value 10^8 times it plus eight digits stays far inside 64 bits.
  static constexpr std::uint64_t LARGEST_BEFORE_EIGHT_DIGITS = EXACT_LIMIT / 100'000'000;

  // The first byte in the lowest eight bits, whatever the machine's byte order.
  static std::uint64_t eight_bytes(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }

  // Every byte is 0x30 to 0x39: its high nibble is 3, and adding 6 leaves it 3.
  static constexpr bool are_eight_digits(std::uint64_t bytes) {
    constexpr std::uint64_t HIGH_NIBBLES = 0xF0F0'F0F0'F0F0'F0F0;
    constexpr std::uint64_t SIXES = 0x0606'0606'0606'0606;
    constexpr std::uint64_t THREES = 0x3333'3333'3333'3333;
    return ((bytes & HIGH_NIBBLES) | ((bytes + SIXES) & HIGH_NIBBLES) >> 4) == THREES;
  }

  // The eight digits' value, the first byte the most significant digit: neighbouring digits are
  // joined into pairs, pairs into fours, fours into the eight, each with one multiplication.
  static constexpr std::uint32_t eight_digits_value(std::uint64_t bytes) {
    std::uint64_t v = bytes - 0x3030'3030'3030'3030;
    v = v * 10 + (v >> 8);
    constexpr std::uint64_t PAIR_MASK = 0x0000'00FF'0000'00FF;
    constexpr std::uint64_t FOURS_LOW = 100 + (std::uint64_t{1'000'000} << 32);
    constexpr std::uint64_t FOURS_HIGH = 1 + (std::uint64_t{10'000} << 32);
    v = ((v & PAIR_MASK) * FOURS_LOW + ((v >> 16) & PAIR_MASK) * FOURS_HIGH) >> 32;
    return static_cast<std::uint32_t>(v);
  }

  // n below 2^40, packed exactly as real_from_integer packs its magnitudes.
  static constexpr Real48 exact_real(std::uint64_t n) {
    return n == 0 ? Real48{} : detail::exact_integer(false, n);
  }

  // real_add(real_times_ten(v), real_from_integer(digit)) on the unpacked value, step for step as
  // the two operations take it. The value is at least 2^36 here (it left the integer from 2^40 / 10
  // on) and only grows, so ten times it is at least 2^39, exponent 168 or more: the digit, of
  // exponent 129 to 132, is always the operand of the smaller exponent, at a distance of at least
  // 36, and both operands are positive.
  bool append_rounded(std::uint32_t digit) {
    using namespace detail;
    const std::uint64_t w = m_ << GUARD_BITS;
    Rounded r = round_guard_byte(carry_normalised({w + w / 4, e_}));
    r.e += 3;
    if (r.e > Real48::MAX_EXPONENT) return false;
    if (digit != 0) {
      const int k = static_cast<int>(std::bit_width(digit));
      const int distance = r.e - (128 + k);
      if (distance < ADD_DROP_DISTANCE) {
        const std::uint64_t w_digit = shifted_right_dropping_bits(
            std::uint64_t{digit} << (Real48::SIGNIFICAND_BITS + GUARD_BITS - k), distance);
        r = round_guard_byte(carry_normalised({(r.significand << GUARD_BITS) + w_digit, r.e}));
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
  const std::size_t length = text.size();
  if (length == 0) return failure();

  const std::uint8_t first = text[0];
  std::size_t pos = (first == ' ' || first == '+' || first == '-') ? 1 : 0;

  // Integer and fraction digits alike feed the one value; only the count of fraction digits
  // remembers where the point was.
  DigitValue digits;

  const std::size_t integer_start = pos;
  if (!digits.read(text, pos)) return failure();
  const bool has_integer_digits = pos > integer_start;

  std::size_t fraction_digits = 0;
  if (pos < length && text[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    if (!digits.read(text, pos)) return failure();
    fraction_digits = pos - fraction_start;
  } else if (!has_integer_digits) {
    return failure();
  }

  std::int32_t exponent = 0;
  std::size_t left = length - pos;
  if (pos < length && (text[pos] == 'E' || text[pos] == 'e')) {
    const console::ParsedInteger parsed = console::parse_integer(text.subspan(pos + 1));
    if (!parsed.ok) return failure();
    if (parsed.value < -MAX_EXPLICIT_EXPONENT || parsed.value > MAX_EXPLICIT_EXPONENT) {
      return failure();
    }
    exponent = parsed.value;
    left = parsed.left;
  }

  // A 64-byte token keeps the scale within -122..63; longer text may count more fraction digits
  // than an int holds, hence the wide type until the range test.
  std::int64_t scale = std::int64_t{exponent} - static_cast<std::int64_t>(fraction_digits);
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

  if (value.is_zero()) return {true, Real48{}, left};
  if (first == '-') value = value.with_sign_bit();
  return {true, value, left};
}

}  // namespace real48
