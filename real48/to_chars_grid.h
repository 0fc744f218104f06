#pragma once

// Internal to the text conversions; not installed. Whole numbers on the grid of the six-byte
// real's values, where the reader's steps on whole numbers land: the fast path and the complete
// search both undo those steps on it.

#include <algorithm>
#include <bit>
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

// The unit of the grid where n lies.
template <class Whole>
inline Whole unit_at(Whole n) {
  return Whole{1} << std::max(0, bits_of(n) - Real48::SIGNIFICAND_BITS);
}

// The greatest value at or below n, and the least at or above it (which may be the next power of
// two, a value too).
template <class Whole>
inline Whole grid_floor(Whole n) {
  return n & ~(unit_at(n) - 1);
}

template <class Whole>
inline Whole grid_ceil(Whole n) {
  const Whole below = grid_floor(n);
  return below == n ? n : below + unit_at(n);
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
template <class Whole>
inline bool before_ten(Whole c, Whole h, Whole& lo, Whole& hi) {
  if (c > h) return false;
  constexpr Whole TWENTY = 20;
  lo = grid_ceil((twice_lowest(c) + TWENTY - 1) / TWENTY);
  hi = grid_floor((twice_beyond(h) + TWENTY - 1) / TWENTY - 1);
  return lo <= hi;
}

}  // namespace real48::to_chars_detail
