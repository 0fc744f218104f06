#include "to_chars_inverse.h"

#include <algorithm>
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
// neighbours onto one quotient, and each multiplication by ten spreads neighbours apart. 64 is four
// times the distance of the start; over millions of values no walk has taken more than 10 steps.
// Reaching it means that a start is wrong, which the debug build reports; otherwise the walk goes
// on to the end, so that a wrong start costs time and never hides an interval.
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

// One unit in the last place of a value at or above 2^40, as an integer.
std::uint64_t unit_of(Real48 a) {
  return std::uint64_t{1} << std::max(0, a.exponent() - Real48::UNIT_EXPONENT);
}

// ---- The keys in an interval ------------------------------------------------------------------

// Where a key's accumulated value lies against the span, or that its prefix rules it out.
enum class Place { BELOW, INSIDE, ABOVE, RULED_OUT };

// Where a key's accumulated value lies against the span, for keys near it. From 2^40 on, keys of
// one prefix share ten times its value and differ only in the digit added to it, so that value is
// kept for the next key of the same prefix, and a prefix whose ten-fold value lies too far from
// the span rules out its keys from 2^40 on at once: adding a digit and rounding moves it by at most
// 9 and half a unit. The keys of one prefix accumulate in their order (the sum of one value and a
// growing digit grows, and a whole number below 2^40 is its own value), so once one lies below
// the span all smaller keys of its prefix do, and once one lies above it all greater ones.
//
// A key's value is a whole number below 2^53 here, and so are ten times a prefix's value and the
// digit's sum with it, all exact as doubles; real_add of two positive values gives the value
// nearest to the exact sum, halfway cases away from zero, so the sum lands below the span exactly
// when it lies below the midpoint between the span's lowest value and the one under it, and above
// exactly when it reaches the midpoint between the highest and the one over it. The places are
// found from the doubles without the addition.
class KeyTest {
 public:
  KeyTest(Interval span, std::uint64_t unit, Uint128 lo_bound, Uint128 hi_bound)
      : span_(span), unit_(unit), lo_bound_(lo_bound), hi_bound_(hi_bound) {
    constexpr double WHOLE_AND_EXACT = 0x1p52;
    exact_ = span.hi != LARGEST && !span.lo.is_zero() && double_of(span.hi) < WHOLE_AND_EXACT;
    if (!exact_) return;
    lo_ = double_of(span.lo);
    hi_ = double_of(span.hi);
    const Real48 under = next_down(span.lo);
    below_from_ = under.is_zero() ? lo_ / 2 : (lo_ + double_of(under)) / 2;
    above_from_ = (hi_ + double_of(next_up(span.hi))) / 2;
  }

  Place operator()(std::uint64_t key) {
    if (key < EXACT_LIMIT) {
      if (!exact_) return place_of(exact_real(key));
      const auto k = static_cast<double>(key);
      return k < lo_ ? Place::BELOW : k > hi_ ? Place::ABOVE : Place::INSIDE;
    }
    const std::uint64_t prefix = key / 10;
    if (!loaded_ || prefix != prefix_) load(prefix);
    if (!near_) return Place::RULED_OUT;
    const auto digit = static_cast<std::int32_t>(key % 10);
    // The reader's step for the last digit, with ten times the prefix's value kept.
    if (!exact_) return place_of(real_add(tens_, real_from_integer(digit)).value);
    const double sum = tens_double_ + digit;
    return sum < below_from_ ? Place::BELOW : sum >= above_from_ ? Place::ABOVE : Place::INSIDE;
  }

 private:
  Place place_of(Real48 a) const {
    if (real_compare(a, span_.lo) < 0) return Place::BELOW;
    return real_compare(a, span_.hi) <= 0 ? Place::INSIDE : Place::ABOVE;
  }

  void load(std::uint64_t prefix) {
    loaded_ = true;
    prefix_ = prefix;
    tens_ = real_times_ten(accumulated_by_reader(prefix)).value;
    tens_double_ = double_of(tens_);
    const Uint128 t = floor_integer(tens_);
    near_ = t <= hi_bound_ + unit_ && t + 9 + unit_ >= lo_bound_;
  }

