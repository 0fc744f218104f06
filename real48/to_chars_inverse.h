#pragma once

// Internal to the text conversions; not installed. The reader's steps run backwards: the whole
// numbers that the final scaling takes onto a target, the values that the multiplications by ten
// after a key take into an interval, and the keys whose accumulated value lies in one. Each step
// of the reader is monotone (a larger operand never gives a smaller result) and rounds to the
// nearest value, so what maps onto an interval is an interval, whose ends follow from the bounds
// of the exact results that round into it.

#include <cstdint>

#include "to_chars_common.h"

namespace real48::to_chars_detail {

// The positive values from lo to hi; `empty` when there are none.
struct Interval {
  Real48 lo;
  Real48 hi;
  bool empty;
};

constexpr Interval NO_VALUES{Real48{}, Real48{}, true};

// The whole numbers that the final scaling at this scale takes to the target: what a key
// accumulates into is one. target_double is the target as a double.
Interval accumulated_for(Real48 target, double target_double, int scale);

// The values from 2^40 on that `count` multiplications by ten take into the interval, as the
// digits after a key of 14 digits give them: such a key accumulates to 10^13 or more, so the values
// below never matter.
Interval before_tens(Interval after, int count);

// ---- From 2^40 on, in integers -----------------------------------------------------------------

// The accumulated values of numerals of 15 digits or more lie from 10^14 on, where every value is a
// whole number m x 2^q (binary_of's form): there the steps backwards run on (m, q) alone, and a
// value from 2^40 on stands for itself, with no conversion to the six bytes and back.

// What accumulated_for gives from 2^40 on, at a scale from 0 down, as the ends lo and hi: the
// scaling there divides, so the operands lie within the bounds times the powers, exact products
// of at most 82 bits, rounded to the grid. False when no value from 2^40 on is among them.
bool accumulated_from_2_40(Binary target, int scale, Binary& lo, Binary& hi);

// before_tens on such ends, in place; false when no value is left.
bool before_tens(Binary& lo, Binary& hi, int count);

// before_tens for the shapes of a key and a tail at one value and scales from 0 down, from the
// range that the final scaling takes onto the value to the keys' values, through the tail's
// multiplications by ten. The shape of one digit more lies one scale down, and one multiplication
// by ten takes its range back to the scale of the shape before; where it lands on that shape's
// range exactly (about half the time), the rest of the way back is that shape's, and where it lands
// inside a range that reached no key, it reaches none either (every step is monotone). So the last
// shape's ranges are kept; this saves a fifth of the steps back of values with such a numeral, and
// more of those without a numeral, whose shapes are all weighed.
class TailSteps {
 public:
  // The keys' range of the shape of n digits, from its accumulated range lo to hi, in place; false
  // when it holds no value.
  bool back_to_keys(int n, Binary& lo, Binary& hi);

 private:
  // The last shape weighed, by its digit count (each count comes once for a value), its
  // accumulated range, and the keys' range that this reached, if any.
  int n_ = 0;
  Binary lo_{};
  Binary hi_{};
  bool reaches_ = false;
  Binary keys_lo_{};
  Binary keys_hi_{};
};

// The keys of a digit count whose accumulated value lies in an interval: the greatest at or below
// the pivot and the least above it.
struct Keys {
  bool has_below = false;
  std::uint64_t below = 0;
  bool has_above = false;
  std::uint64_t above = 0;
};

Keys keys_in(Interval span, int digits, std::uint64_t pivot);

// The same for keys of 13 or 14 digits and the whole numbers from lo to hi, exactly: the keys of
// each first twelve digits are weighed at once, outward from the pivot's.
Keys keys_in(std::uint64_t lo, std::uint64_t hi, int digits, std::uint64_t pivot);

// The integer part of a value at or above 1, and its ceiling.
Uint128 floor_integer(Real48 a);
Uint128 ceil_integer(Real48 a);

}  // namespace real48::to_chars_detail
