#include "to_chars_inverse.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "to_chars_estimates.h"
#include "to_chars_grid.h"

namespace real48::to_chars_detail {
namespace {

// A whole number that is a value, as the value.
Real48 real_of_whole(Uint128 n) {
  const int excess = bits_of(n) - Real48::SIGNIFICAND_BITS;
  if (excess <= 0) return exact_real(static_cast<std::uint64_t>(n));
  return Real48::from_fields(false, Real48::UNIT_EXPONENT + excess,
                             static_cast<std::uint64_t>(n >> excess));
}

// ---- What the scaling takes onto the target ---------------------------------------------------

// Every real_mul and real_div gives the value nearest to the exact product or quotient, halfway
// cases away from zero: the guard byte that decides holds the exact half bit (a product's bits
// below it are dropped, a quotient's are the floor). So a scaling lands on a value y exactly when
// the exact result lies from half the gap below y (a quarter of a unit when y is a power of two,
// whose lower neighbour has half its unit) up to, not including, half a unit above y; at the ends
// of the range too, where a result that rounds to exponent 0 reads as zero and one that rounds to
// 2^127 fails. In quarter units of y = m x 2^q those bounds are (4 m - 2 or 1) x 2^(q-2) and
// (4 m + 2) x 2^(q-2).

// An exact bound a x b x 2^e / d: a below 2^42, b and d 40-bit significands or 1, not both
// above 1.
struct Exact {
  std::uint64_t a;
  std::uint64_t b;
  int e;
  std::uint64_t d;
};

// From 2^127 on a number lies beyond every value.
constexpr int BEYOND_BITS = 127;
constexpr Uint128 BEYOND = Uint128{1} << BEYOND_BITS;

// ceil(n / 2^k) for n > 0.
Uint128 ceil_shifted(Uint128 n, int k) {
  if (k <= 0) return n;
  if (k >= BEYOND_BITS + 1) return 1;
  return ((n - 1) >> k) + 1;
}

// ceil(z / 2^j), with j = 0 where that fits and otherwise the least j that brings it within 2^127,
// where z / 2^j is at least 2^86: from 2^40 on the grid is made of whole multiples of units, so
// the values around z are 2^j times those around z / 2^j.
Uint128 ceil_reduced(const Exact& z, int& j) {
  const Uint128 n = Uint128{z.a} * z.b;
  const int bits = bits_of(n) + z.e;
  j = std::max(0, bits - BEYOND_BITS);
  const int e = z.e - j;
  const Uint128 x = e >= 0 ? n << e : ceil_shifted(n, -e);
  if (z.d == 1) return x;
  // A 64-bit division where the dividend allows it, several times as fast as a wide one.
  if (static_cast<std::uint64_t>(x >> 64) == 0) {
    const auto narrow = static_cast<std::uint64_t>(x);
    return narrow / z.d + (narrow % z.d != 0 ? 1 : 0);
  }
  return (x + z.d - 1) / z.d;
}

// A whole value times 2^j, or BEYOND when that passes every value.
Uint128 restored(Uint128 n, int j) {
  if (j == 0) return n;
  return bits_of(n) + j > BEYOND_BITS ? BEYOND : n << j;
}

// The least whole number at or above z that is a value; BEYOND when none is.
Uint128 least_whole_at_or_above(const Exact& z) {
  int j = 0;
  const Uint128 c = ceil_reduced(z, j);
  return restored(grid_ceil(c), j);
}

// The greatest whole number below z that is a value; 0 when none is.
Uint128 greatest_whole_below(const Exact& z) {
  int j = 0;
  const Uint128 c = ceil_reduced(z, j);
  return c == 0 ? 0 : restored(grid_floor(c - 1), j);
}

// A value as m x 2^e, m of 40 bits: the least at or above n x 2^e, or the greatest below it.
struct Grid {
  std::uint64_t m;
  int e;
};

Grid grid_at_or_above(Uint128 n, int e) {
  const int excess = bits_of(n) - Real48::SIGNIFICAND_BITS;
  if (excess <= 0) return {static_cast<std::uint64_t>(n << -excess), e + excess};
  const auto m = static_cast<std::uint64_t>(ceil_shifted(n, excess));
  if (m == EXACT_LIMIT) return {Real48::LEADING_BIT, e + excess + 1};
  return {m, e + excess};
}

Grid grid_below(Uint128 n, int e) {
  const int excess = bits_of(n) - Real48::SIGNIFICAND_BITS;
  const std::uint64_t m = excess <= 0 ? static_cast<std::uint64_t>(n << -excess) - 1
                                      : static_cast<std::uint64_t>(ceil_shifted(n, excess)) - 1;
  const int at = e + excess;
  // Below a power of two the grid is twice as fine.
  if (m < Real48::LEADING_BIT) return {EXACT_LIMIT - 1, at - 1};
  return {m, at};
}

// The bounds of the exact results that round onto m x 2^q, in quarter units.
std::uint64_t quarters_below(std::uint64_t m) {
  return 4 * m - (m == Real48::LEADING_BIT ? 1 : 2);
}

std::uint64_t quarters_beyond(std::uint64_t m) {
  return 4 * m + 2;
}

// The reader's 10^k, 1 <= k <= MAX_POW10, as p x 2^f.
struct Power {
  std::uint64_t p;
  int f;
};

Power reader_power(int k) {
  const detail::Magnitude power = detail::SCALING_POWERS[static_cast<std::size_t>(k)].magnitude;
  return {power.significand, power.e - Real48::UNIT_EXPONENT};
}

constexpr Uint128 LARGEST_WHOLE = Uint128{EXACT_LIMIT - 1}
                                  << (Real48::MAX_EXPONENT - Real48::UNIT_EXPONENT);

// The least whole number at or above z that is a value (`above`), or the greatest below z, from
// its estimate in doubles, which errs by less than 2^-52 of z (one rounded product or quotient of
// exact doubles, and an exact power of two): in units of the grid where z lies, below 2^40, that
// is less than 2^-12 of a unit. False where a whole number lies too near the estimate to tell on
// which side of z, and from 2^126 on, near the largest value.
bool whole_from_estimate(double z, bool above, Uint128& whole) {
  constexpr double ROOM = 0x1p-10;
  constexpr double NEAR_LARGEST = 0x1p126;
  if (!(z < NEAR_LARGEST)) return false;
  const int excess = std::max(0, binary_exponent(z) + 1 - Real48::SIGNIFICAND_BITS);
  // Below 2^40 units: through the signed conversions, one instruction each where the unsigned
  // ones are not.
  const double units = z * power_of_two(-excess);
  const auto whole_units = static_cast<std::int64_t>(units);
  const double fraction = units - static_cast<double>(whole_units);
  if (fraction <= ROOM || fraction >= 1 - ROOM) return false;
  // The next whole number of units above may be 2^40 of them, the next power of two: a value.
  whole = Uint128{static_cast<std::uint64_t>(whole_units + (above ? 1 : 0))} << excess;
  return true;
}

double estimate_of(const Exact& z) {
  const auto exact = [](std::uint64_t n) {
    return static_cast<double>(static_cast<std::int64_t>(n));
  };
  const double product = exact(z.a) * exact(z.b);
  return (z.d == 1 ? product : product / exact(z.d)) * power_of_two(z.e);
}

// The whole numbers from least_whole_at_or_above(low) to greatest_whole_below(beyond), from
// their estimates where those are sure.
Interval wholes_within(const Exact& low, const Exact& beyond) {
  Uint128 lo = 0;
  Uint128 hi = 0;
  if (!whole_from_estimate(estimate_of(low), true, lo)) lo = least_whole_at_or_above(low);
  if (!whole_from_estimate(estimate_of(beyond), false, hi)) hi = greatest_whole_below(beyond);
  lo = std::max<Uint128>(1, lo);
  hi = std::min(LARGEST_WHOLE, hi);
  if (lo > hi) return NO_VALUES;
  return {real_of_whole(lo), real_of_whole(hi), false};
}

// ---- The keys in an interval ------------------------------------------------------------------

// A key of 13 or 14 digits starts with the 12 digits of q, below 10^12 < 2^40, which accumulate
// exactly; the 13th digit d makes the prefix p = 10 q + d accumulate to r(r(10 q) + d), r the
// rounding to the grid (for p below 2^40 that is p itself), and the 14th digit e makes the key
// accumulate to r(T + e), T = r(10 x that). T is at least 10^13 > 2^43, of a unit of 16 or more, so
// r(T + e) is T, except that with a unit of 16 (T below 2^44) it is T + 16 from e = 8 on. So the
// keys of one q are found from r(10 q) alone: the second digits whose prefix accumulates into a
// range are a run, by the rounding's monotony, and the last digits follow from the range of T.
constexpr std::uint64_t LEAST_Q = 100'000'000'000;
constexpr std::uint64_t GREATEST_Q = 999'999'999'999;
constexpr std::uint64_t UNIT_SIXTEEN_BELOW = std::uint64_t{1} << 44;

// The prefix digits d, 0 to 9, that take r(10 q) + d into a range of twice-values [low, beyond),
// as a run from `first` to `last` (empty when first > last).
struct Digits {
  std::int64_t first;
  std::int64_t last;
};

Digits digits_into(std::int64_t tens, std::int64_t low, std::int64_t beyond) {
  // 2 (tens + d) >= low and 2 (tens + d) < beyond, halved with the ceiling.
  return {std::max<std::int64_t>(0, (low - 2 * tens + 1) >> 1),
          std::min<std::int64_t>(9, ((beyond - 2 * tens + 1) >> 1) - 1)};
}

// The accumulated values of 13-digit prefixes as twice-values: [low, beyond) for the rounding of
// r(10 q) + d, from the values c to h; `empty` when none.
struct PrefixRange {
  std::int64_t low;
  std::int64_t beyond;
  bool empty;
};

PrefixRange prefix_range(std::uint64_t c, std::uint64_t h) {
  c = std::max<std::uint64_t>(c, 1);
  if (c > h) return {0, 0, true};
  return {static_cast<std::int64_t>(twice_lowest(c)), static_cast<std::int64_t>(twice_beyond(h)),
          false};
}

// The keys 10 p + e for p from first_p to last_p and e from first_e to last_e: the greatest at or
// below the pivot and the least above it, offered to the result.
void offer_keys(std::int64_t first_p, std::int64_t last_p, std::int64_t first_e,
                std::int64_t last_e, std::uint64_t pivot, Keys& keys) {
  if (first_p > last_p || first_e > last_e) return;
  const auto ip = static_cast<std::int64_t>(pivot);
  if (10 * first_p + first_e <= ip) {
    const std::int64_t p = std::min(last_p, (ip - first_e) / 10);
    const auto key = static_cast<std::uint64_t>(std::min(10 * p + last_e, ip));
    if (!keys.has_below || key > keys.below) keys.below = key;
    keys.has_below = true;
  }
  if (10 * last_p + last_e > ip) {
    const std::int64_t least = ip + 1 - last_e;
    const std::int64_t p = std::max(first_p, least <= 0 ? first_p : (least + 9) / 10);
    const auto key = static_cast<std::uint64_t>(std::max(10 * p + first_e, ip + 1));
    if (!keys.has_above || key < keys.above) keys.above = key;
    keys.has_above = true;
  }
}

}  // namespace

Keys keys_in(std::uint64_t lo, std::uint64_t hi, int digits, std::uint64_t pivot) {
  Keys keys;
  lo = std::max<std::uint64_t>(lo, 1);
  if (lo > hi) return keys;
  // The ranges of the prefix's accumulated value: for 13 digits the range itself; for 14, those
  // whose T is a value within the range (the last digits 0 to 7 keep T) and those whose T, with 16
  // more below 2^44, is (the last digits 8 and 9).
  PrefixRange keeping{0, 0, true};
  PrefixRange rounding_up{0, 0, true};
  if (digits < KEY_DIGITS) {
    keeping = prefix_range(lo, hi);
  } else {
    const std::uint64_t c = grid_ceil(lo);
    const std::uint64_t h = grid_floor(hi);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (before_ten(c, h, a, b)) keeping = prefix_range(a, b);
    // T + 16 is at least 2^43 + 16; below that the range holds no such value.
    constexpr std::uint64_t UP = 16;
    const std::uint64_t c_up = c <= UNIT_SIXTEEN_BELOW ? grid_ceil(std::max(c, UP + 1) - UP) : c;
    if (h >= UP) {
      const std::uint64_t h_up = grid_floor(h < UNIT_SIXTEEN_BELOW ? h - UP : h);
      if (before_ten(c_up, h_up, a, b)) rounding_up = prefix_range(a, b);
    }
  }
  if (keeping.empty && rounding_up.empty) return keys;
  // r(10 q) lies within 8 of 10 q (10 q is below 10^13 < 2^44, of a unit of at most 16), and
  // r(10 q) + d within 9 of r(10 q): so q lies within these bounds, with a little to spare.
  const std::int64_t low = std::min(keeping.empty ? rounding_up.low : keeping.low,
                                    rounding_up.empty ? keeping.low : rounding_up.low);
  const std::int64_t beyond = std::max(keeping.empty ? rounding_up.beyond : keeping.beyond,
                                       rounding_up.empty ? keeping.beyond : rounding_up.beyond);
  constexpr std::int64_t SPARE = 20;
  const auto first_q = static_cast<std::int64_t>(
      std::max<std::int64_t>(static_cast<std::int64_t>(LEAST_Q), (low / 2 - SPARE) / 10));
  const auto last_q = static_cast<std::int64_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(GREATEST_Q), (beyond / 2 + SPARE) / 10));
  const auto offer_q = [&](std::int64_t q) {
    const auto tens = static_cast<std::int64_t>(grid_rounded(static_cast<std::uint64_t>(q) * 10));
    if (!keeping.empty) {
      const Digits d = digits_into(tens, keeping.low, keeping.beyond);
      if (digits < KEY_DIGITS) {
        offer_keys(q, q, d.first, d.last, pivot, keys);
      } else {
        offer_keys(10 * q + d.first, 10 * q + d.last, 0, 7, pivot, keys);
      }
    }
    if (!rounding_up.empty) {
      const Digits d = digits_into(tens, rounding_up.low, rounding_up.beyond);
      offer_keys(10 * q + d.first, 10 * q + d.last, 8, 9, pivot, keys);
    }
  };
  // The keys of one q form a block of consecutive keys, the blocks in the order of q: outward
  // from the pivot's block, the first block with a key on a side holds the nearest on that side.
  const auto pivot_q = static_cast<std::int64_t>(pivot / (digits < KEY_DIGITS ? 10 : 100));
  for (std::int64_t q = std::min(last_q, pivot_q); q >= first_q && !keys.has_below; --q) offer_q(q);
  for (std::int64_t q = std::max(first_q, pivot_q); q <= last_q && !keys.has_above; ++q) {
    offer_q(q);
  }
