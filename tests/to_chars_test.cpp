// Text out: the shortest numeral that reads back, against the reader itself and against an
// independent brute-force search; the exact expansion against exact arithmetic on big integers.
//
// The seed is fixed; REAL48_SEED=<number> replays another one, and every failure names it.

#include "real48/to_chars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "real48/parse_real.h"
#include "real48/real48.h"
#include "support/real48_classes.h"
#include "support/real48_reference.h"
#include "support/test_seed.h"
#include "to_chars_common.h"
#include "to_chars_estimates.h"
#include "to_chars_grid.h"
#include "to_chars_inverse.h"
#include "to_chars_layout.h"

namespace {

using real48::Real48;
using testing_support::Big;
using testing_support::Decimal;
using testing_support::hex;
using testing_support::make;
using testing_support::pattern;
using testing_support::TWO_POW_39;
using testing_support::TWO_POW_40;

// Millions in the release suite; the sanitizers make every call some times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SLOWDOWN = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int SLOWDOWN = 2;
#else
constexpr int SLOWDOWN = 1;
#endif
#else
constexpr int SLOWDOWN = 1;
#endif

std::uint64_t test_seed() {
  return testing_support::test_seed(0x5eed4803);
}

std::optional<Real48> read(std::string_view text) {
  const real48::ParsedReal parsed = real48::parse_real(text);
  if (!parsed.ok() || parsed.left != 0) return std::nullopt;
  return parsed.value;
}

// Collects failures so that a fault reports a handful of values, not a million.
class Failures {
 public:
  ~Failures() { EXPECT_EQ(count_, 0) << count_ << " values failed"; }
  template <class What>
  void check(bool ok, What what) {
    if (ok) return;
    if (++count_ <= 10) ADD_FAILURE() << what();
  }

