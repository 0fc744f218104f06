#pragma once

// Internal to the text conversions; not installed. Whole numbers on the grid of the six-byte
// real's values, where the reader's steps on whole numbers land: the fast path and the complete
// search both undo those steps on it.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

#include "to_chars_common.h"

namespace real48::to_chars_detail {

// ---- Whole numbers on the grid of 40 significant bits ------------------------------------------

// From 2^40 on every value is a whole number, a multiple of its unit 2^(w - 40) for a number of w
// bits, and below 2^40 every whole number is a value. On whole numbers the reader's steps are
// exact results rounded to that grid, halfway cases up: ten times a value is 1.25 times its
// working value, which the guard byte holds whole (see times_ten_rounded), and a digit added to a
// value below 2^48, whose unit is at most 2^8, keeps every bit within the guard byte. So what a
// step takes into a range of whole numbers is a range found by a division.

template <class Whole>
inline int bits_of(Whole n) {
  if constexpr (sizeof(Whole) > sizeof(std::uint64_t)) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0) return 64 + static_cast<int>(std::bit_width(high));
  }
  return static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

// The unit of the grid where n lies: from 2^40 on the leading bit of n over 2^39, and below 2^40
// the bit 1 that the OR adds, which also spares the count of bits its test for zero.
template <class Whole>
inline Whole unit_at(Whole n) {
  return Whole{1} << (bits_of((n >> (Real48::SIGNIFICAND_BITS - 1)) | 1) - 1);
}

// The greatest value at or below n, and the least at or above it (which may be the next power of
// two, a value too).
template <class Whole>
inline Whole grid_floor(Whole n) {
  return n & ~(unit_at(n) - 1);
}

template <class Whole>
inline Whole grid_ceil(Whole n) {
  const Whole unit = unit_at(n);
  return (n + unit - 1) & ~(unit - 1);
}

// The value nearest to n, halfway cases up: the rounding of the reader's steps on whole numbers.
template <class Whole>
inline Whole grid_rounded(Whole n) {
  const Whole unit = unit_at(n);
  return (n + unit / 2) & ~(unit - 1);
}

// A rounding takes an exact whole result z into the values from c to h (each a value or below
// 2^40, c at least 1) exactly when 2z lies within [low, beyond): from half the gap below c (a
// power of two has its lower neighbour at half its unit) up to, not including, half a unit above h.
template <class Whole>
inline Whole twice_lowest(Whole c) {
  return 2 * c - unit_at(c - 1);
}

template <class Whole>
inline Whole twice_beyond(Whole h) {
  return 2 * h + unit_at(h);
}

// The whole numbers b that one rounded multiplication by ten takes into [c, h], both values (or
// below 2^40) with c at least 1: 20 b within [twice_lowest(c), twice_beyond(h)). False when the
// range is empty. Values below 2^40 with fraction bits are not whole numbers and not among them.
// The bounds are taken halved, so that no value below the type's top overflows: with u the unit
// below c, 20 b >= 2 c - u holds from ceil((c - u / 2) / 10) on (for u = 1 that is ceil(c / 10),
// 2 c - 1 lying within the same twenty), and with v the unit of h, 20 b < 2 h + v up to
// floor((h + (v - 1) / 2) / 10) (for v = 1, floor(h / 10)).
template <class Whole>
inline bool before_ten(Whole c, Whole h, Whole& lo, Whole& hi) {
  if (c > h) return false;
  constexpr Whole TEN = 10;
  lo = grid_ceil((c - unit_at(c - 1) / 2 + TEN - 1) / TEN);
  hi = grid_floor((h + (unit_at(h) - 1) / 2) / TEN);
  return lo <= hi;
}

// Where one rounded step of the reader stops growing with its operand: from 2^43 on a digit added
// to a value, of a unit of 16 there, rounds it up by a unit from the digit 8 on (the guard byte's
// half, halfway cases up), so the last digit 9 of one prefix can accumulate above the first digit
// 0 of the next.
constexpr std::uint64_t DIGIT_ROUNDS_UP_FROM = std::uint64_t{1} << 43;

