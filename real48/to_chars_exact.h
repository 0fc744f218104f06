#pragma once

// Internal to the text conversions; not installed. Exact decimal arithmetic on a value: where a
// numeral lies against it, which of two numerals is nearer, and the nearest digits at a scale.
// The estimates in doubles decide most comparisons first (to_chars_estimates.h); what they leave
// open is decided here on exact natural numbers.

#include "to_chars_common.h"

namespace real48::to_chars_detail {

// Sign of digits x 10^t - x, exactly.
int side_of(Uint128 digits, int t, Binary x);

inline int side_of(const Numeral& numeral, Binary x) {
  return side_of(numeral.digits, numeral.scale, x);
}

// Whether a is nearer to x than b; of two equally near, the smaller.
bool nearer(const Numeral& a, const Numeral& b, Binary x);

// x / 10^s as the numerals of scale s meet it: F = floor(2x / 10^s), and whether 2x / 10^s is F
// exactly. Domain: every scale from MIN_SCALE to MAX_SCALE, where F lies below 2^128.
struct Halves {
  Uint128 twice_floor;
  bool exact;
};

Halves halves_of(Binary x, int s);

// The nearest integer to x / 10^s, halfway cases down: of two equally near numerals the smaller is
// the one written, so the key search starts from it and meets the larger above it. Domain: every
// scale from MIN_SCALE to MAX_SCALE.
Uint128 nearest_digits(Binary x, int s);
Uint128 nearest_digits(const Halves& h);

// nearer() for two numerals a and b of the scale of h, from h alone: for a, b and F below 2^126.
bool nearer_at_scale(Uint128 a, Uint128 b, const Halves& h);

}  // namespace real48::to_chars_detail