 private:
  int count_ = 0;
};

// What every result must satisfy: it fits the reader's token, reads without a byte left, and reads
// back to the value exactly when it says so. An unreachable value's numeral is the shortest of a
// value that is reachable.
void check_result(Failures& failures, Real48 value) {
  const real48::ShortestChars result = real48::to_chars(value);
  const std::string text(result.view());
  const std::optional<Real48> back = read(text);
  const std::size_t length = testing_support::reader_form(text).size();
  failures.check(length >= 1 && length <= real48::SHORTEST_CHARS_CAPACITY && back,
                 [&] { return hex(value) + " gave \"" + text + "\", which does not read"; });
  // The conventional form: a "0" before a leading point, and a NUL after the text.
  const std::size_t sign = value.is_negative() && !value.is_zero() ? 1 : 0;
  failures.check(
      text.size() > sign && text[sign] != '.' && result.chars[result.length] == '\0',
      [&] { return hex(value) + " gave \"" + text + "\", not in the conventional form"; });
  if (!back) return;
  if (result.round_trips) {
    failures.check(identical(*back, value), [&] {
      return hex(value) + " gave \"" + text + "\", which reads back as " + hex(*back);
    });
    return;
  }
  const real48::ShortestChars other = real48::to_chars(*back);
  failures.check(!identical(*back, value) && other.round_trips && other.view() == text, [&] {
    return hex(value) + " is called unreachable, but \"" + text + "\" is not the numeral of " +
           hex(*back);
  });
}

std::vector<std::uint64_t> structured_significands() {
  // The ends of the binade, single bits above the leading one and single holes below all ones
  // (halfway cases of the reader's roundings), and alternating bits.
  std::vector<std::uint64_t> significands = {TWO_POW_39,
                                             TWO_POW_39 + 1,
                                             TWO_POW_40 - 1,
                                             TWO_POW_40 - 2,
                                             TWO_POW_39 | 0x5555555555,
                                             TWO_POW_39 | 0x2aaaaaaaaa};
  for (const int bit : {0, 1, 7, 8, 9, 15, 16, 20, 31, 32, 37, 38}) {
    significands.push_back(TWO_POW_39 | std::uint64_t{1} << bit);
    significands.push_back((TWO_POW_40 - 1) ^ std::uint64_t{1} << bit);
  }
  return significands;
}

TEST(ToChars, KnownValues) {
  const std::pair<const char*, const char*> rows[] = {
      {"00 00 00 00 00 00", "0"},
      {"81 00 00 00 00 00", "1"},
      {"81 00 00 00 00 80", "-1"},
      {"80 00 00 00 00 00", "0.5"},  // ".5" as the reader counts it, with the conventional zero
      {"80 00 00 00 00 80", "-0.5"},
      {"82 00 00 00 00 e0", "-3.5"},
      {"87 00 00 00 00 48", "100"},
      {"8a 00 00 00 00 7a", "1e3"},            // one byte shorter than "1000"
      {"8b 00 00 00 00 16", "1200"},           // as short as "12e2", which has an exponent
      {"a2 00 00 f9 02 15", "10e9"},           // 10^10: as short as "1e10", of the lower scale
      {"a5 00 80 75 84 5f", "120e9"},          // as short as "12e10", of the lower scale
      {"a8 ff ff ff ff 7f", "1099511627775"},  // 2^40 - 1, the last whole number read exactly
      {"8e 00 00 00 e4 40", "12345"},
      {"7d cd cc cc cc 4c", "0.1"},    // the reader's 0.1, not the exact tenth
      {"79 71 3d 0a d7 23", "0.005"},  // ".005" is as short as "5e-3", and has no exponent
      {"76 8d 97 6e 12 03", "5e-4"},   // shorter than ".0005"
      {"a8 00 10 a5 d4 68", "1e12"},
      {"ff b5 50 99 76 16", "1e38"},
      {"b9 1a d3 a5 4d 5b", "1234567890125e5"},  // what the reader makes of 123456789012345678
      {"01 ff 27 1e ab 02", "3e-39"},
      // Halfway between two numerals of the shortest length, both reading back: the smaller.
      {"a5 02 70 2e 80 29", "91000000000.2"},   // 91000000000.25
      {"88 00 00 e0 cd 14", "148.8041992187"},  // 148.80419921875
      {"9f 00 fe ff ff 7f", "2147483647"},
      {"a0 00 00 00 00 80", "-2147483648"},
      // Powers of two, whose neighbour below lies across the binade at half the distance.
      {"b2 00 00 00 00 00", "562949953421400"},
      {"b3 00 00 00 00 00", "1125899906842800"},
      {"b9 00 00 00 00 00", "720575940379e5"},
      {"ba 00 00 00 00 00", "1441151880758e5"},
      {"bc 00 00 00 00 00", "5764607523033e5"},
      // The lowest bit of the fraction set: no whole number, however near to one.
      {"81 01 00 00 00 00", "1.000000000002"},
      {"83 01 00 00 00 00", "4.00000000001"},
      // Found only at the lowest scale of the search.
      {"08 49 0f c8 ef 5a", "643396977633399999999999999.99999999999e-63"},
      {"03 d2 b5 e1 32 6a", "21507759008689999999999999.99999999999e-63"},
      {"06 5b c0 42 83 6f", "175966168525299999999999999.99999999999e-63"},
  };
  for (const auto& [bytes, text] : rows) {
    const real48::ShortestChars result = real48::to_chars(pattern(bytes));
    EXPECT_EQ(result.view(), text) << bytes;
    EXPECT_TRUE(result.round_trips) << bytes;
  }
}

// Values whose every numeral of up to 19 digits fails to read back: a 14-digit key and a tail of
// six digits or more, the tail the nearest numeral's own, all nines or all zeros, in each layout;
// and values without any numeral, which take that of their nearest neighbour with one.
TEST(ToChars, NumeralsOfTwentyDigitsOrMore) {
  const std::vector<std::tuple<std::string, std::string, bool>> rows = {
      {"89 ad 5c 30 09 7e", "508.071788391399999999", true},
      {"da b3 cf 32 e5 65", "1111705487678799999999999999.9999", true},
      {"0a 02 1b 47 44 d0", "-24481634105031765922e-55", true},
      {"d5 d7 1f a3 02 3a", "2810908203685916445141e4", true},
      {"8f 75 4c 94 09 6d", "30340.789645819999999999999999999", true},
      {"be cb 59 91 4d 7c", "4545086771402113024.000", true},  // its first 19 digits do not
      {"c4 26 a0 b3 ae ea", "-270570418419783434240.0", true},
      {"d5 45 57 5b 8b cc", "-3090987013555e13", false},
      {"88 97 3e 6d 57 74", "244.3415106884", false},
  };
  for (const auto& [bytes, text, round_trips] : rows) {
    const real48::ShortestChars result = real48::to_chars(pattern(bytes));
    EXPECT_EQ(result.view(), text) << bytes;
    EXPECT_EQ(result.round_trips, round_trips) << bytes;
  }
}

// Patterns with exponent 0 are zero whatever their other bytes; they read back as the one zero.
TEST(ToChars, EveryZeroPatternIsZero) {
  for (const char* bytes : {"00 00 00 00 00 80", "00 ff ff ff ff ff", "00 01 00 00 00 00"}) {
    const real48::ShortestChars result = real48::to_chars(pattern(bytes));
    EXPECT_EQ(result.view(), "0") << bytes;
    EXPECT_TRUE(result.round_trips) << bytes;
  }
}

TEST(ToChars, StructuredValuesReadBack) {
  Failures failures;
  int unreachable = 0;
  for (int e = 1; e <= 255; ++e) {
    for (const std::uint64_t m : structured_significands()) {
      for (const bool negative : {false, true}) {
        const Real48 value = make(negative, e, m);
        check_result(failures, value);
        unreachable += real48::to_chars(value).round_trips ? 0 : 1;
      }
    }
  }
  // Unreachable values are rare; a search that gives up early would call many of them so.
  EXPECT_LT(unreachable, 20);
}

TEST(ToChars, RandomValuesReadBack) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  constexpr int VALUES = 2'000'000 / SLOWDOWN;
  int unreachable = 0;
  for (int i = 0; i < VALUES; ++i) {
    const std::uint64_t bits = rng();
    const Real48 value = make((bits >> 63) != 0, 1 + static_cast<int>((bits >> 40) % 255), bits);
    check_result(failures, value);
    unreachable += real48::to_chars(value).round_trips ? 0 : 1;
  }
  EXPECT_LT(unreachable, VALUES / 1000);
}