// The numbers p = 10 q + d, q a whole number and d a digit, that r(r(10 q) + d) takes into the
// values [c, h] (10 <= c, h below DIGIT_ROUNDS_UP_FROM), as the reader takes the exact first
// twelve digits of a key on to its thirteenth: from lo to hi; false when none. They are an
// interval because the step grows with p there: with d within one q, and from one q's last digit
// to the next q's first since, for t = r(10 q) and u the unit of 10 q, at most 8 below 2^43,
// 10 q + 10 is at least t - u / 2 + 10, which rounds as t + 9 does (u of 2 to 8; a unit of 1
// rounds nothing). The sums t + d that round into [c, h] lie from `least` to `most`, so q has
// t from least - 9 to most, and the first and last such q take the digits from there. Each end
// depends on its own bound alone: the least p that accumulates to c or more, and the greatest
// that accumulates to h or less. The q lie below 2^43 / 10 < 2^40, each a value, and `most`
// (less than half a unit above h) has h as its value below: the t of the last q.
template <class Whole>
inline Whole least_key_reaching(Whole c) {
  assert(c >= 10 && c < DIGIT_ROUNDS_UP_FROM && grid_floor(c) == c);
  const Whole least = c - unit_at(c - 1) / 2;
  const Whole t = grid_ceil(least - 9);
  const Whole first_q = (t - unit_at(t - 1) / 2 + 9) / 10;
  const Whole first_tens = grid_rounded(10 * first_q);
  return 10 * first_q + std::max(least, first_tens) - first_tens;
}

template <class Whole>
inline Whole greatest_key_within(Whole h) {
  assert(h >= 10 && h < DIGIT_ROUNDS_UP_FROM && grid_floor(h) == h);
  const Whole most = h + (unit_at(h) - 1) / 2;
  const Whole last_q = most / 10;
  return 10 * last_q + std::min<Whole>(9, most - grid_rounded(10 * last_q));
}

template <class Whole>
inline bool before_digit(Whole c, Whole h, Whole& lo, Whole& hi) {
  if (c > h) return false;
  lo = least_key_reaching(c);
  hi = greatest_key_within(h);
  return lo <= hi;
}

// ---- The keys of 14 digits that accumulate into a range ---------------------------------------

// A key of 14 digits, 100 q + 10 c + d, accumulates through t = r(10 q) (q below 10^12 < 2^40 is
// exact), its prefix's value a = r(t + c), T = r(10 a) and r(T + d). T is at least 10^13 > 2^43,
// of a unit of 16 or more, so r(T + d) is T but for a unit of 16 (T below 2^44), where the digits 8
// and 9 round it to T + 16. So the keys in a range of values are those whose T lies in it, with
// the last digits 0 to 7 below 2^44 and all from there, and those whose T + 16 does, with the
// last digits 8 and 9, T below 2^44: each set is a range of T, taken back through the steps before
// it. Those steps grow with the prefix (before_digit) while a lies below 2^43; from there, where
// T lies from 2^46 on and every last digit keeps it, a = r(t + c) rounds up by 16 from c = 8 on in
// the same way, and the keys are those of the q whose t lies in the range of a, with the last two
// digits 00 to 79, and those whose t + 16 does, with 80 to 99.
constexpr std::uint64_t FIRST_KEY = 10'000'000'000'000;  // 10^13
constexpr std::uint64_t LAST_KEY = 99'999'999'999'999;
constexpr std::uint64_t LAST_DIGITS_KEEP_FROM = std::uint64_t{1} << 44;
constexpr std::uint64_t ROUNDING_UP = 16;

// The keys in a range nearest to a pivot: the greatest at or below it, 0 where there is none, and
// the least above it, NO_KEY where there is none (neither is a key of 14 digits, so that the
// nearest of several blocks is a maximum and a minimum). `unsure` where the range of a reaches
// across 2^43, where neither way above holds: a range that the fast path leaves to the complete
// search.
constexpr std::uint64_t NO_KEY = ~std::uint64_t{0};

struct KeysAround {
  std::uint64_t below = 0;
  std::uint64_t above = NO_KEY;
  bool unsure = false;
};