#ifndef NDEBUG
  for (const bool below : {true, false}) {
    if (below ? !keys.has_below : !keys.has_above) continue;
    const detail::Magnitude a = detail::accumulated_key(below ? keys.below : keys.above);
    const std::uint64_t whole = a.significand << (a.e - Real48::UNIT_EXPONENT);
    assert(whole >= lo && whole <= hi && "a key found outside its range");
  }
#endif
  return keys;
}

Interval accumulated_for(Real48 target, double target_double, int scale) {
  if (no_whole_number_reaches(target_double, scale)) return NO_VALUES;
  const Binary y = binary_of(target);
  if (scale == 0) {
    // Read unscaled: the target itself, when it is a whole number.
    if (y.q < 0 &&
        (y.q <= -Real48::SIGNIFICAND_BITS || (y.m & ((std::uint64_t{1} << -y.q) - 1)) != 0))
      return NO_VALUES;
    return {target, target, false};
  }
  const std::uint64_t low = quarters_below(y.m);
  const std::uint64_t beyond = quarters_beyond(y.m);
  if (scale > 0) {
    // Multiplied by P: the operand lies within the bounds over P.
    const Power power = reader_power(scale);
    return wholes_within({low, 1, y.q - 2 - power.f, power.p},
                         {beyond, 1, y.q - 2 - power.f, power.p});
  }
  if (scale >= DEEP_SCALE) {
    // Divided by P: the operand lies within the bounds times P.
    const Power power = reader_power(-scale);
    return wholes_within({low, power.p, y.q - 2 + power.f, 1},
                         {beyond, power.p, y.q - 2 + power.f, 1});
  }
  // Divided by 10^36 and then by the rest: first the values that the second division takes onto
  // the target, then the whole numbers that the first takes onto those.
  const Power rest = reader_power(DEEP_SCALE - scale);
  const Grid c = grid_at_or_above(Uint128{low} * rest.p, y.q - 2 + rest.f);
  const Grid h = grid_below(Uint128{beyond} * rest.p, y.q - 2 + rest.f);
  if (c.e > h.e || (c.e == h.e && c.m > h.m)) return NO_VALUES;
  const Power first = reader_power(-DEEP_SCALE);
  return wholes_within({quarters_below(c.m), first.p, c.e - 2 + first.f, 1},
                       {quarters_beyond(h.m), first.p, h.e - 2 + first.f, 1});
}

