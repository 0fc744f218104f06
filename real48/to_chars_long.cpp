// The long path: the numerals of a key and a tail of six digits or more, once the fast path has
// ruled out every shape shorter than they could be.
//
//   Step L1. The shapes of the value's decimal exponent in the order of their numerals' lengths
//            (LENGTH_ORDERS), from the first that the fast path has not ruled out.
//   Step L2. Per shape, the whole numbers that the final scaling takes onto the value: at the
//            scales from 0 down exact products from 2^40 on (accumulated_from_2_40), where the
//            values of keys with a tail lie; above, accumulated_for.
//   Step L3. The complete search's Steps 3 to 5 for the shape: back through the tail's
//            multiplications by ten to the keys' values (before_tens; from 0 down the way back of
//            the shape of one digit less, where the two meet, TailSteps), the keys there nearest
//            to the nearest numeral's (from 0 down keys_around's blocks, or keys_in where those
//            are unsure), the tail digits free.
//   Step L4. The first length with a numeral holds the shortest; of numerals of one length the
//            nearer takes the place of the best, as in the complete search. No numeral at all
//            leaves the value to Step 7.

#include "to_chars_long.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "to_chars_estimates.h"
#include "to_chars_exact.h"
#include "to_chars_grid.h"
#include "to_chars_layout.h"

