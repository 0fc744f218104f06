// One side of the differential check of to_chars (bench/to_chars_differential.sh): built once
// against the library of an older commit and once against the work tree, it prints the same
// seeded values with the numeral that the library under test writes for each, one line per value:
// the six bytes in hexadecimal, the numeral, and 1 or 0 for round_trips.
//
//   to_chars_differential SEED COUNT [--as-now]
//
// COUNT values of each class, taken in turn: random bit patterns over every exponent, values read
// from short numerals, whole numbers, and values halfway between two numerals of one scale.
// --as-now applies to an older library's output the rules that it has not met yet: of two equally
// near numerals the smaller, and a "0" before a leading point. It compiles against both the older
// and the current interface of the reader.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/real48.h"
#include "real48/to_chars.h"
#include "real48_classes.h"
#include "real48_reference.h"

namespace {

using real48::Real48;
using Uint128 = testing_support::Uint128;

template <class Parsed>
bool succeeded(const Parsed& parsed) {
  if constexpr (requires { parsed.ok(); }) {
    return parsed.ok();
  } else {
    return parsed.ok;
  }
}

// The value the text reads as, when it is a whole numeral.
bool read(std::string_view text, Real48& value) {
  const auto parsed = real48::parse_real(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!succeeded(parsed) || parsed.left != 0) return false;
  value = parsed.value;
  return true;
}

Real48 short_numeral_value(std::mt19937_64& rng) {
  for (;;) {
    const std::string text = std::to_string(1 + rng() % 999'999) + "e" +
                             std::to_string(static_cast<int>(rng() % 70) - 40);
    Real48 value;
    if (read(text, value) && !value.is_zero()) return value;
  }
}

// A whole number of 1 to 40 bits, or one of them times a power of two up to 2^40 more.
Real48 whole_number(std::uint64_t bits) {
  const int width = 1 + static_cast<int>(bits % 40);
  const int shift = (bits >> 6 & 63) < 48 ? 0 : static_cast<int>((bits >> 12) % 41);
  const std::uint64_t n = (bits >> 20 | std::uint64_t{1} << 43) >> (44 - width);
  const int e = real48::Real48::EXPONENT_BIAS - 1 + width + shift;
  return Real48::from_fields((bits >> 63) != 0, e, n << (real48::Real48::SIGNIFICAND_BITS - width));
}

Real48 value_of_class(int which, std::mt19937_64& rng) {
  switch (which) {
    case 0:
      return testing_support::random_bits_value(rng());
    case 1:
      return short_numeral_value(rng);
    case 2:
      return whole_number(rng());
    default:
      return testing_support::halfway_value(rng());
  }
}

// Whether the numerals of digits D and D - 1 at scale t lie equally near x, that is whether
// x = (2D - 1) x 10^t / 2. With x = u x 2^p, u odd, that needs p = t - 1 and u = (2D - 1) x 5^t
// for t >= 0, or (2D - 1) = u x 5^-t for t < 0.
bool equally_near_below(Real48 x, Uint128 d, int t) {
  const std::uint64_t m = x.significand();
  const int zeros = std::countr_zero(m);
  const std::uint64_t u = m >> zeros;
  const int p = x.exponent() - real48::Real48::UNIT_EXPONENT + zeros;
  if (p != t - 1 || d == 0) return false;
  Uint128 n = 2 * d - 1;
  Uint128 other = u;
  for (int i = 0; i < (t < 0 ? -t : t); ++i) {
    Uint128& grown = t < 0 ? other : n;
    if (grown > (~Uint128{0}) / 5) return false;
    grown *= 5;
  }
  return n == other;
}

// The digits of a numeral as one integer and its scale; false when they do not fit.
bool digits_of(std::string_view numeral, Uint128& d, int& t) {
  d = 0;
  int fraction = 0;
  bool point = false;
  std::size_t i = numeral[0] == '-' ? 1 : 0;
  for (; i < numeral.size() && numeral[i] != 'e'; ++i) {
    if (numeral[i] == '.') {
      point = true;
      continue;
    }
    if (d > (~Uint128{0}) / 20) return false;
    d = d * 10 + static_cast<unsigned>(numeral[i] - '0');
    fraction += point ? 1 : 0;
  }
  const int exponent =
      i < numeral.size() ? std::atoi(std::string(numeral.substr(i + 1)).c_str()) : 0;
  t = exponent - fraction;
  return true;
}

// The older rules made current: the lower of two equally near numerals of one length where it
// reads back too, then the conventional zero.
std::string as_now(std::string numeral) {
  Real48 x;
  Uint128 d = 0;
  int t = 0;
  if (read(numeral, x) && !x.is_zero() && digits_of(numeral, d, t) && equally_near_below(x, d, t)) {
    const std::string lower = testing_support::neighbour_numeral(numeral, -1);
    Real48 back;
    if (!lower.empty() && read(lower, back) && back == x) numeral = lower;
  }
  const std::size_t sign = numeral[0] == '-' ? 1 : 0;
  if (numeral[sign] == '.') numeral.insert(sign, 1, '0');
  return numeral;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEED COUNT [--as-now]\n", argv[0]);
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 0);
  const long count = std::atol(argv[2]);
  const bool convert = argc > 3 && std::strcmp(argv[3], "--as-now") == 0;
  std::mt19937_64 rng(seed);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  for (long i = 0; i < count; ++i) {
    for (int which = 0; which < 4; ++which) {
      const Real48 value = value_of_class(which, rng);
      const real48::ShortestChars result = real48::to_chars(value);
      std::string numeral(result.chars.data(), result.length);
      if (convert) numeral = as_now(numeral);
      std::printf("%s %s %d\n", testing_support::hex(value).c_str(), numeral.c_str(),
                  result.round_trips ? 1 : 0);
    }
  }
  return 0;
}