namespace {

// The least value from 2^40 on, and the largest value, as m x 2^q.
constexpr Binary LEAST_FROM_2_40{Real48::LEADING_BIT, 1};
constexpr Binary LARGEST_BINARY{EXACT_LIMIT - 1, Real48::MAX_EXPONENT - Real48::UNIT_EXPONENT};

constexpr bool below(Binary a, Binary b) {
  return a.q < b.q || (a.q == b.q && a.m < b.m);
}

// The values from lo to hi, each raised or lowered onto the range from 2^40 to the largest value;
// false when none is left.
bool within_from_2_40(Grid c, Grid h, Binary& lo, Binary& hi) {
  lo = {c.m, c.e};
  hi = {h.m, h.e};
  if (below(lo, LEAST_FROM_2_40)) lo = LEAST_FROM_2_40;
  if (below(LARGEST_BINARY, hi)) hi = LARGEST_BINARY;
  return !below(hi, lo);
}

}  // namespace

bool accumulated_from_2_40(Binary target, int scale, Binary& lo, Binary& hi) {
  assert(scale <= 0);
  if (scale == 0) {
    // Read unscaled: the target itself, a whole number from 2^40 on.
    lo = hi = target;
    return !below(target, LEAST_FROM_2_40);
  }
  const std::uint64_t low = quarters_below(target.m);
  const std::uint64_t beyond = quarters_beyond(target.m);
  Power power = reader_power(scale >= DEEP_SCALE ? -scale : DEEP_SCALE - scale);
  Grid c = grid_at_or_above(Uint128{low} * power.p, target.q - 2 + power.f);
  Grid h = grid_below(Uint128{beyond} * power.p, target.q - 2 + power.f);
  if (scale < DEEP_SCALE) {
    // Divided by 10^36 first: the values that the second division takes onto the target, and then
    // the operands of the first.
    if (c.e > h.e || (c.e == h.e && c.m > h.m)) return false;
    power = reader_power(-DEEP_SCALE);
    const Grid first_c =
        grid_at_or_above(Uint128{quarters_below(c.m)} * power.p, c.e - 2 + power.f);
    h = grid_below(Uint128{quarters_beyond(h.m)} * power.p, h.e - 2 + power.f);
    c = first_c;
  }
  return within_from_2_40(c, h, lo, hi);
}

