#pragma once

// Internal to the text conversions; not installed. The numerals of 20 digits or more, a 14-digit
// key and a tail of six digits or more, which 0.4% of random values need: once the fast path has
// ruled out every shape shorter than such a numeral could be, the shapes left are weighed in the
// order of their lengths, each by the complete search's steps for one shape, and the first length
// with a numeral holds the shortest.

#include "to_chars_common.h"
#include "to_chars_inverse.h"

namespace real48::to_chars_detail {

// Steps 3 to 5 of the complete search (to_chars.cpp) for one shape, n digits at the given scale:
// the best numeral that reads back to x, from the whole numbers that the final scaling takes onto
// it (accumulated_for), if any; its length is the one given.
bool best_of_shape(Binary x, Interval accumulated, int n, int scale, int length, Numeral& found);

// The shortest numeral of a positive value, no whole number below 2^40, of decimal exponent k
// (10^k < value < 10^(k+1), and every numeral that reads back lies strictly between the two
// powers, so one of n digits has scale k - n + 1), where no shape of at most ruled_digits digits
// whose numerals are shorter than least_length (without the sign) has one: as the complete search
// gives it, or of length NO_LAYOUT where no numeral reads back at all.
Numeral long_numeral(Real48 value, int k, int ruled_digits, int least_length, int sign_length);

}  // namespace real48::to_chars_detail