// The keys BASE x p + e of 14 digits (or of the digits from FIRST to LAST) for p from first to
// last and e from e0 to e1 (below BASE), offered to the nearest below and above the pivot (one of
// those keys): on each side the block's key nearest to the pivot, from the p nearest to it.
// Whether the pivot lies below, within or above the block is as random as the value, so the keys
// are chosen without branches.
template <std::uint64_t BASE, std::uint64_t FIRST = FIRST_KEY, std::uint64_t LAST = LAST_KEY>
inline void offer_keys(std::uint64_t first, std::uint64_t last, std::uint64_t e0, std::uint64_t e1,
                       std::uint64_t pivot, KeysAround& keys) {
  first = std::max(first, FIRST / BASE);
  last = std::min(last, LAST / BASE);
  if (first > last) return;
  const std::uint64_t below = std::min(BASE * std::min(last, (pivot - e0) / BASE) + e1, pivot);
  keys.below = std::max(keys.below, BASE * first + e0 <= pivot ? below : 0);
  const std::uint64_t above =
      std::max(BASE * std::max(first, (pivot + BASE - e1) / BASE) + e0, pivot + 1);
  keys.above = std::min(keys.above, BASE * last + e1 > pivot ? above : NO_KEY);
}

// The keys BASE x q + e whose step r(t + digit), t = r(10 q) of a unit of 16 from 2^43 on and the
// digit the first of e's (e itself for BASE 10, its tens for 100), lands in the values [c, h]:
// the digits 0 to 7 keep t, 8 and 9 round it up by 16, so the q whose t lies in the range take the
// e below 8 x BASE / 10 and those whose t + 16 does the rest; offered to the nearest around the
// pivot.
template <std::uint64_t BASE, std::uint64_t FIRST = FIRST_KEY, std::uint64_t LAST = LAST_KEY>
inline void offer_keys_past_rounding(std::uint64_t c, std::uint64_t h, std::uint64_t pivot,
                                     KeysAround& keys) {
  constexpr std::uint64_t ROUNDS_UP_FROM = BASE / 10 * 8;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (before_ten(c, h, first, last))
    offer_keys<BASE, FIRST, LAST>(first, last, 0, ROUNDS_UP_FROM - 1, pivot, keys);
  if (before_ten(c - ROUNDING_UP, h - ROUNDING_UP, first, last))
    offer_keys<BASE, FIRST, LAST>(first, last, ROUNDS_UP_FROM, BASE - 1, pivot, keys);
}

// The keys whose T lies in the values [c, h] (both values from 10^13 - 16 on), with the last digits
// d0 to d1, offered to the nearest around the pivot.
inline void offer_keys_of_tens(std::uint64_t c, std::uint64_t h, std::uint64_t d0, std::uint64_t d1,
                               std::uint64_t pivot, KeysAround& keys) {
  constexpr std::uint64_t FIRST_PREFIX_VALUE = FIRST_KEY / 100 * 10;  // 10^12, below 2^40
  std::uint64_t a_lo = 0;
  std::uint64_t a_hi = 0;
  if (!before_ten(c, h, a_lo, a_hi)) return;
  a_lo = std::max(a_lo, FIRST_PREFIX_VALUE);
  if (a_hi < DIGIT_ROUNDS_UP_FROM) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (before_digit(a_lo, a_hi, first, last)) offer_keys<10>(first, last, d0, d1, pivot, keys);
    return;
  }
  // From 2^43 on, the blocks of q need every t that can reach the range of a, from its least
  // value less 16 on, to have the unit of 16 that rounds up from c = 8 on; a range across 2^43
  // is left unsure. Only a T from 2^46 on comes here, whose last digits all keep it.
  if (a_lo < DIGIT_ROUNDS_UP_FROM + ROUNDING_UP) {
    keys.unsure = true;
    return;
  }
  assert(d0 == 0 && d1 == 9);
  offer_keys_past_rounding<100>(a_lo, a_hi, pivot, keys);
}