// The premise of the search: digits past the fourteenth significant one change nothing that the
// reader accumulates, they only multiply it by ten, so a numeral reads as its first fourteen
// significant digits followed by zeros, wherever its point and whatever its exponent. Fourteen is
// the least such count: past the thirteenth a digit still counts.
TEST(ToChars, DigitsPastTheFourteenthOnlyMultiplyByTen) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const auto digits = [&rng](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + rng() % 10);
    return text;
  };
  // Whole numerals of at most 38 digits stay below the largest value.
  const auto numeral = [&](std::size_t leading_zeros, const std::string& significant,
                           std::size_t point, int exponent) {
    const std::string text = std::string(leading_zeros, '0') + significant;
    const std::size_t at = std::min(point, text.size());
    return text.substr(0, at) + "." + text.substr(at) + "e" + std::to_string(exponent);
  };
  Failures failures;
  int thirteen_differ = 0;
  for (int i = 0; i < 20'000; ++i) {
    const std::size_t key_digits = i % 2 == 0 ? 14 : 13;
    const std::string key = std::to_string(1 + rng() % 9) + digits(key_digits - 1);
    const std::size_t tail = 1 + rng() % (38 - key_digits);
    const std::size_t zeros = rng() % 4;
    const std::size_t point = rng() % (zeros + key_digits + tail + 1);
    const int exponent = static_cast<int>(rng() % 41) - 20;
    const std::string text = numeral(zeros, key + digits(tail), point, exponent);
    const std::string zeroed = numeral(zeros, key + std::string(tail, '0'), point, exponent);
    const std::optional<Real48> a = read(text);
    const std::optional<Real48> b = read(zeroed);
    if (key_digits == 13) {
      thirteen_differ += a != b ? 1 : 0;
      continue;
    }
    failures.check(a == b, [&] { return "\"" + text + "\" and \"" + zeroed + "\" read apart"; });
  }
  EXPECT_GT(thirteen_differ, 0);
}

// floor(log10(2^e)) as the search computes it, against exact powers over its whole domain.
TEST(ToChars, FloorLog10OfPowersOfTwoIsExact) {
  using real48::to_chars_detail::floor_log10_pow2;
  using real48::to_chars_detail::FLOOR_LOG10_POW2_DOMAIN;
  // 2^e lies within [10^k, 10^(k+1)); for e < 0, 2^-e is no power of ten, so its k is
  // -k(2^-e) - 1.
  Big two_power(1);
  Big ten_power(1);
  int k = 0;
  for (int e = 0; e <= FLOOR_LOG10_POW2_DOMAIN; ++e) {
    Big next_ten = ten_power;
    next_ten.multiply(10);
    while (compare(next_ten, two_power) <= 0) {
      ten_power = next_ten;
      next_ten.multiply(10);
      ++k;
    }
    EXPECT_EQ(floor_log10_pow2(e), k) << e;
    if (e > 0) {
      EXPECT_EQ(floor_log10_pow2(-e), -k - 1) << -e;
    }
    two_power.multiply(2);
  }
}

// ---------------------------------------------------------------------------------------------
// The brute force: numerals near the value at every scale, written in every layout the reader
// takes, each read by the reader.

// The text of these digits with f of them after the point (or the point before f - n leading
// zeros) and an exponent for the rest of the scale.
std::string layout(const std::string& digits, int scale, int f) {
  const int n = static_cast<int>(digits.size());
  std::string text;
  if (f == 0) {
    text = digits;
  } else if (f < n) {
    text = digits.substr(0, static_cast<std::size_t>(n - f)) + "." +
           digits.substr(static_cast<std::size_t>(n - f));
  } else {
    text = "." + std::string(static_cast<std::size_t>(f - n), '0') + digits;
  }
  if (scale + f != 0) text += "e" + std::to_string(scale + f);
  return text;
}

// The writer against the plain text above, in the layout the search chose: digits of every count
// (in one block and past it, the point at every place, leading zeros), both signs, and no byte
// written past the room it is given.
TEST(ToChars, WritesEveryShapeInItsLayout) {
  using namespace real48::to_chars_detail;
  constexpr std::size_t GUARD = 16;
  for (int n = 1; n <= MAX_DIGITS; ++n) {
    // A digit dropped, doubled or moved shows in the distinct ones; a lost carry in the nines.
    std::string counting;
    for (int i = 0; i < n; ++i) counting += static_cast<char>('0' + (i + 1) % 10);
    std::string one_and_zeros(static_cast<std::size_t>(n), '0');
    one_and_zeros.front() = '1';
    // Thirty-nine nines pass 2^128; no numeral's digits come near them.
    const std::string nines(static_cast<std::size_t>(n < MAX_DIGITS ? n : 0), '9');
    for (const std::string& digits : {counting, one_and_zeros, nines}) {
      if (digits.empty()) continue;
      Uint128 value = 0;
      for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
      for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
        const Layout chosen = layout_of(n, s);
        if (chosen.length == NO_LAYOUT) continue;
        const std::string text = layout(digits, s, chosen.fraction_digits);
        for (const bool negative : {false, true}) {
          std::string expected = negative ? "-" : "";
          if (text.front() == '.') expected += '0';
          expected += text;
          std::array<char, NUMERAL_ROOM + GUARD> out{};
          out.fill('#');
          const std::size_t length = write_numeral(Numeral{value, n, s, 0}, negative, out.data());
          EXPECT_EQ(std::string_view(out.data(), length), expected) << digits << " at scale " << s;
          EXPECT_EQ(std::string_view(out.data() + NUMERAL_ROOM, GUARD), std::string(GUARD, '#'));
        }
      }
    }
  }
}

// The shortest texts of these digits at this scale, trying every place of the point that leaves
// an exponent the reader takes: usually one, two where a point and an exponent tie (".005" and
// "5e-3"). Only the count of digits matters, so the choice is remembered.
std::vector<std::string> shortest_layouts(const std::string& digits, int scale) {
  static std::map<std::pair<std::size_t, int>, std::vector<int>> best_fractions;
  const auto [at, added] = best_fractions.try_emplace({digits.size(), scale});
  if (added) {
    std::size_t best = 1000;
    for (int f = 0; f <= 63; ++f) {
      if (scale + f < -63 || scale + f > 63) continue;
      const std::size_t length = layout(digits, scale, f).size();
      if (length < best) at->second.clear();
      if (length <= best) {
        best = length;
        at->second.push_back(f);
      }
    }
  }
  std::vector<std::string> texts;
  for (const int f : at->second) texts.push_back(layout(digits, scale, f));
  return texts;
}