namespace {

// One multiplication by ten taken back on both ends. From 2^40 on every value is a whole number
// m x 2^q. An exact bound of ten times one, (quarters_below or quarters_beyond of m) x 2^(q-2),
// over ten is (that x 2 / 5) x 2^(q-4), of 40 bits when that x 2 lies below 2^40 x 5, and otherwise
// (that / 5) x 2^(q-3).
void ten_back(Binary& lo, Binary& hi) {
  constexpr std::uint64_t FIVE_UNITS = 5 * EXACT_LIMIT;
  // The least value whose ten-fold rounds to lo or above.
  const std::uint64_t x = quarters_below(lo.m);
  if (2 * x < FIVE_UNITS) {
    lo = {(2 * x + 4) / 5, lo.q - 4};
    if (lo.m == EXACT_LIMIT) lo = {Real48::LEADING_BIT, lo.q + 1};
  } else {
    lo = {(x + 4) / 5, lo.q - 3};
  }
  // The greatest value whose ten-fold rounds to hi or below: the greatest below the bound.
  const std::uint64_t y = quarters_beyond(hi.m);
  hi = 2 * y <= FIVE_UNITS ? Binary{(2 * y + 4) / 5 - 1, hi.q - 4}
                           : Binary{(y + 4) / 5 - 1, hi.q - 3};
}

// The values below 2^40 are left out: every key of 14 digits accumulates to 10^13 or more, and so
// do the values that its tail passes through. False when no value is left.
bool from_2_40(Binary& lo, Binary hi) {
  if (below(lo, LEAST_FROM_2_40)) lo = LEAST_FROM_2_40;
  return !below(hi, lo);
}

constexpr bool same(Binary a, Binary b) {
  return a.m == b.m && a.q == b.q;
}

}  // namespace