// The keys of 14 digits whose accumulated value lies in the values [c, h] (values of the grid, c at
// least 1) nearest to the pivot, a key of 14 digits. Closed forms and a few blocks of keys, so the
// cost does not grow with the range: for a range of any width (as longer tails give) the answer
// is exact or `unsure`.
inline KeysAround keys_around(std::uint64_t c, std::uint64_t h, std::uint64_t pivot) {
  assert(pivot >= FIRST_KEY && pivot <= LAST_KEY);
  // Every key accumulates into [10^13, 10^14], both values (of units 16 and 128).
  constexpr std::uint64_t LEAST_VALUE = FIRST_KEY;
  constexpr std::uint64_t GREATEST_VALUE = LAST_KEY + 1;
  c = std::max(c, LEAST_VALUE);
  h = std::min(h, GREATEST_VALUE);
  KeysAround keys;
  if (c > h) return keys;
  // Most ranges lie on one side of 2^44: one range of T with the last digits that keep it, and
  // below 2^44 (or from T = 2^44 - 16 on, which rounds up to 2^44) the one that rounds up.
  constexpr std::uint64_t LAST_UNIT_SIXTEEN = LAST_DIGITS_KEEP_FROM - ROUNDING_UP;
  const bool sixteen = c < LAST_DIGITS_KEEP_FROM;
  offer_keys_of_tens(c, sixteen ? std::min(h, LAST_UNIT_SIXTEEN) : h, 0, sixteen ? 7 : 9, pivot,
                     keys);
  if (c <= LAST_DIGITS_KEEP_FROM) {
    offer_keys_of_tens(c - ROUNDING_UP, std::min(h - ROUNDING_UP, LAST_UNIT_SIXTEEN), 8, 9, pivot,
                       keys);
    if (sixteen && h >= LAST_DIGITS_KEEP_FROM)
      offer_keys_of_tens(LAST_DIGITS_KEEP_FROM, h, 0, 9, pivot, keys);
  }
  return keys;
}

// ---- The keys of 13 digits that accumulate into a range ---------------------------------------

// A key of 13 digits, 10 q + d, accumulates through t = r(10 q) (q below 10^12 < 2^40 is exact)
// and r(t + d). Below 2^43 that step grows with the key (before_digit), so the keys in a range are
// one interval. From 2^43 on t has a unit of 16 (every key accumulates below 10^13 < 2^44), and
// r(t + d) is t for the digits 0 to 7 and t + 16 for 8 and 9 (halfway cases up): two blocks, as a
// key of 14 digits has them, the q whose t lies in the range and those whose t + 16 does.
constexpr std::uint64_t FIRST_THIRTEEN = FIRST_KEY / 10;  // 10^12, below 2^40
constexpr std::uint64_t LAST_THIRTEEN = LAST_KEY / 10;

// The keys of 13 digits whose accumulated value lies in the values [c, h] (values of the grid, c
// at least 1) nearest to the pivot, a key of 13 digits; `unsure` for a range that reaches across
// 2^43 (to within 16 above it), where some t below 2^43, of a unit of 8, accumulates past it with
// its last digit and neither way above holds: a range that the fast path leaves to the complete
// search, as narrow as the values near 2^43 are few.
inline KeysAround thirteen_keys_around(std::uint64_t c, std::uint64_t h, std::uint64_t pivot) {
  assert(pivot >= FIRST_THIRTEEN && pivot <= LAST_THIRTEEN);
  // Every key accumulates into [10^12, 10^13], both values (of units 1 and 16).
  c = std::max(c, FIRST_THIRTEEN);
  h = std::min(h, LAST_THIRTEEN + 1);
  KeysAround keys;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (h < DIGIT_ROUNDS_UP_FROM) {
    if (before_digit(c, h, first, last))
      offer_keys<1, FIRST_THIRTEEN, LAST_THIRTEEN>(first, last, 0, 0, pivot, keys);
    return keys;
  }
  if (c < DIGIT_ROUNDS_UP_FROM + ROUNDING_UP) {
    keys.unsure = true;
    return keys;
  }
  offer_keys_past_rounding<10, FIRST_THIRTEEN, LAST_THIRTEEN>(c, h, pivot, keys);
  return keys;
}

}  // namespace real48::to_chars_detail