struct Found {
  std::string text;
  Decimal value;
};

// Every numeral of at most `limit` bytes near the value that reads back to it, at every scale
// the reader takes: the integers within `window` of value / 10^s, and beyond 14 digits those
// whose first 14 digits are within `window` of the value's, with the rest all zeros, all nines or
// the value's own.
std::vector<Found> numerals_near(Real48 value, std::size_t limit, int window) {
  std::vector<Found> found;
  const long double x = std::fabs(static_cast<long double>(real48::to_double(value)));
  const std::string sign = value.is_negative() ? "-" : "";
  for (int s = -74; s <= 38; ++s) {
    const long double d = x / std::pow(10.0L, s);
    if (d < 0.5L || d > 1e39L) continue;
    const auto center = static_cast<testing_support::Uint128>(d + 0.5L);
    const int n = static_cast<int>(testing_support::decimal(center).size());
    if (sign.size() + shortest_layouts(testing_support::decimal(center), s)[0].size() > limit + 1)
      continue;
    testing_support::Uint128 unit = 1;
    for (int i = 14; i < n; ++i) unit *= 10;
    const testing_support::Uint128 key = center / unit;
    for (int offset = -window; offset <= window; ++offset) {
      if (offset < 0 && key < static_cast<testing_support::Uint128>(-offset) + 1) continue;
      const testing_support::Uint128 k = key + static_cast<testing_support::Uint128>(offset);
      std::vector<testing_support::Uint128> candidates = {k * unit};
      if (unit > 1) candidates.push_back(k * unit + unit - 1);
      if (offset == 0 && unit > 1) candidates.push_back(center);
      for (const testing_support::Uint128 digits : candidates) {
        for (const std::string& layout : shortest_layouts(testing_support::decimal(digits), s)) {
          const std::string text = sign + layout;
          if (text.size() > limit) continue;
          const std::optional<Real48> back = read(text);
          if (back && identical(*back, value)) found.push_back({text, {Big(digits), s}});
        }
      }
    }
  }
  return found;
}

// No numeral shorter than the result reads back; of those as short, none lies nearer, none as
// near is smaller in magnitude, and none of the same value does without an exponent where the
// result has one. Lengths count in the reader's syntax, where a leading point stands alone.
void check_shortest(Failures& failures, Real48 value, int window) {
  const real48::ShortestChars result = real48::to_chars(value);
  const std::string text(result.view());
  const std::string ours_read = testing_support::reader_form(text);
  const Decimal ours = testing_support::decimal_of_numeral(text);
  for (const Found& other : numerals_near(value, ours_read.size(), window)) {
    failures.check(result.round_trips && other.text.size() >= ours_read.size(), [&] {
      return hex(value) + " gave \"" + text + "\", but \"" + other.text + "\" reads back";
    });
    if (other.text.size() != ours_read.size()) continue;
    const int nearer = testing_support::compare_distance(ours, other.value, value);
    failures.check(nearer <= 0, [&] {
      return hex(value) + " gave \"" + text + "\", but \"" + other.text + "\" is nearer";
    });
    if (nearer != 0) continue;
    const int smaller = testing_support::compare(ours, other.value);
    failures.check(smaller <= 0, [&] {
      return hex(value) + " gave \"" + text + "\", but \"" + other.text +
             "\" is as near and smaller";
    });
    const auto has_exponent = [](std::string_view t) { return t.find('e') != t.npos; };
    failures.check(smaller != 0 || !has_exponent(ours_read) || has_exponent(other.text), [&] {
      return hex(value) + " gave \"" + text + "\", but \"" + other.text +
             "\" is as short without an exponent";
    });
  }
}

TEST(ToChars, NoShorterOrNearerNumeralReadsBack) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  for (int e = 1; e <= 255; e += 2) {
    for (const std::uint64_t m : {TWO_POW_39, TWO_POW_40 - 1, TWO_POW_39 | 0x5555555555}) {
      check_shortest(failures, make(false, e, m), 40);
    }
  }
  const int values = 1500 / SLOWDOWN;
  for (int i = 0; i < values; ++i) {
    const std::uint64_t bits = rng();
    check_shortest(failures,
                   make((bits >> 63) != 0, 1 + static_cast<int>((bits >> 40) % 255), bits), 300);
  }
  // Values halfway between two numerals of one scale, where of two equally near the smaller must
  // be written.
  for (int i = 0; i < values; ++i) {
    check_shortest(failures, testing_support::halfway_value(rng()), 40);
  }
  // Short numerals: values read from a few digits, where many shorter lengths are tried.
  for (int i = 0; i < values; ++i) {
    const std::string text =
        std::to_string(rng() % 100000) + "e" + std::to_string(static_cast<int>(rng() % 60) - 40);
    if (const std::optional<Real48> value = read(text); value && !value->is_zero()) {
      check_shortest(failures, *value, 40);
    }
  }
}

