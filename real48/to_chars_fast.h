#pragma once

// Internal to the text conversions; not installed. The fast path of the search: most values'
// shortest numeral has 12 to 14 digits, and for numerals of up to 19 digits (keys with a tail of
// at most five digits) the complete search's intervals reduce to ranges of whole numbers, found
// exactly in integers, and a few keys tried against them.

#include "to_chars_common.h"

namespace real48::to_chars_detail {

// The shortest numeral of a positive value that is no whole number below 2^40, where the fast path
// can prove it: then true, with the numeral (nearest, of two equally near the smaller, as the
// complete search gives it), or with a numeral of length NO_LAYOUT where the long path proves
// that none reads back. False leaves the value to the complete search.
bool fast_numeral(Real48 value, int sign_length, Numeral& result);

// Whether to_chars takes the complete search for a value: neither a whole number below 2^40 nor
// one the fast path settles (with the long path's help). For measuring the share of values that do.
bool needs_complete_search(Real48 value);

}  // namespace real48::to_chars_detail