namespace real48::to_chars_detail {

namespace {

// Steps 4 and 5 for one shape, n digits at the given scale, once its keys' accumulated values are
// known to lie in a range: keys_around(pivot) gives the keys in it nearest to the pivot.
template <class KeysAround>
bool best_with_keys(Binary x, int n, int scale, int length, KeysAround keys_around,
                    Numeral& found) {
  const int key_digits = std::min(n, KEY_DIGITS);
  const int tail = n - key_digits;
  // Step 4: the nearest numeral of this shape, and the key it starts with.
  const Halves halves = halves_of(x, scale);
  const Uint128 nearest = nearest_digits(halves);
  const Uint128 tail_power = decimal_power(tail);
  // A 64-bit division where the digits and the power allow it (10^19 is below 2^64), several times
  // as fast as a wide one.
  constexpr int NARROW_POWERS = 19;
  const bool narrow_division =
      static_cast<std::uint64_t>(nearest >> 64) == 0 && tail <= NARROW_POWERS;
  const Uint128 nearest_key =
      narrow_division
          ? Uint128{static_cast<std::uint64_t>(nearest) / static_cast<std::uint64_t>(tail_power)}
          : nearest / tail_power;
  const Uint128 keys_end = decimal_power(key_digits);
  const auto pivot = static_cast<std::uint64_t>(nearest_key >= keys_end ? keys_end : nearest_key);
  const Keys keys = keys_around(pivot);
  if (!keys.has_below && !keys.has_above) return false;
  // Behind a key the tail digits are free: the nearest numeral's own, or all nines below it and
  // all zeros above it.
  const auto numeral_of = [&](std::uint64_t key) {
    Uint128 digits = Uint128{key} * tail_power;
    if (key == nearest_key) {
      digits = nearest;
    } else if (key < nearest_key) {
      digits += tail_power - 1;
    }
    return Numeral{digits, n, scale, 0};
  };
  // Step 5.
  Numeral best{};
  if (keys.has_below && keys.has_above) {
    const Numeral below = numeral_of(keys.below);
    const Numeral above = numeral_of(keys.above);
    // Both lie below 10^n, and x / 10^s near them (see the digit counts tried): for n up to 36
    // their doubles, their sum and floor(2x / 10^s) stay far below 2^128.
    constexpr int NARROW_DIGITS = 37;
    const bool narrow = n < NARROW_DIGITS;
    best = (narrow ? nearer_at_scale(below.digits, above.digits, halves) : nearer(below, above, x))
               ? below
               : above;
  } else {
    best = numeral_of(keys.has_below ? keys.below : keys.above);
  }
  best.length = length;
  found = best;
  return true;
}

[[maybe_unused]] bool same_keys(const Keys& a, const Keys& b) {
  return a.has_below == b.has_below && a.has_above == b.has_above &&
         (!a.has_below || a.below == b.below) && (!a.has_above || a.above == b.above);
}

// Steps 4 and 5 for a key of 14 digits and a tail, once Step 3 has taken the range that the final
// scaling takes onto x back to the keys' values, lo to hi (from 2^40 on), all in integers. No key
// of 14 digits accumulates to 2^47 or more, so the range's top is held to 2^48 and the keys'
// values to 64 bits.
bool best_of_tail_shape(Binary x, Binary lo, Binary hi, int n, int scale, int length,
                        Numeral& found) {
  constexpr int ABOVE_EVERY_KEY_BITS = 48;
  const auto whole = [](Binary a) {
    return bits_of(a.m) + a.q > ABOVE_EVERY_KEY_BITS ? std::uint64_t{1} << ABOVE_EVERY_KEY_BITS
                                                     : a.m << a.q;
  };
  const std::uint64_t first = whole(lo);
  const std::uint64_t last = whole(hi);
  // The blocks of keys_around give the keys in closed form, which the walk over the prefixes of
  // keys_in does where they are unsure.
  const auto keys_nearest = [first, last](std::uint64_t pivot) {
    if (pivot >= FIRST_KEY && pivot <= LAST_KEY) {
      const KeysAround around = keys_around(first, last, pivot);
      if (!around.unsure) {
        const Keys keys{around.below != 0, around.below, around.above != NO_KEY, around.above};
        assert(same_keys(keys, keys_in(first, last, KEY_DIGITS, pivot)));
        return keys;
      }
    }
    return keys_in(first, last, KEY_DIGITS, pivot);
  };
  return best_with_keys(x, n, scale, length, keys_nearest, found);
}

}  // namespace

bool best_of_shape(Binary x, Interval accumulated, int n, int scale, int length, Numeral& found) {
  const int key_digits = std::min(n, KEY_DIGITS);
  const int tail = n - key_digits;
  // Step 3.
  Interval span = accumulated;
  if (tail > 0) {
    span = before_tens(accumulated, tail);
    if (span.empty) return false;
  }
  return best_with_keys(
      x, n, scale, length,
      [&span, key_digits](std::uint64_t pivot) { return keys_in(span, key_digits, pivot); }, found);
}

namespace {

// For each decimal exponent k of a value, from 10^-39 (below the least value, 2^-128) to 10^38
// (below the largest, 2^127), the digit counts whose scale k - n + 1 the reader takes, in the
// order of their numerals' lengths; of equal lengths the fewer digits first, the higher scale, as
// the complete search meets them.
constexpr int LEAST_K = -39;
constexpr int GREATEST_K = MAX_SCALE;

struct Place {
  std::uint8_t n;
  std::uint8_t length;
};

struct LengthOrder {
  std::array<Place, MAX_DIGITS> places;
  std::size_t count;
  // By a count of digits r: the first place of more than r digits; every place before it has at
  // most r.
  std::array<std::size_t, MAX_DIGITS + 1> first_beyond;
};

constexpr std::array<LengthOrder, GREATEST_K - LEAST_K + 1> LENGTH_ORDERS = [] {
  std::array<LengthOrder, GREATEST_K - LEAST_K + 1> orders{};
  for (int k = LEAST_K; k <= GREATEST_K; ++k) {
    LengthOrder& order = orders[static_cast<std::size_t>(k - LEAST_K)];
    for (int n = 1; n <= MAX_DIGITS; ++n) {
      const int s = k - n + 1;
      if (s < MIN_SCALE || s > MAX_SCALE) continue;
      const int length = layout_of(n, s).length;
      // No numeral longer than the token's capacity is ever chosen.
      if (length > CAPACITY) continue;
      order.places[order.count++] = {static_cast<std::uint8_t>(n),
                                     static_cast<std::uint8_t>(length)};
    }
    std::sort(order.places.begin(), order.places.begin() + static_cast<std::ptrdiff_t>(order.count),
              shorter_first<Place>);
    for (int r = 0; r <= MAX_DIGITS; ++r) {
      std::size_t& first = order.first_beyond[static_cast<std::size_t>(r)];
      while (first < order.count && order.places[first].n <= r) ++first;
    }
  }
  return orders;
}();

}  // namespace

Numeral long_numeral(Real48 value, int k, int ruled_digits, int least_length, int sign_length) {
  const Binary x = binary_of(value);
  const double v = double_of(x);
  const LengthOrder& order = LENGTH_ORDERS[static_cast<std::size_t>(k - LEAST_K)];
  // Step L1. Before the first place of more than ruled_digits digits every place has at most that
  // many, and those shorter than least_length are ruled out; the lengths grow along the order, so
  // the places left among them are its last few.
  std::size_t first = order.first_beyond[static_cast<std::size_t>(ruled_digits)];
  while (first > 0 && order.places[first - 1].length >= least_length) --first;
  Numeral best{0, 0, 0, NO_LAYOUT};
  TailSteps tail_steps;
  for (std::size_t i = first; i < order.count; ++i) {
    const Place place = order.places[i];
    if (place.n <= ruled_digits && place.length < least_length) continue;
    const int length = sign_length + place.length;
    // Step L4: the first length with a numeral holds the shortest; the lengths only grow from
    // here.
    if (length > best.length || length > CAPACITY) break;
    const int s = k - place.n + 1;
    if (undone(v, s) > PAST_LARGEST) continue;
    // Steps L2 and L3.
    Numeral candidate{};
    if (place.n > KEY_DIGITS && s <= 0) {
      // A tail after the key, and a scaling that divides: all in integers from 2^40 on, where the
      // accumulated values of such numerals lie.
      Binary lo{};
      Binary hi{};
      if (!accumulated_from_2_40(x, s, lo, hi)) continue;
      if (!tail_steps.back_to_keys(place.n, lo, hi)) continue;
      if (!best_of_tail_shape(x, lo, hi, place.n, s, length, candidate)) continue;
    } else {
      const Interval accumulated = accumulated_for(value, v, s);
      if (accumulated.empty || real_compare(accumulated.hi, real_from_integer(1)) < 0) continue;
      if (!best_of_shape(x, accumulated, place.n, s, length, candidate)) continue;
    }
    // Step L4.
    if (best.length == NO_LAYOUT || nearer(candidate, best, x)) best = candidate;
  }
  return best;
}

}  // namespace real48::to_chars_detail