// Values with no numeral: the brute force finds none either, and every value nearer than the one
// whose numeral is given is unreachable too.
TEST(ToChars, UnreachableValuesGetTheNearestReachableOne) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  int checked = 0;
  for (int i = 0; i < 4'000'000 / SLOWDOWN && checked < 40 / SLOWDOWN + 1; ++i) {
    const std::uint64_t bits = rng();
    const Real48 value = make(false, 1 + static_cast<int>((bits >> 40) % 255), bits);
    const real48::ShortestChars result = real48::to_chars(value);
    if (result.round_trips) continue;
    ++checked;
    failures.check(numerals_near(value, real48::SHORTEST_CHARS_CAPACITY, 300).empty(), [&] {
      return hex(value) + " is called unreachable, but the brute force reads it back";
    });
    const Real48 back = *read(result.view());
    const testing_support::Fields v = testing_support::fields_of(value);
    const testing_support::Fields b = testing_support::fields_of(back);
    // Walk from the value towards the one given; everything strictly between is unreachable, and
    // so is everything as near on the other side.
    const bool up = real48::real_compare(back, value) > 0;
    testing_support::Fields f = v;
    int steps = 0;
    for (;;) {
      if (up) {
        f = testing_support::fields_of(testing_support::one_unit_above(make(false, f.e, f.m)));
      } else {
        f = f.m == TWO_POW_39 ? testing_support::Fields{false, f.e - 1, TWO_POW_40 - 1}
                              : testing_support::Fields{false, f.e, f.m - 1};
      }
      if (f.e == b.e && f.m == b.m) break;
      ++steps;
      failures.check(!real48::to_chars(make(false, f.e, f.m)).round_trips, [&] {
        return hex(value) + " got the numeral of " + hex(back) + ", but " +
               hex(make(false, f.e, f.m)) + " lies nearer and reads back";
      });
    }
    EXPECT_LT(steps, 1000);
  }
  EXPECT_GT(checked, 0);
}

// ---------------------------------------------------------------------------------------------
// The reader's steps run backwards: every range that the search computes holds values that the
// step takes where it should, from its lowest to its highest, and the neighbours outside it do
// not land there; where it finds none, the values near the estimate do not land either.

namespace search = real48::to_chars_detail;

constexpr Real48 TWO_POW_40_VALUE =
    Real48::from_fields(false, Real48::UNIT_EXPONENT + 1, TWO_POW_39);

// The whole numbers next to a whole number: below 2^40 one apart, from there on neighbours.
Real48 whole_below(Real48 a) {
  if (real48::real_compare(a, TWO_POW_40_VALUE) > 0) return search::next_down(a);
  return search::exact_real(static_cast<std::uint64_t>(search::floor_integer(a)) - 1);
}

Real48 whole_above(Real48 a) {
  if (real48::real_compare(a, search::exact_real(TWO_POW_39)) >= 0) return search::next_up(a);
  return search::exact_real(static_cast<std::uint64_t>(search::floor_integer(a)) + 1);
}

// The value nearest below a positive double of the values' range, and `count` of its neighbours
// on either side.
std::vector<Real48> values_around(double y, int count) {
  int e = 0;
  const double f = std::frexp(y, &e);
  Real48 a =
      Real48::from_fields(false, e - Real48::SIGNIFICAND_BITS + Real48::UNIT_EXPONENT,
                          static_cast<std::uint64_t>(std::ldexp(f, Real48::SIGNIFICAND_BITS)));
  for (int i = 0; i < count && a != search::SMALLEST; ++i) a = search::next_down(a);
  std::vector<Real48> around;
  for (int i = 0; i <= 2 * count && a != search::LARGEST; ++i, a = search::next_up(a)) {
    around.push_back(a);
  }
  return around;
}

bool lands(Real48 a, int scale, Real48 target) {
  const real48::ScaledReal r = real48::detail::scaled_as_read(a, scale);
  return !r.out_of_range && identical(r.value, target);
}

// Where `count` multiplications by ten take a value against [lo, hi]: -1, 0 or 1, a failure above.
int after_tens(Real48 a, int count, Real48 lo, Real48 hi) {
  for (int i = 0; i < count; ++i) {
    const real48::RealResult next = real48::real_times_ten(a);
    if (next.overflow) return 1;
    a = next.value;
  }
  return real48::real_compare(a, lo) < 0 ? -1 : real48::real_compare(a, hi) > 0 ? 1 : 0;
}

TEST(ToCharsInverse, ScalingRangesHoldTheWholeNumbersThatLand) {
  Failures failures;
  for (const int e : {1, 2, 3, 40, 100, 128, 129, 130, 168, 169, 200, 250, 253, 254, 255}) {
    for (const std::uint64_t m : structured_significands()) {
      const Real48 target = make(false, e, m);
      for (int s = real48::detail::MIN_SCALE; s <= real48::detail::MAX_POW10; ++s) {
        const search::Interval r = search::accumulated_for(target, search::double_of(target), s);
        const auto where = [&] { return hex(target) + " at scale " + std::to_string(s); };
        if (!r.empty) {
          failures.check(lands(r.lo, s, target) && lands(r.hi, s, target),
                         [&] { return where() + ": an end of the range does not land"; });
          const bool below_lands =
              r.lo != real48::real_from_integer(1) && lands(whole_below(r.lo), s, target);
          const bool above_lands = r.hi != search::LARGEST && lands(whole_above(r.hi), s, target);
          failures.check(!below_lands && !above_lands,
                         [&] { return where() + ": a whole number beside the range lands"; });
          continue;
        }
        const double y = search::double_of(target) / std::pow(10.0, s);
        if (!(y >= 1 && y < 0x1p126)) continue;
        for (const Real48 a : values_around(y < 0x1p40 ? std::floor(y) : y, 12)) {
          if (real48::real_compare(a, real48::real_from_integer(1)) < 0) continue;
          const Real48 whole =
              real48::real_compare(a, TWO_POW_40_VALUE) < 0
                  ? search::exact_real(static_cast<std::uint64_t>(search::floor_integer(a)))
                  : a;
          failures.check(!lands(whole, s, target),
                         [&] { return where() + ": no range, but " + hex(whole) + " lands"; });
        }
      }
    }
  }
}