bool before_tens(Binary& lo, Binary& hi, int count) {
  // Both ends only fall, and a low end that falls below 2^40 stays there: raised to 2^40 it would
  // fall below it again at the next step. So the ends are raised to 2^40 once, at the end, the
  // steps in between going on below it as on the grid above; an interval that empties on the way
  // stays empty, each end's step being monotone. (Raised on the way, the ends end the same: a
  // raised low end falls below 2^40 again, and a high end below it leaves nothing.)
  for (int i = 0; i < count; ++i) {
    if (below(hi, lo)) return false;
    ten_back(lo, hi);
  }
  return from_2_40(lo, hi);
}

bool TailSteps::back_to_keys(int n, Binary& lo, Binary& hi) {
  const Binary accumulated_lo = lo;
  const Binary accumulated_hi = hi;
  bool reaches = false;
  if (n_ == n - 1) {
    ten_back(lo, hi);
    reaches = from_2_40(lo, hi);
    if (reaches && !below(lo, lo_) && !below(hi_, hi) && !reaches_) {
      reaches = false;
    } else if (reaches && same(lo, lo_) && same(hi, hi_)) {
      lo = keys_lo_;
      hi = keys_hi_;
    } else if (reaches) {
      reaches = before_tens(lo, hi, n - 1 - KEY_DIGITS);
    }
  } else {
    reaches = before_tens(lo, hi, n - KEY_DIGITS);
  }
  n_ = n;
  lo_ = accumulated_lo;
  hi_ = accumulated_hi;
  reaches_ = reaches;
  keys_lo_ = lo;
  keys_hi_ = hi;
  return reaches;
}

