// The shortest numeral that the reader turns back into a value.
//
// The reader (parse_real, through reading.h) accumulates a numeral's digits into one value, a
// rounded step per digit from 2^40 on, and scales that value once by the numeral's scale, the
// exponent less the count of fraction digits. So a numeral is a key (its first 14 significant
// digits: later ones only multiply by ten), a tail of further digits, and a scale; it reads back
// when the reader's steps take it onto the value. The search runs those steps backwards:
//
//   Step 1. A whole number below 2^40 reads exactly from its own digits: its numeral is written
//           directly, with an exponent for trailing zeros where that is shorter. Most other
//           values have a shortest numeral of at most 19 digits, which the fast path
//           (to_chars_fast) finds from the ranges that the final scaling takes onto the value.
//           Where it rules out every shape shorter than a numeral of 20 digits or more could be,
//           the long path (to_chars_long) weighs the shapes left in the order of their lengths,
//           each by Steps 3 to 5 below, and settles the value: its numeral, or none (Step 7).
//           The steps below are the complete search for what neither can settle.
//   Step 2. Per scale, from the highest one worth trying down to the lowest that can reach the
//           value: the whole numbers that the final scaling maps onto the value (accumulated_for),
//           a range, since every step is monotone and rounds to nearest: the values from half a
//           unit below the value to half a unit above it, undone by the power of ten.
//   Step 3. Per digit count n whose numerals can accumulate into that range: the values that the
//           tail's n - 14 multiplications by ten take into it (before_tens), undone the same way.
//   Step 4. The keys whose accumulated value lies in that range, nearest to the key of the nearest
//           numeral of n digits (keys_in): the greatest at or below it and the least above it,
//           with the tail digits of the nearest numeral, all nines or all zeros.
//   Step 5. The nearer of those two to the value, and of equally near ones the smaller; then the
//           nearer of this and the best numeral found so far, among those of the fewest bytes.
//   Step 6. The length bound: at each scale a lower bound of any numeral's length, from a power of
//           ten below the value, skips scales and digit counts that cannot be shorter than the best
//           found, and ends the search once no further scale can.
//   Step 7. A value without a numeral gets that of the nearest value that has one, its
//           neighbours tried outward on both sides.
//
// Then the numeral is written in its shortest layout (to_chars_layout.h). The parts, one job to a
// file: the exact arithmetic of the comparisons and the expansion (to_chars_exact), the estimates
// in doubles that decide most questions first (to_chars_estimates), the reader's steps backwards
// (to_chars_inverse), one shape's best numeral and the long path (to_chars_long), and the layout
// and writing (to_chars_layout).

#include "real48/to_chars.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "to_chars_common.h"
#include "to_chars_estimates.h"
#include "to_chars_exact.h"
#include "to_chars_fast.h"
#include "to_chars_inverse.h"
#include "to_chars_layout.h"
#include "to_chars_long.h"