TEST(ToCharsInverse, TensRangesHoldTheValuesThatReachTheInterval) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    // From 2^44, whose values have preimages from 2^40 on, to the largest value.
    const int e = Real48::UNIT_EXPONENT + 5 + static_cast<int>((bits >> 40) % 83);
    const Real48 lo = make(false, e, bits);
    Real48 hi = lo;
    for (int w = static_cast<int>(bits >> 56 & 7); w > 0 && hi != search::LARGEST; --w) {
      hi = search::next_up(hi);
    }
    const int count = 1 + static_cast<int>(bits >> 60 & 3);
    const search::Interval r = search::before_tens({lo, hi, false}, count);
    const auto where = [&] { return hex(lo) + ".." + hex(hi) + " after " + std::to_string(count); };
    if (!r.empty) {
      failures.check(after_tens(r.lo, count, lo, hi) == 0 && after_tens(r.hi, count, lo, hi) == 0,
                     [&] { return where() + ": an end of the range misses"; });
      const bool below_reaches =
          r.lo != TWO_POW_40_VALUE && after_tens(search::next_down(r.lo), count, lo, hi) == 0;
      const bool above_reaches = after_tens(search::next_up(r.hi), count, lo, hi) == 0;
      failures.check(!below_reaches && !above_reaches,
                     [&] { return where() + ": a value beside the range reaches"; });
      continue;
    }
    // Values below 2^40 are not asked for: no key of 14 digits accumulates to one.
    for (const Real48 a : values_around(search::double_of(lo) / std::pow(10.0, count), 12)) {
      if (real48::real_compare(a, TWO_POW_40_VALUE) < 0) continue;
      failures.check(after_tens(a, count, lo, hi) != 0,
                     [&] { return where() + ": no range, but " + hex(a) + " reaches"; });
    }
  }
}

// The keys from first to last that lie in range, by trying each: the greatest at or below the pivot
// and the least above it.
template <class InRange>
search::Keys keys_by_trial(std::uint64_t first, std::uint64_t last, std::uint64_t pivot,
                           InRange in_range) {
  std::vector<std::uint64_t> in;
  for (std::uint64_t key = first; key <= last; ++key) {
    if (in_range(key)) in.push_back(key);
  }
  const auto above = std::upper_bound(in.begin(), in.end(), pivot);
  search::Keys keys;
  keys.has_below = above != in.begin();
  keys.below = keys.has_below ? *(above - 1) : 0;
  keys.has_above = above != in.end();
  keys.above = keys.has_above ? *above : 0;
  return keys;
}

// The long path weighs the shapes of a key and a tail one digit count after another, each one scale
// down, and takes the way back of the shape before where the two meet: the keys' ranges must be
// those of the whole way back, shapes left out on the way included.
TEST(ToCharsInverse, TailStepsTakeTheWholeWayBack) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t bits = rng();
    const Real48 target = make(false, 1 + static_cast<int>((bits >> 40) % 255), bits);
    const search::Binary x = search::binary_of(target);
    const int first_scale = -static_cast<int>(bits >> 48 & 15);
    search::TailSteps steps;
    for (int n = search::KEY_DIGITS + 1; n <= search::MAX_DIGITS; ++n) {
      const int s = first_scale - (n - search::KEY_DIGITS - 1);
      if (s < search::MIN_SCALE) break;
      // About one shape in eight is left out, as the long path leaves out those it has ruled out.
      if ((rng() & 7) == 0) continue;
      search::Binary lo{};
      search::Binary hi{};
      if (!search::accumulated_from_2_40(x, s, lo, hi)) continue;
      search::Binary whole_lo = lo;
      search::Binary whole_hi = hi;
      const bool whole = search::before_tens(whole_lo, whole_hi, n - search::KEY_DIGITS);
      const bool kept = steps.back_to_keys(n, lo, hi);
      failures.check(
          kept == whole && (!whole || (lo.m == whole_lo.m && lo.q == whole_lo.q &&
                                       hi.m == whole_hi.m && hi.q == whole_hi.q)),
          [&] { return hex(target) + " with " + std::to_string(n) + " digits: another range"; });
    }
  }
}

// Against every key within a thousand of one whose accumulated value the span lies around: no key
// further away accumulates within 2.3 units of it, a unit being at most 128 there.
TEST(ToCharsInverse, KeysOfThirteenAndFourteenDigitsAreTheNearestInTheSpan) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  constexpr std::uint64_t WINDOW = 1000;
  for (int i = 0; i < 2000 / SLOWDOWN; ++i) {
    const int digits = 13 + static_cast<int>(rng() % 2);
    const auto first = static_cast<std::uint64_t>(search::decimal_power(digits - 1));
    const auto last = static_cast<std::uint64_t>(search::decimal_power(digits)) - 1;
    const std::uint64_t middle = first + WINDOW + rng() % (last - first - 2 * WINDOW);
    // A span of a few values around the middle key's, or beside it.
    Real48 lo = real48::detail::accumulated_key_value(middle);
    const int shift = static_cast<int>(rng() % 7) - 3;
    for (int k = 0; k < shift; ++k) lo = search::next_up(lo);
    for (int k = 0; k > shift; --k) lo = search::next_down(lo);
    Real48 hi = lo;
    for (int w = static_cast<int>(rng() % 4); w > 0; --w) hi = search::next_up(hi);
    const std::uint64_t pivot = middle - 40 + rng() % 81;
    const search::Keys keys = search::keys_in({lo, hi, false}, digits, pivot);
    const auto expected =
        keys_by_trial(middle - WINDOW, middle + WINDOW, pivot, [&](std::uint64_t key) {
          const Real48 a = real48::detail::accumulated_key_value(key);
          return real48::real_compare(a, lo) >= 0 && real48::real_compare(a, hi) <= 0;
        });
    failures.check(keys.has_below == expected.has_below && keys.has_above == expected.has_above &&
                       (!keys.has_below || keys.below == expected.below) &&
                       (!keys.has_above || keys.above == expected.above),
                   [&] {
                     return std::to_string(digits) + " digits in " + hex(lo) + ".." + hex(hi) +
                            " around the pivot " + std::to_string(pivot) + ": found " +
                            std::to_string(keys.below) + " and " + std::to_string(keys.above) +
                            ", the keys are " + std::to_string(expected.below) + " and " +
                            std::to_string(expected.above);
                   });
  }
}