Interval before_tens(Interval after, int count) {
  Binary lo = binary_of(after.lo);
  Binary hi = binary_of(after.hi);
  if (!before_tens(lo, hi, count)) return NO_VALUES;
  return {Real48::from_fields(false, lo.q + Real48::UNIT_EXPONENT, lo.m),
          Real48::from_fields(false, hi.q + Real48::UNIT_EXPONENT, hi.m), false};
}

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

Keys keys_in(Interval span, int digits, std::uint64_t pivot) {
  Keys keys;
  const auto first_key = static_cast<std::uint64_t>(decimal_power(digits - 1));
  const auto last_key = static_cast<std::uint64_t>(decimal_power(digits)) - 1;
  const auto offer = [&keys, pivot](std::uint64_t key) {
    if (key <= pivot) {
      keys.has_below = true;
      keys.below = key;
    } else if (!keys.has_above) {
      keys.has_above = true;
      keys.above = key;
    }
  };
  // Below 2^40 the accumulated value is the key itself, and keys of up to 12 digits lie below
  // 10^12 < 2^40.
  constexpr int EXACT_KEY_DIGITS = 12;
  if (digits <= EXACT_KEY_DIGITS || real_compare(span.hi, exact_real(EXACT_LIMIT - 1)) <= 0) {
    const Uint128 lo = std::max<Uint128>(ceil_integer(span.lo), first_key);
    const Uint128 hi = std::min<Uint128>(floor_integer(span.hi), last_key);
    if (lo > hi) return keys;
    const auto lo_key = static_cast<std::uint64_t>(lo);
    const auto hi_key = static_cast<std::uint64_t>(hi);
    if (lo_key <= pivot) offer(std::min(hi_key, pivot));
    if (hi_key > pivot) offer(std::max(lo_key, pivot + 1));
    return keys;
  }
  // From 13 digits on the keys are found by their first twelve digits. No key of 14 digits
  // accumulates to 2^47 or more.
  constexpr Uint128 ABOVE_EVERY_KEY = Uint128{1} << 48;
  return keys_in(static_cast<std::uint64_t>(std::min(ceil_integer(span.lo), ABOVE_EVERY_KEY)),
                 static_cast<std::uint64_t>(std::min(floor_integer(span.hi), ABOVE_EVERY_KEY)),
                 digits, pivot);
}

}  // namespace real48::to_chars_detail