  Interval span_;
  std::uint64_t unit_;
  Uint128 lo_bound_;
  Uint128 hi_bound_;
  bool loaded_ = false;
  std::uint64_t prefix_ = 0;
  Real48 tens_{};
  bool near_ = false;
  // The span and the midpoints around it as doubles, when they and the sums are exact.
  bool exact_ = false;
  double lo_ = 0;
  double hi_ = 0;
  double below_from_ = 0;
  double above_from_ = 0;
  double tens_double_ = 0;
};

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
  const ScaledReal start = real_scale_pow10(after.lo, -count);
  return preimage(
      [count, after](Real48 b) {
        const ScaledReal r = times_ten_repeated(b, count);
        return Sides{order(r, after.lo), order(r, after.hi)};
      },
      start.value);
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
  if (real_compare(span.hi, exact_real(EXACT_LIMIT - 1)) <= 0) {
    // Below 2^40 the accumulated value is the key itself.
    const Uint128 lo = std::max<Uint128>(ceil_integer(span.lo), first_key);
    const Uint128 hi = std::min<Uint128>(floor_integer(span.hi), last_key);
    if (lo > hi) return keys;
    const auto lo_key = static_cast<std::uint64_t>(lo);
    const auto hi_key = static_cast<std::uint64_t>(hi);
    if (lo_key <= pivot) offer(std::min(hi_key, pivot));
    if (hi_key > pivot) offer(std::max(lo_key, pivot + 1));
    return keys;
  }
  // From 2^40 on the value lies within a reach of the key: of 13 digits, one rounded step from
  // the exact prefix below 2^40 errs by at most a unit (half for ten times the prefix, half for
  // the sum); of 14 digits, that error grows tenfold through one more multiplication by ten, by
  // 1.25 units at most of the result (whose unit is 8 or 16 times as large), and the step adds one
  // more unit: 2.25. The reach rounds these up to 1 and 3 units, and a unit more covers the floor
  // and ceiling of the span's ends.
  const std::uint64_t unit = unit_of(span.hi);
  const std::uint64_t reach = (digits < KEY_DIGITS ? 1 : 3) * unit + 1;
  const Uint128 lo_bound = floor_integer(span.lo);
  const Uint128 hi_bound = ceil_integer(span.hi);
  const std::uint64_t lo =
      lo_bound > first_key + reach ? static_cast<std::uint64_t>(lo_bound) - reach : first_key;
  const std::uint64_t hi =
      hi_bound + reach < last_key ? static_cast<std::uint64_t>(hi_bound) + reach : last_key;
  // The greatest key at or below the pivot and the least above it are sought outward from the
  // pivot, which lies among the keys that read back when any do, so few keys are tried.
  if (lo > hi) return keys;
  KeyTest place{span, unit, lo_bound, hi_bound};
  // Downward: past a key below the span, or a ruled-out one, the rest of its prefix is skipped
  // (a ruled-out key only down to 2^40, below which keys are tested one by one).
  for (std::uint64_t key = std::min(pivot, hi); pivot >= lo && key >= lo;) {
    const std::uint64_t group = key - key % 10;
    switch (place(key)) {
      case Place::INSIDE:
        offer(key);
        key = 0;
        break;
      case Place::ABOVE:
        --key;
        break;
      case Place::BELOW:
        key = group - 1;
        break;
      case Place::RULED_OUT:
        key = std::max(group, EXACT_LIMIT) - 1;
        break;
    }
  }
  // Upward: past a key above the span, or a ruled-out one (from 2^40 on, as are all after it),
  // the rest of its prefix is skipped.
  for (std::uint64_t key = std::max(pivot + 1, lo); key <= hi;) {
    const std::uint64_t group = key - key % 10;
    switch (place(key)) {
      case Place::INSIDE:
        offer(key);
        key = hi + 1;
        break;
      case Place::BELOW:
        ++key;
        break;
      case Place::ABOVE:
      case Place::RULED_OUT:
        key = group + 10;
        break;
    }
  }
  return keys;
}

}  // namespace real48::to_chars_detail