// The nearest keys around the pivot in the values [c, h] that keys_around or thirteen_keys_around
// found, against every key from first to last.
template <class Accumulated>
void check_keys_around(Failures& failures, const real48::to_chars_detail::KeysAround& keys,
                       std::uint64_t first, std::uint64_t last, std::uint64_t c, std::uint64_t h,
                       std::uint64_t pivot, Accumulated accumulated) {
  const auto expected = keys_by_trial(first, last, pivot, [&](std::uint64_t key) {
    const std::uint64_t value = accumulated(key);
    return value >= c && value <= h;
  });
  const std::string where =
      std::to_string(c) + ".." + std::to_string(h) + " around " + std::to_string(pivot);
  failures.check(
      keys.below == (expected.has_below ? expected.below : 0) &&
          keys.above == (expected.has_above ? expected.above : real48::to_chars_detail::NO_KEY),
      [&] {
        return where + ": found " + std::to_string(keys.below) + " and " +
               std::to_string(keys.above) + ", the keys are " + std::to_string(expected.below) +
               " and " + std::to_string(expected.above);
      });
}

// A range of accumulated values for the key tests: around the value of a middle key, anywhere from
// first to last half the time and within two windows of one of the edges otherwise, three units
// wide at most or, one time in four, `wide` units; and a pivot near the middle key.
struct KeyRange {
  std::uint64_t middle;
  std::uint64_t c;
  std::uint64_t h;
  std::uint64_t pivot;
  std::string where() const {
    return std::to_string(c) + ".." + std::to_string(h) + " around " + std::to_string(pivot);
  }
};

template <std::size_t EDGES, class Accumulated>
KeyRange random_key_range(std::mt19937_64& rng, int i, std::uint64_t first, std::uint64_t last,
                          const std::array<std::uint64_t, EDGES>& edges, std::uint64_t window,
                          std::uint64_t wide, Accumulated accumulated) {
  namespace grid = real48::to_chars_detail;
  const std::uint64_t middle =
      std::clamp(i % 2 == 0 ? first + rng() % (last - first)
                            : edges[rng() % edges.size()] - 2 * window + rng() % (4 * window),
                 first, last);
  const std::uint64_t a = accumulated(middle);
  const std::uint64_t unit = grid::unit_at(a);
  const std::uint64_t lo = a - 5 * unit + rng() % (8 * unit);
  const std::uint64_t hi = lo + rng() % ((i % 4 == 1 ? wide : 3) * unit);
  // Near the first or last key the window reaches past it, where no pivot may lie.
  const std::uint64_t pivot = std::clamp(middle - 60 + rng() % 121, first, last);
  return {middle, grid::grid_ceil(lo), grid::grid_floor(hi), pivot};
}

// Against every key within 1500 of one whose accumulated value the range lies around (a key
// accumulates within 2.25 units of itself, a unit being at most 128, and the range reaches at most
// six units from the middle key's value), with middle keys anywhere and where the steps change
// their unit: T at 2^44, 2^45 and 2^46, a prefix's value at 2^41, 2^42 and 2^43. Only ranges of a
// prefix's value across 2^43 may be left unsure.
TEST(ToCharsGrid, KeysAroundAreTheNearestInTheRange) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  namespace grid = real48::to_chars_detail;
  const auto accumulated = [](std::uint64_t key) {
    const real48::detail::Magnitude a = real48::detail::accumulated_key(key);
    return a.significand << (a.e - Real48::UNIT_EXPONENT);
  };
  constexpr std::uint64_t WINDOW = 1500;
  constexpr std::uint64_t UNSURE_NEAR = (std::uint64_t{1} << 43) * 10;
  const std::array<std::uint64_t, 7> edges = {std::uint64_t{1} << 44,
                                              std::uint64_t{1} << 45,
                                              std::uint64_t{1} << 46,
                                              UNSURE_NEAR / 4,
                                              UNSURE_NEAR / 2,
                                              UNSURE_NEAR,
                                              grid::FIRST_KEY + 2 * WINDOW};
  for (int i = 0; i < 3000 / SLOWDOWN; ++i) {
    const KeyRange range =
        random_key_range(rng, i, grid::FIRST_KEY, grid::LAST_KEY, edges, WINDOW, 3, accumulated);
    const grid::KeysAround keys = grid::keys_around(range.c, range.h, range.pivot);
    if (keys.unsure) {
      failures.check(
          range.middle + 2 * WINDOW > UNSURE_NEAR && range.middle < UNSURE_NEAR + 2 * WINDOW,
          [&] { return range.where() + ": unsure"; });
      continue;
    }
    check_keys_around(failures, keys, std::max(range.middle - WINDOW, grid::FIRST_KEY),
                      std::min(range.middle + WINDOW, grid::LAST_KEY), range.c, range.h,
                      range.pivot, accumulated);
  }
}