namespace real48 {
namespace {

using namespace to_chars_detail;

// Step 1's values: m x 2^q with no bit below the point, and below 2^40, so -40 < q <= 0. One
// unsigned test of the exponent takes most other values out before the fraction's mask.
bool is_whole_below_2_40(Binary x) {
  const auto fraction_bits = static_cast<unsigned>(-x.q);
  return fraction_bits < Real48::SIGNIFICAND_BITS &&
         (x.m & ((std::uint64_t{1} << fraction_bits) - 1)) == 0;
}

// Step 1. A whole number below 2^40 reads exactly from its digits, and at a scale s > 0 a
// numeral of digits N reads as N x 10^s exactly (10^s and the product fit the significand) or
// lands at 2^40 or above; below the point the digits are at least as many as the number's. So its
// numerals are its own digits less trailing zeros, with the exponent that restores them: of those
// the shortest, and of equally short ones that of the lowest scale, as the search leaves it when
// the exact numerals it finds tie.
Numeral whole_number_numeral(Binary x, int sign_length) {
  const std::uint64_t n = x.m >> -x.q;
  const int digits = digit_count(n);
  Numeral best{n, digits, 0, digits};
  std::uint64_t rest = n;
  for (int s = 1; rest % 10 == 0; ++s) {
    rest /= 10;
    const int length = digits - s + exponent_length(s);
    if (length < best.length) best = {rest, digits - s, s, length};
  }
  best.length += sign_length;
  return best;
}

// Out of line: its loop would cost to_chars registers to save on every other value's way.
[[gnu::noinline]] void whole_number_text(Binary x, bool negative, ShortestChars& result) {
  const Numeral numeral = whole_number_numeral(x, negative ? 1 : 0);
  finish(result, write_numeral(numeral, negative, result.chars.data()), true);
}

// Steps 2 to 6: the shortest numeral that reads back to a positive value that neither Step 1
// settles, nearest first among equals.
bool complete_numeral(Real48 value, Binary x, int sign_length, Numeral& result) {
  const double x_double = double_of(x);
  // The value lies within [2^k, 2^(k+1)) for k = exponent - bias, so from 10^(p+1) on and below
  // 10^(p+3): floor(log10(2^k)) = p + 1 is exact, and 2^(k+1) adds at most one decimal place.
  const int p = floor_log10_pow2(value.exponent() - detail::ONE_EXPONENT) - 1;
  // The bounds below hold for any power of ten that a numeral reading back passes; the estimate
  // gives one nearer than p, so the bounds are tighter and the search ends sooner.
  const int q = std::max(p, decimal_exponent_below(x_double));
  bool found = false;
  Numeral best{0, 0, 0, NO_LAYOUT};
  // Step 2, over the scales that can reach the value. At scale p + 4 and above the least
  // numeral, one digit, reads as 10^s, within 2^-36 of it, which is above the value. Below
  // p - 37 the digits would have to accumulate to 10^38 x 1.8 or more to reach 10^(p+1), past the
  // largest value, where the accumulation fails; p - 42 leaves five scales to spare.
  const int top = std::min(MAX_SCALE, p + 3);
  const int bottom = std::max(MIN_SCALE, p - 42);
  // From the scale where the estimate passes PAST_LARGEST on down no digits reach the value: the
  // spare scales end there.
  for (int s = highest_scale_worth_trying(x_double, top, bottom); s >= bottom; --s) {
    if (undone(x_double, s) > PAST_LARGEST) break;
    // Step 6. Fewest digits first: as the scale goes down the bound grows, except that it drops
    // by one from scale 1 to 0 (the exponent "e1" goes) and stays from 10 to 9; so once it is two
    // above the best found nothing further down can be shorter.
    const int bound = length_bound(q, s, sign_length);
    if (found && s <= q && bound >= best.length + 2) break;
    if (bound > best.length || bound > CAPACITY) continue;
    // The same test for the fewest digits that the interval below can give, known before it is
    // found: no digit count from there on may give a numeral short enough. Before a numeral is
    // found only the token's capacity bounds them, and each digit count is held to it below.
    if (found && sign_length + layout_of(fewest_digits(x_double, s), s).length > best.length) {
      continue;
    }
    const Interval accumulated = accumulated_for(value, x_double, s);
    if (accumulated.empty || real_compare(accumulated.hi, real_from_integer(1)) < 0) continue;
    // The digit counts whose numerals can accumulate into the interval: the keys lie within a
    // few units of it, and the tens after a key bring a relative error far below 2^-30, so 2^-30
    // of the ends and 64 more cover both.
    const Uint128 lo = floor_integer(accumulated.lo);
    const Uint128 hi = ceil_integer(accumulated.hi);
    const Uint128 margin_lo = lo / (Uint128{1} << 30) + 64;
    const int n_lo = digit_count(lo > margin_lo ? lo - margin_lo : 1);
    const int n_hi = std::min(MAX_DIGITS, digit_count(hi + hi / (Uint128{1} << 30) + 64));
    for (int n = n_lo; n <= n_hi; ++n) {
      const int length = sign_length + layout_of(n, s).length;
      if (length > CAPACITY || length > best.length) continue;
      Numeral candidate{};
      if (!best_of_shape(x, accumulated, n, s, length, candidate)) continue;
      // Step 5, across shapes.
      if (!found || candidate.length < best.length || nearer(candidate, best, x)) best = candidate;
      found = true;
    }
  }
  if (found) result = best;
  return found;
}

// Steps 1 to 6 for a positive value, as Step 7 asks them of the value's neighbours.
bool shortest_numeral(Real48 value, int sign_length, Numeral& result) {
  const Binary x = binary_of(value);
  if (is_whole_below_2_40(x)) {
    result = whole_number_numeral(x, sign_length);
    return true;
  }
  if (fast_numeral(value, sign_length, result)) return result.length != NO_LAYOUT;
  return complete_numeral(value, x, sign_length, result);
}

// The distance of b from a, both positive, in units of 2^(lower exponent - 168) times 2.
Uint128 distance(Real48 a, Real48 b) {
  const int low = std::min(a.exponent(), b.exponent());
  const Uint128 va = Uint128{a.significand()} << (a.exponent() - low);
  const Uint128 vb = Uint128{b.significand()} << (b.exponent() - low);
  return va > vb ? va - vb : vb - va;
}

}  // namespace

// Apart from to_chars and fast_text, which then keep few registers to save on most values' way.
[[gnu::cold]] void to_chars_detail::beyond_fast_path(Real48 value, bool none_reads_back,
                                                     ShortestChars& result) {
  const bool negative = value.is_negative();
  const Real48 magnitude = without_sign(value);
  const int sign_length = negative ? 1 : 0;
  Numeral numeral{};
  if (!none_reads_back && complete_numeral(magnitude, binary_of(magnitude), sign_length, numeral)) {
    finish(result, write_numeral(numeral, negative, result.chars.data()), true);
    return;
  }
  // Step 7. The nearest values first, outward on both sides; of two equally near the smaller.
  Real48 below = magnitude;
  Real48 above = magnitude;
  for (;;) {
    const bool can_go_down = below != SMALLEST;
    const bool can_go_up = above != LARGEST;
    if (!can_go_down && !can_go_up) break;
    const Real48 down = can_go_down ? next_down(below) : Real48{};
    const Real48 up = can_go_up ? next_up(above) : Real48{};
    const bool take_down =
        can_go_down && (!can_go_up || distance(magnitude, down) <= distance(magnitude, up));
    const Real48 candidate = take_down ? down : up;
    (take_down ? below : above) = candidate;
    if (shortest_numeral(candidate, sign_length, numeral)) {
      finish(result, write_numeral(numeral, negative, result.chars.data()), false);
      return;
    }
  }
  // Not reached: every whole number up to 2^40 reads back from its own digits, and the walk
  // meets one on either side.
  assert(false && "no value has a numeral");
  result.chars[0] = '0';
  finish(result, 1, false);
}

bool to_chars_detail::needs_complete_search(Real48 value) {
  if (value.is_zero()) return false;
  const Real48 magnitude = without_sign(value);
  Numeral numeral{};
  return !is_whole_below_2_40(binary_of(magnitude)) && !fast_numeral(magnitude, 0, numeral);
}

ShortestChars to_chars(Real48 value) noexcept {
  ShortestChars result;
  if (value.is_zero()) {
    result.chars[0] = '0';
    finish(result, 1, true);
  } else if (const Binary x = binary_of(value); is_whole_below_2_40(x)) {
    whole_number_text(x, value.is_negative(), result);
  } else {
    fast_text(value, result);
  }
  return result;
}

}  // namespace real48
