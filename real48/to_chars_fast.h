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

// to_chars for a non-zero value, of either sign, that is no whole number below 2^40: the text of
// the numeral that the fast path finds for its magnitude, written into the result in the same
// frame, as most values take it; the others are handed on to beyond_fast_path.
void fast_text(Real48 value, ShortestChars& result);

// The text of a value that the fast path leaves, from the complete search where the fast path
// cannot settle it and by Step 7 where no numeral reads back (the plan in to_chars.cpp).
void beyond_fast_path(Real48 value, bool none_reads_back, ShortestChars& result);

// Whether to_chars takes the complete search for a value: neither a whole number below 2^40 nor
// one the fast path settles (with the long path's help). For measuring the share of values that do.
bool needs_complete_search(Real48 value);

}  // namespace real48::to_chars_detail