// The same for keys of 13 digits, whose accumulated values (of units 1 to 16) lie within two
// units of the key: against every key within 1500 of the middle one, for ranges of up to three
// units and, a quarter of the time, of forty, with middle keys anywhere, at both ends of the
// digits and where the steps change their unit (2^40, 2^41, 2^42, 2^43). Only ranges across 2^43
// may be left unsure.
TEST(ToCharsGrid, ThirteenKeysAroundAreTheNearestInTheRange) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  namespace grid = real48::to_chars_detail;
  const auto accumulated = [](std::uint64_t key) {
    if (key < real48::detail::EXACT_LIMIT) return key;
    const real48::detail::Magnitude a = real48::detail::accumulated_key(key);
    return a.significand << (a.e - Real48::UNIT_EXPONENT);
  };
  constexpr std::uint64_t WINDOW = 1500;
  constexpr std::uint64_t UNSURE_FROM = grid::DIGIT_ROUNDS_UP_FROM;
  const std::array<std::uint64_t, 6> edges = {
      grid::FIRST_THIRTEEN, std::uint64_t{1} << 40, std::uint64_t{1} << 41, std::uint64_t{1} << 42,
      UNSURE_FROM,          grid::LAST_THIRTEEN};
  for (int i = 0; i < 3000 / SLOWDOWN; ++i) {
    const KeyRange range = random_key_range(rng, i, grid::FIRST_THIRTEEN, grid::LAST_THIRTEEN,
                                            edges, WINDOW, 40, accumulated);
    const std::uint64_t middle = range.middle;
    const std::uint64_t c = range.c;
    const std::uint64_t h = range.h;
    const grid::KeysAround keys = grid::thirteen_keys_around(c, h, range.pivot);
    const auto where = [&] { return range.where(); };
    if (keys.unsure) {
      failures.check(c < UNSURE_FROM + grid::ROUNDING_UP && h >= UNSURE_FROM,
                     [&] { return where() + ": unsure"; });
      continue;
    }
    check_keys_around(failures, keys, std::max(middle - WINDOW, grid::FIRST_THIRTEEN),
                      std::min(middle + WINDOW, grid::LAST_THIRTEEN), c, h, range.pivot,
                      accumulated);
    // Below 2^43 each end of the interval, from its own bound: the first key in the window to
    // accumulate to c or more, and the last to accumulate to h or less.
    if (h >= UNSURE_FROM || middle < grid::FIRST_THIRTEEN + WINDOW) continue;
    std::uint64_t least = 0;
    std::uint64_t greatest = 0;
    for (std::uint64_t key = middle + WINDOW; key >= middle - WINDOW; --key) {
      const std::uint64_t value = accumulated(key);
      if (value >= c) least = key;
      if (value <= h && greatest == 0) greatest = key;
    }
    failures.check(grid::least_key_reaching(c) == least && grid::greatest_key_within(h) == greatest,
                   [&] {
                     return where() + ": the ends " + std::to_string(grid::least_key_reaching(c)) +
                            " and " + std::to_string(grid::greatest_key_within(h)) + ", not " +
                            std::to_string(least) + " and " + std::to_string(greatest);
                   });
  }
}

// ---------------------------------------------------------------------------------------------
// The exact expansion.

TEST(ToExactChars, KnownValues) {
  const std::pair<const char*, const char*> rows[] = {
      {"00 00 00 00 00 00", "0"},
      {"00 ff 00 00 00 80", "0"},
      {"81 00 00 00 00 80", "-1"},
      {"80 00 00 00 00 00", "0.5"},
      {"82 00 00 00 00 e0", "-3.5"},
      {"7d cd cc cc cc 4c", "0.1000000000000227373675443232059478759765625"},
      {"59 00 00 00 00 00", "0.0000000000009094947017729282379150390625"},  // 2^-40
      {"ff ff ff ff ff 7f", "170141183460314489226776631181521715200"},
      {"a8 00 10 a5 d4 68", "1000000000000"},
  };
  for (const auto& [bytes, text] : rows) {
    EXPECT_EQ(real48::to_exact_chars(pattern(bytes)).view(), text) << bytes;
  }
}

// The digits of an exact expansion, read back as a decimal: the integer part without leading zeros
// (one "0" below 1), the fraction without trailing zeros.
std::optional<Decimal> exact_decimal(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (integer.empty() || (integer.size() > 1 && integer[0] == '0')) return std::nullopt;
  if (point != std::string_view::npos && (fraction.empty() || fraction.back() == '0')) {
    return std::nullopt;
  }
  for (const std::string_view part : {integer, fraction}) {
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return Decimal{Big::from_digits(std::string(integer) + std::string(fraction)),
                 -static_cast<int>(fraction.size())};
}

void check_exact(Failures& failures, Real48 value, std::size_t& longest) {
  const real48::ExactChars result = real48::to_exact_chars(value);
  const std::string text(result.view());
  longest = std::max(longest, text.size());
  const std::optional<Decimal> decimal = exact_decimal(text);
  failures.check(decimal && (text[0] == '-') == value.is_negative() &&
                     testing_support::compare_with(*decimal, value) == 0,
                 [&] { return hex(value) + " expanded as \"" + text + "\""; });
}

TEST(ToExactChars, EqualsTheValueDigitForDigit) {
  const std::uint64_t seed = test_seed();
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  Failures failures;
  std::size_t longest = 0;
  for (int e = 1; e <= 255; ++e) {
    for (const std::uint64_t m : structured_significands()) {
      check_exact(failures, make(true, e, m), longest);
    }
  }
  for (int i = 0; i < 100'000 / SLOWDOWN; ++i) {
    const std::uint64_t bits = rng();
    check_exact(failures, make((bits >> 63) != 0, 1 + static_cast<int>((bits >> 40) % 255), bits),
                longest);
  }
  // The smallest exponent with an odd significand and a sign is the longest expansion.
  EXPECT_EQ(longest, real48::EXACT_CHARS_CAPACITY);
}

}  // namespace
