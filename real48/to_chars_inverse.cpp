#include "to_chars_inverse.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "real48/double.h"
#include "to_chars_estimates.h"

namespace real48::to_chars_detail {
namespace {

// ---- Walking to the interval ------------------------------------------------------------------

// No walk takes more steps than this. Every start lies within 16 units of the interval it walks
// to: it comes from undoing a scaling with the opposite one (two roundings of half a unit, and
// the power's own error of at most 2^-37 relative, 8 units of a 40-bit significand, twice), from
// the value nearest the estimate in doubles (nearer still), or from a whole number beside the
// estimate. And an interval spans few values: a division by a power of ten maps at most three
// neighbours onto one quotient. 64 is four times the distance of the start; over millions of values
// no walk has taken more than 10 steps. Reaching it means that a start is wrong, which the debug
// build reports; otherwise the walk goes on to the end, so that a wrong start costs time and never
// hides an interval.
constexpr int WALK_LIMIT = 64;

void count_step(int& walked) {
  ++walked;
  assert(walked <= WALK_LIMIT && "a walk to the interval went past its bound");
}

// Where a step takes a value: its order against lo and against hi.
struct Sides {
  int lo;
  int hi;
};

// From a non-zero start whose sides are known; `sides` gives them for any value.
template <class SidesOf>
Interval preimage_from(SidesOf sides, Real48 start, Sides at_start) {
  // The least value that the step takes to lo or above, and where it takes it.
  Real48 a = start;
  Sides at_a = at_start;
  int walked = 0;
  if (at_a.lo < 0) {
    do {
      if (a == LARGEST) return NO_VALUES;
      count_step(walked);
      a = next_up(a);
      at_a = sides(a);
    } while (at_a.lo < 0);
  } else {
    while (a != SMALLEST) {
      const Real48 down = next_down(a);
      const Sides at_down = sides(down);
      if (at_down.lo < 0) break;
      count_step(walked);
      a = down;
      at_a = at_down;
    }
  }
  if (at_a.hi > 0) return NO_VALUES;
  // The greatest value that the step takes to hi or below.
  Real48 b = a;
  for (walked = 0; b != LARGEST && sides(next_up(b)).hi <= 0; b = next_up(b)) count_step(walked);
  return {a, b, false};
}

template <class SidesOf>
Interval preimage(SidesOf sides, Real48 start) {
  const Real48 a = start.is_zero() ? SMALLEST : start;
  return preimage_from(sides, a, sides(a));
}

// Whether a whole number lies within 16 units of the value. What the reader accumulates is
// always a whole number, and the interval sought lies within 16 units of its start (see
// WALK_LIMIT), so below 2^40 most scales are ruled out here without a walk.
bool near_whole_number(Real48 a) {
  constexpr std::uint64_t NEAR = 16;
  const int fraction_bits = Real48::UNIT_EXPONENT - a.exponent();
  if (fraction_bits <= 0) return true;
  if (fraction_bits >= 64) return false;
  const std::uint64_t one = std::uint64_t{1} << fraction_bits;
  const std::uint64_t fraction = a.significand() & (one - 1);
  return std::min(fraction, one - fraction) <= NEAR;
}

// ---- Whole numbers on the grid of 40 significant bits ------------------------------------------

// From 2^40 on every value is a whole number, a multiple of its unit 2^(w - 40) for a number of w
// bits, and below 2^40 every whole number is a value. On whole numbers the reader's steps are
// exact results rounded to that grid, halfway cases up: ten times a value is 1.25 times its
// working value, which the guard byte holds whole (see times_ten_rounded), and a digit added to a
// value below 2^48 lies at most 44 places below it, which the guard byte holds too. So what a step
// takes into a range of whole numbers is a range found by a division, not by a walk.

template <class Whole>
int bits_of(Whole n) {
  if constexpr (sizeof(Whole) > sizeof(std::uint64_t)) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0) return 64 + static_cast<int>(std::bit_width(high));
  }
  return static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

// The unit of the grid where n lies.
template <class Whole>
Whole unit_at(Whole n) {
  const int excess = bits_of(n) - Real48::SIGNIFICAND_BITS;
  return excess > 0 ? Whole{1} << excess : Whole{1};
}

// The greatest value at or below n, and the least at or above it (which may be the next power of
// two, a value too).
template <class Whole>
Whole grid_floor(Whole n) {
  return n & ~(unit_at(n) - 1);
}

template <class Whole>
Whole grid_ceil(Whole n) {
  const Whole below = grid_floor(n);
  return below == n ? n : below + unit_at(n);
}

// The value nearest to n, halfway cases up: the rounding of the reader's steps on whole numbers.
template <class Whole>
Whole grid_rounded(Whole n) {
  const Whole unit = unit_at(n);
  return (n + unit / 2) & ~(unit - 1);
}

// A rounding takes an exact whole result z into the values from c to h (each a value or below
// 2^40, c at least 1) exactly when 2z lies within [low, beyond): from half the gap below c (a
// power of two has its lower neighbour at half its unit) up to, not including, half a unit above h.
template <class Whole>
Whole twice_lowest(Whole c) {
  return 2 * c - unit_at(c - 1);
}

template <class Whole>
Whole twice_beyond(Whole h) {
  return 2 * h + unit_at(h);
}

// The whole numbers b that one rounded multiplication by ten takes into [c, h], both values (or
// below 2^40) with c at least 1: 20 b within [twice_lowest(c), twice_beyond(h)). False when the
// range is empty. Values below 2^40 with fraction bits are not whole numbers and not among them.
template <class Whole>
bool before_ten(Whole c, Whole h, Whole& lo, Whole& hi) {
  if (c > h) return false;
  constexpr Whole TWENTY = 20;
  lo = grid_ceil((twice_lowest(c) + TWENTY - 1) / TWENTY);
  hi = grid_floor((twice_beyond(h) + TWENTY - 1) / TWENTY - 1);
  return lo <= hi;
}

// A whole number that is a value, as the value.
Real48 real_of_whole(Uint128 n) {
  const int excess = bits_of(n) - Real48::SIGNIFICAND_BITS;
  if (excess <= 0) return exact_real(static_cast<std::uint64_t>(n));
  return Real48::from_fields(false, Real48::UNIT_EXPONENT + excess,
                             static_cast<std::uint64_t>(n >> excess));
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

// The keys of 13 or 14 digits whose accumulated value lies within the whole numbers lo to hi.
Keys long_keys_in(std::uint64_t lo, std::uint64_t hi, int digits, std::uint64_t pivot) {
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

}  // namespace

Interval accumulated_for(Real48 target, double target_double, int scale) {
  if (no_whole_number_reaches(target_double, scale)) return NO_VALUES;
  const TargetSide side{target, target_double, scale};
  const auto sides = [&side](Real48 a) {
    const int o = side(a);
    return Sides{o, o};
  };
  const double y = undone(target_double, scale);
  constexpr double WHOLE_NUMBERS_ONLY = 0x1p39 * (1 + 0x1p-30);
  constexpr double FAR_BELOW_LARGEST = 0x1p120;
  if (y >= WHOLE_NUMBERS_ONLY && y <= FAR_BELOW_LARGEST) {
    // Every value from 2^39 on is a whole number, so no start is ruled out, and the walk from
    // the value nearest the estimate ends where it ends from the real scalings' start: the step
    // is monotone, and both starts lie within 16 units of the answer (see WALK_LIMIT).
    return preimage(sides, real_from_double(y).value);
  }
  if (y < WHOLE_NUMBERS_ONLY) {
    // The whole numbers on either side of the estimate: if the step takes them below and above
    // the target, by monotony no whole number reaches it. If it takes one of them to the target,
    // the walk may start there: the start below lies within a few units of it (the two scalings
    // by one power undo each other up to their roundings), so it is no case the start rules out,
    // and the walk ends where it ends from there.
    const auto below = static_cast<std::uint64_t>(y);
    const Real48 low = exact_real(below);
    const int low_side = side(low);
    if (low_side == 0) return preimage_from(sides, low, {0, 0});
    if (low_side < 0) {
      const Real48 high = exact_real(below + 1);
      const int high_side = side(high);
      if (high_side > 0) return NO_VALUES;
      if (high_side == 0) return preimage_from(sides, high, {0, 0});
    }
  }
  // Undoing the scaling with the opposite one lands within 16 units of the answer.
  ScaledReal start{target, false};
  int undo = -scale;
  if (undo > MAX_POW10) {
    start = real_scale_pow10(target, -DEEP_SCALE);
    undo += DEEP_SCALE;
  }
  if (!start.out_of_range) start = real_scale_pow10(start.value, undo);
  if (!start.out_of_range && !near_whole_number(start.value)) return NO_VALUES;
  return preimage(sides, start.out_of_range ? LARGEST : start.value);
}

Interval before_tens(Interval after, int count) {
  // Each multiplication by ten undone by a division, in whole numbers.
  Uint128 lo = ceil_integer(after.lo);
  Uint128 hi = floor_integer(after.hi);
  for (int i = 0; i < count; ++i) {
    if (!before_ten(lo, hi, lo, hi)) return NO_VALUES;
  }
  return {real_of_whole(lo), real_of_whole(hi), false};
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
  return long_keys_in(static_cast<std::uint64_t>(std::min(ceil_integer(span.lo), ABOVE_EVERY_KEY)),
                      static_cast<std::uint64_t>(std::min(floor_integer(span.hi), ABOVE_EVERY_KEY)),
                      digits, pivot);
}

}  // namespace real48::to_chars_detail
