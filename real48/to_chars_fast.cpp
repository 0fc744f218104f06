#include "to_chars_fast.h"

#include <array>
#include <bit>
#include <cassert>

#include "to_chars_estimates.h"
#include "to_chars_exact.h"
#include "to_chars_layout.h"

namespace real48::to_chars_detail {
namespace {

using detail::Magnitude;

// The fast path asks for numerals of up to 14 digits: keys without a tail.
constexpr int FAST_DIGITS = 14;

// The room that the roundings of two double operations leave, in any rounding mode, with some to
// spare: each errs by less than 2^-52 relative.
constexpr double ROUNDINGS = 0x1p-49;

// 1 / 10^k for the reader's powers, so that a range is two products, not two divisions.
constexpr std::array<double, MAX_POW10 + 1> READER_RECIPROCALS = [] {
  std::array<double, MAX_POW10 + 1> reciprocals{};
  for (std::size_t k = 0; k < reciprocals.size(); ++k) reciprocals[k] = 1 / READER_POWERS[k];
  return reciprocals;
}();

// One end of the operands whose scaling as read lands on a value: numerator x 2^e divided by the
// reader's 10^k for k > 0, times 10^-k for k < 0, as it stands for k = 0; with its estimate in
// doubles. The numerator has at most 42 bits, so the estimate is at most two rounded double
// operations away from exact (the product with P or with its rounded reciprocal).
struct End {
  double estimate;
  std::uint64_t numerator;
  int e;
  int k;
};

// The end exactly, as a ceiling: in integers, for the few ends whose estimate lies too near a
// whole number to take the ceiling from it. P = p x 2^f with p of 40 bits; a product stays below
// 2^83, and a quotient's dividend, with the result below 2^62, below 2^103.
[[gnu::noinline]] std::uint64_t exact_ceiling(const End& end) {
  Uint128 a = end.numerator;
  int t = end.e;
  if (end.k != 0) {
    const Magnitude p =
        detail::SCALING_POWERS[static_cast<std::size_t>(end.k < 0 ? -end.k : end.k)].magnitude;
    const int f = p.e - Real48::UNIT_EXPONENT;
    if (end.k < 0) {
      a *= p.significand;
      t += f;
    } else {
      // numerator x 2^(e - f) / p: a divisor past 2^128 leaves a quotient below 1, above 0.
      t -= f;
      if (t >= 0) return static_cast<std::uint64_t>(((a << t) + p.significand - 1) / p.significand);
      constexpr int DIVISOR_ROOM = 128 - Real48::SIGNIFICAND_BITS;
      if (-t >= DIVISOR_ROOM) return 1;
      const Uint128 divisor = Uint128{p.significand} << -t;
      return static_cast<std::uint64_t>((a + divisor - 1) / divisor);
    }
  }
  if (t >= 0) return static_cast<std::uint64_t>(a << t);
  // a is positive and below 2^83: past 127 places it is a fraction above 0.
  if (-t >= 127) return 1;
  return static_cast<std::uint64_t>((a + (Uint128{1} << -t) - 1) >> -t);
}

// The ceiling of an end from 0 to 2^62: from its estimate, which errs by less than ROUNDINGS of
// itself, where no whole number lies that near (or where the estimate is exact); exactly
// otherwise. Through the signed conversions, one instruction each where the unsigned ones are
// not.
[[gnu::always_inline]] inline std::uint64_t ceiling_of(const End& end,
                                                       bool estimate_exact = false) {
  const double r = end.estimate;
  const auto floor = static_cast<std::int64_t>(r);
  const double below = r - static_cast<double>(floor);
  if (estimate_exact) return static_cast<std::uint64_t>(floor + (below > 0 ? 1 : 0));
  const double room = r * ROUNDINGS;
  if (below <= room || 1 - below <= room) [[unlikely]]
    return exact_ceiling(end);
  return static_cast<std::uint64_t>(floor + 1);
}

// The values from the low end up to, not including, the high end whose scaling as read at s lands
// on the value m x 2^q: the scaling is one real_mul or real_div by the reader's power P, which
// rounds the exact product or quotient to the nearest value, halfway cases away from zero, so it
// lands on a value y exactly when the exact result lies from half a unit below y (a quarter of one
// when y is a power of two) up to, not including, half a unit above. So the operand lies within
// [(y - below) / P, (y + above) / P) for a multiplication, and the same times P for a division:
// in quarter units, (4 m - 2 or 1) x 2^(q-2) and (4 m + 2) x 2^(q-2), exact as doubles.
struct Ends {
  End low;
  End high;
};

Ends operands_onto(std::uint64_t m, int q, bool at_power_of_two, int k) {
  const std::uint64_t low = 4 * m - (at_power_of_two ? 1 : 2);
  const std::uint64_t high = 4 * m + 2;
  const double quarter = power_of_two(q - 2);
  Ends ends{{static_cast<double>(low) * quarter, low, q - 2, k},
            {static_cast<double>(high) * quarter, high, q - 2, k}};
  if (k > 0) {
    const double reciprocal = READER_RECIPROCALS[static_cast<std::size_t>(k)];
    ends.low.estimate *= reciprocal;
    ends.high.estimate *= reciprocal;
  } else if (k < 0) {
    const double p = READER_POWERS[static_cast<std::size_t>(-k)];
    ends.low.estimate *= p;
    ends.high.estimate *= p;
  }
  return ends;
}

// The least multiple of 2^u at or above an end, as its multiple of 2^u.
std::uint64_t units_at_or_above(End end, int u) {
  end.estimate /= power_of_two(u);
  end.e -= u;
  return ceiling_of(end);
}

// The whole numbers a from lo to hi whose scaling as read at s lands on the value; false when
// they lie beyond 2^62. Below DEEP_SCALE the scaling divides twice, by 10^36 and then by the
// rest: the intermediate values that the second division takes onto the value come first, as the
// six-byte reals among them, and then the whole numbers that the first division takes onto those.
bool accumulated_range(Binary x, int s, std::uint64_t& lo, std::uint64_t& hi) {
  Ends ends{};
  if (s >= DEEP_SCALE) {
    ends = operands_onto(x.m, x.q, x.m == Real48::LEADING_BIT, s);
  } else {
    const Ends between = operands_onto(x.m, x.q, x.m == Real48::LEADING_BIT, s - DEEP_SCALE);
    // The reals within: the least at or above the low end and the greatest below the high end,
    // on the grid of 40 significant bits; an end near a power of two, where the grid changes,
    // is left to the complete search.
    const int low_exponent = binary_exponent(between.low.estimate);
    const int high_exponent = binary_exponent(between.high.estimate);
    if (low_exponent != high_exponent) return false;
    const int u = low_exponent - (Real48::SIGNIFICAND_BITS - 1);
    const std::uint64_t least = units_at_or_above(between.low, u);
    const std::uint64_t greatest = units_at_or_above(between.high, u) - 1;
    // Only an end within a rounding of the next power of two reaches it: left to the search.
    if (greatest >= EXACT_LIMIT) return false;
    if (least > greatest) {
      lo = 1;
      hi = 0;
      return true;
    }
    // A least real that is a power of two has the finer grid below it.
    ends = {operands_onto(least, u, least == Real48::LEADING_BIT, DEEP_SCALE).low,
            operands_onto(greatest, u, false, DEEP_SCALE).high};
  }
  constexpr double WIDE = 0x1p62;
  if (!(ends.high.estimate < WIDE)) return false;
  // At scale 0 the reader does not scale, and the ends are the exact value and half units.
  const bool exact = s == 0;
  lo = ceiling_of(ends.low, exact);
  hi = ceiling_of(ends.high, exact) - 1;
  return true;
}

// The nearest whole number of 40 significant bits to v, halfway cases up: the rounding of
// real_times_ten and real_add on whole numbers below 2^63.
std::uint64_t rounded_to_significand(std::uint64_t v) {
  const int excess = static_cast<int>(std::bit_width(v)) - Real48::SIGNIFICAND_BITS;
  if (excess <= 0) return v;
  const std::uint64_t half = std::uint64_t{1} << (excess - 1);
  return (v + half) >> excess << excess;
}

// A key of at most 14 digits as the reader accumulates it, in integers: below 2^40 the key
// itself; above, ten times its prefix's accumulated value rounded, then the last digit added and
// rounded. The values stay below 10^14 < 2^47, so a unit is at most 2^7: the guard byte of the
// addition holds the digit whole, ten times a value is exact before its rounding (1.25 times the
// working value drops only a zero bit), and a carry into the next power of two drops only a zero
// bit: each step is a plain rounding of the exact integer. The model (reading.h) gives the same,
// which the debug build checks.
std::uint64_t accumulated_whole(std::uint64_t key) {
  if (key < EXACT_LIMIT) return key;
  const std::uint64_t tens = rounded_to_significand(accumulated_whole(key / 10) * 10);
  const std::uint64_t a = rounded_to_significand(tens + key % 10);
#ifndef NDEBUG
  const Magnitude model = detail::accumulated_key(key);
  assert(a == model.significand << (model.e - Real48::UNIT_EXPONENT));
#endif
  return a;
}

enum class Shape { FOUND, NONE, UNSURE };

// Whether the key a lies nearer to x / 10^s than the key b, or as near and is the smaller: by the
// side of their midpoint, as 2x against (a + b) x 10^s.
bool nearer_key(std::uint64_t a, std::uint64_t b, int s, Binary x) {
  const int side = side_of(Uint128{a} + b, s, {x.m, x.q + 1});
  return a < b ? side >= 0 : side < 0;
}

// The nearest key of 14 digits whose accumulated value lies within [lo, hi]. The keys of one
// 13-digit prefix share ten times its accumulated value, rounded, and differ only in the digit
// added to it, so their values grow with the digit, and those in range are a run of digits whose
// key nearest the value is found at once; prefixes are tried outward from the nearest key's until
// none further out can hold a key as near. A key's value lies within 2.25 units of itself (the
// prefix's unit of error grows tenfold, to 1.25 units of the key, and the step adds one), so only
// the prefixes within 3 units of the range are tried.
Shape nearest_of_fourteen(Binary x, int s, std::uint64_t lo, std::uint64_t hi,
                          std::uint64_t& digits) {
  constexpr std::uint64_t FIRST = 10'000'000'000'000;
  constexpr std::uint64_t LAST = 99'999'999'999'999;
  const int bits = static_cast<int>(std::bit_width(hi));
  const std::uint64_t unit =
      std::uint64_t{1} << (bits > Real48::SIGNIFICAND_BITS ? bits - Real48::SIGNIFICAND_BITS : 0);
  const std::uint64_t reach = 3 * unit + 1;
  const std::uint64_t from = lo > FIRST + reach ? lo - reach : FIRST;
  const std::uint64_t to = hi + reach < LAST ? hi + reach : LAST;
  if (from > to) return Shape::NONE;
  const Uint128 nearest_wide = nearest_digits(x, s);
  if (nearest_wide < FIRST || nearest_wide > LAST) return Shape::UNSURE;
  const auto nearest = static_cast<std::uint64_t>(nearest_wide);
  // The key of the prefix nearest to the value among those in range. Ten times a 13-digit
  // prefix's value is at least 10^13 > 2^43, so its unit is 16 or more and a digit added to it
  // stays below the next power of two: the sum rounds to the ten-fold value for a digit below
  // half a unit, and to one unit more from there (only for a unit of 16, from the digit 8 on).
  const auto best_of_prefix = [&](std::uint64_t prefix, std::uint64_t& key) {
    const std::uint64_t tens = rounded_to_significand(accumulated_whole(prefix) * 10);
    const std::uint64_t tens_unit = std::uint64_t{1}
                                    << (std::bit_width(tens) - Real48::SIGNIFICAND_BITS);
    const std::uint64_t rounds_up_from = tens_unit / 2 < 10 ? tens_unit / 2 : 10;
    const bool low_in = tens >= lo && tens <= hi;
    const bool high_in = rounds_up_from < 10 && tens + tens_unit >= lo && tens + tens_unit <= hi;
    if (!low_in && !high_in) return false;
    const std::uint64_t low = prefix * 10 + (low_in ? 0 : rounds_up_from);
    const std::uint64_t high = prefix * 10 + (high_in ? 9 : rounds_up_from - 1);
    key = nearest < low ? low : nearest > high ? high : nearest;
    assert(accumulated_whole(key) >= lo && accumulated_whole(key) <= hi);
    return true;
  };
  constexpr std::uint64_t MOST_PREFIXES = 40;
  const std::uint64_t middle = nearest / 10;
  bool found = false;
  std::uint64_t best = 0;
  std::uint64_t tried = 0;
  for (std::uint64_t j = 0;; ++j) {
    // The keys of the prefixes j away lie at least 10 (j - 1) + 1 from the nearest key, and a
    // key two further than the best found is farther from the value whatever its fraction.
    const std::uint64_t least_distance = j == 0 ? 0 : 10 * (j - 1) + 1;
    const std::uint64_t best_distance =
        found ? (best > nearest ? best - nearest : nearest - best) : 0;
    if (found && least_distance >= best_distance + 2) break;
    const bool below_open = middle >= j && (middle - j) * 10 + 9 >= from;
    const bool above_open = (middle + j) * 10 <= to;
    if (!below_open && !above_open) break;
    for (const bool below : {true, false}) {
      if (j == 0 && !below) continue;
      if (below ? !below_open : !above_open) continue;
      const std::uint64_t prefix = below ? middle - j : middle + j;
      if (++tried > MOST_PREFIXES) return Shape::UNSURE;
      std::uint64_t key = 0;
      if (!best_of_prefix(prefix, key)) continue;
      if (!found || (key != best && nearer_key(key, best, s, x))) best = key;
      found = true;
    }
  }
  if (!found) return Shape::NONE;
  digits = best;
  return Shape::FOUND;
}

// The numeral of n digits at scale s that reads back to the value and lies nearest to it, of two
// equally near the smaller: its digits d are those whose accumulated value lies within the range
// that the scaling takes onto the value.
//
// Below 2^40 a key is its own accumulated value, so the digits that read back are the range
// itself, and the nearest of them is the nearest digits moved into it. From 2^40 on, a key of 13
// digits accumulates to ten times its exact prefix, rounded, with the last digit added and rounded
// again: within a unit of itself (half a unit for each rounding; the ten-fold prefix is at most
// the value, so its unit is no larger), but not always growing from one prefix to the next. There
// the keys within that reach of the range are tried in the order of their distance from the
// value, of two equally far the smaller first, and the first in range is the one; when none is,
// the shape has no numeral.
Shape nearest_of_shape(Binary x, int n, int s, std::uint64_t& digits) {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  if (!accumulated_range(x, s, lo, hi)) return Shape::UNSURE;
  if (lo > hi) return Shape::NONE;
  const auto first = static_cast<std::uint64_t>(decimal_power(n - 1));
  const auto last = static_cast<std::uint64_t>(decimal_power(n)) - 1;
  if (hi < EXACT_LIMIT) {
    const std::uint64_t from = lo > first ? lo : first;
    const std::uint64_t to = hi < last ? hi : last;
    if (from > to) return Shape::NONE;
    if (from == to) {
      digits = from;
      return Shape::FOUND;
    }
    const Uint128 nearest = nearest_digits(x, s);
    digits = nearest < from ? from : nearest > to ? to : static_cast<std::uint64_t>(nearest);
    return Shape::FOUND;
  }
  if (n == FAST_DIGITS) return nearest_of_fourteen(x, s, lo, hi, digits);
  if (n > FAST_DIGITS) return Shape::UNSURE;
  const int bits = static_cast<int>(std::bit_width(hi));
  const std::uint64_t unit =
      std::uint64_t{1} << (bits > Real48::SIGNIFICAND_BITS ? bits - Real48::SIGNIFICAND_BITS : 0);
  // A unit of the range's top, and one more for the whole numbers at its ends.
  const std::uint64_t reach = unit + 1;
  const std::uint64_t from = lo > first + reach ? lo - reach : first;
  const std::uint64_t to = hi + reach < last ? hi + reach : last;
  if (from > to) return Shape::NONE;
  constexpr std::uint64_t MOST_TRIED = 64;
  if (to - from >= MOST_TRIED) return Shape::UNSURE;
  const auto in_range = [lo, hi](std::uint64_t key) {
    const std::uint64_t a = accumulated_whole(key);
    return a >= lo && a <= hi;
  };
  const Uint128 nearest = nearest_digits(x, s);
  if (nearest <= from || nearest >= to) {
    // All on one side: from the end nearest to the value inward.
    const bool upward = nearest <= from;
    for (std::uint64_t i = 0; i <= to - from; ++i) {
      const std::uint64_t key = upward ? from + i : to - i;
      if (in_range(key)) {
        digits = key;
        return Shape::FOUND;
      }
    }
    return Shape::NONE;
  }
  const auto d = static_cast<std::uint64_t>(nearest);
  if (in_range(d)) {
    digits = d;
    return Shape::FOUND;
  }
  // Above the value the lower neighbour comes first: it is the nearer, or as near and smaller.
  const bool lower_first = side_of(nearest, s, x) >= 0;
  for (std::uint64_t j = 1; d - j >= from || d + j <= to; ++j) {
    const std::uint64_t lower = d - j;
    const std::uint64_t upper = d + j;
    const bool lower_ok = d - from >= j;
    const bool upper_ok = to - d >= j;
    for (int turn = 0; turn < 2; ++turn) {
      const bool take_lower = (turn == 0) == lower_first;
      if (take_lower ? !lower_ok : !upper_ok) continue;
      const std::uint64_t key = take_lower ? lower : upper;
      if (in_range(key)) {
        digits = key;
        return Shape::FOUND;
      }
    }
  }
  return Shape::NONE;
}

// For each decimal exponent k of a value, the digit counts 1 to 14 in the order of their numerals'
// lengths (a numeral of n digits has scale k - n + 1), whether a count shares its length with
// another, and the shortest length of the numerals of 15 digits or more: the first shape with a
// numeral holds the shortest when it is shorter than those. Indexed from the least decimal
// exponent of a value, -39.
constexpr int LEAST_DECIMAL_EXPONENT = -39;

// The digit counts up to which the estimate can rule shapes out: most values have no whole
// number near them below 2^38 at any scale, so their search starts at 11 digits.
constexpr int ESTIMATED = 10;

struct ShapeOrder {
  std::array<int, FAST_DIGITS> digits;
  std::array<bool, FAST_DIGITS + 1> shares_length;  // by digit count
  std::array<int, FAST_DIGITS + 1> length;          // by digit count
  int tail_length;                                  // the shortest of the numerals of more digits
  bool fits;
  // By the fewest digits left after the estimate: the places at the front of the order whose
  // digit counts all lie below it, which the search need not visit one by one.
  std::array<std::size_t, ESTIMATED + 2> skipped;
};

constexpr std::array<ShapeOrder, MAX_SCALE - LEAST_DECIMAL_EXPONENT + 1> SHAPE_ORDERS = [] {
  std::array<ShapeOrder, MAX_SCALE - LEAST_DECIMAL_EXPONENT + 1> orders{};
  for (int k = LEAST_DECIMAL_EXPONENT; k <= MAX_SCALE; ++k) {
    ShapeOrder& order = orders[static_cast<std::size_t>(k - LEAST_DECIMAL_EXPONENT)];
    order.fits = k - FAST_DIGITS + 1 >= MIN_SCALE;
    for (int n = 1; n <= FAST_DIGITS; ++n) {
      const int s = k - n + 1;
      order.length[static_cast<std::size_t>(n)] =
          s >= MIN_SCALE && s <= MAX_SCALE ? layout_of(n, s).length : NO_LAYOUT;
      order.digits[static_cast<std::size_t>(n - 1)] = n;
    }
    order.tail_length = NO_LAYOUT;
    for (int n = FAST_DIGITS + 1; n <= MAX_DIGITS && k - n + 1 >= MIN_SCALE; ++n) {
      order.tail_length = std::min(order.tail_length, layout_of(n, k - n + 1).length);
    }
    // Insertion sort by length, stable, so equal lengths keep the fewer digits first.
    for (std::size_t i = 1; i < order.digits.size(); ++i) {
      for (std::size_t j = i; j > 0; --j) {
        const int a = order.digits[j - 1];
        const int b = order.digits[j];
        if (order.length[static_cast<std::size_t>(a)] <= order.length[static_cast<std::size_t>(b)])
          break;
        order.digits[j - 1] = b;
        order.digits[j] = a;
      }
    }
    for (int fewest = 1; fewest <= ESTIMATED + 1; ++fewest) {
      std::size_t& skipped = order.skipped[static_cast<std::size_t>(fewest)];
      while (skipped < order.digits.size() && order.digits[skipped] < fewest) ++skipped;
    }
    for (int n = 1; n <= FAST_DIGITS; ++n) {
      for (int m = 1; m <= FAST_DIGITS; ++m) {
        if (m != n && order.length[static_cast<std::size_t>(m)] ==
                          order.length[static_cast<std::size_t>(n)]) {
          order.shares_length[static_cast<std::size_t>(n)] = true;
        }
      }
    }
  }
  return orders;
}();

}  // namespace

bool fast_numeral(Real48 value, int sign_length, Numeral& result) {
  const Binary x = binary_of(value);
  const double v = double_of(x);
  // The decimal exponent k, 10^k < value < 10^(k+1), with the value at least 2^-30 of itself away
  // from both powers. Every numeral that reads back lies within 2^-35 of the value, so then all
  // of them lie strictly between the two powers, and a numeral of n digits has scale k - n + 1.
  int k = floor_log10_pow2(binary_exponent(v));
  if (v >= power_of_ten_estimate(k + 1)) ++k;
  assert(k >= LEAST_DECIMAL_EXPONENT && k <= MAX_SCALE);
  constexpr double AWAY = 0x1p-30;
  // The estimates of the powers of ten reach from 10^-38 to 10^74; 10^-39 has none, but the least
  // value, 2^-128 (2.9 x 10^-39), lies far above it.
  const bool above_power = k == LEAST_DECIMAL_EXPONENT || v > power_of_ten_estimate(k) * (1 + AWAY);
  if (!(above_power && v < power_of_ten_estimate(k + 1) * (1 - AWAY))) return false;
  const ShapeOrder& order = SHAPE_ORDERS[static_cast<std::size_t>(k - LEAST_DECIMAL_EXPONENT)];
  if (!order.fits) return false;

  // Where the estimate rules a scale out, it rules out every higher one (see
  // highest_scale_worth_trying): the digit counts below `fewest` have no numeral.
  int fewest = 1;
  for (int n = ESTIMATED; n >= 1; --n) {
    if (no_whole_number_reaches(v, k - n + 1)) {
      fewest = n + 1;
      break;
    }
  }
  // The shapes by length; the first with a numeral holds the shortest. Shapes of one length are
  // weighed as the complete search weighs them, from the highest scale down, a later one taking
  // the place of the best when it is nearer (nearer's rule: or as near and smaller, or exact).
  bool found = false;
  for (std::size_t i = order.skipped[static_cast<std::size_t>(fewest)]; i < order.digits.size();
       ++i) {
    const int n = order.digits[i];
    const int length = order.length[static_cast<std::size_t>(n)];
    if (found && length > result.length - sign_length) break;
    if (n < fewest) continue;
    // A numeral of more digits could be as short, or the token could not hold this one.
    if (length >= order.tail_length || sign_length + length > CAPACITY) return false;
    const int s = k - n + 1;
    std::uint64_t digits = 0;
    const Shape shape = nearest_of_shape(x, n, s, digits);
    if (shape == Shape::UNSURE) return false;
    if (shape == Shape::NONE) continue;
    const Numeral candidate{digits, n, s, sign_length + length};
    if (!found || nearer(candidate, result, x)) result = candidate;
    found = true;
    if (!order.shares_length[static_cast<std::size_t>(n)]) break;
  }
  return found;
}

}  // namespace real48::to_chars_detail
