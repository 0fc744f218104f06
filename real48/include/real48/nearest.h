#pragma once

// The six-byte real nearest to the exact value of a decimal numeral: for text that does not come
// from the reader's own sequence of roundings (another tool's output, an exact expansion longer
// than the reader's 64 bytes, a hand-typed constant), where parse_real would give bits that
// differ from the nearest in the last place.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/value.h"

namespace real48 {

// The result is parse_real's: the value, then the cause of a failure, no_numeral when no numeral
// of the syntax below starts the text and too_large when the nearest value lies beyond the
// largest (about 1.7014118346e38), never the other two; then the count of bytes after the
// numeral, which the caller judges, the whole text's size on no_numeral. On failure the value is
// zero.
//
// Reads the numeral at the start of the text, in the reader's syntax without its limits: an
// optional "+" or "-", digits with an optional point and fraction (or a point and optional
// fraction digits), and an optional exponent letter "E" or "e" with an optional sign and decimal
// digits, of any length each. Its value is the exact decimal value of the text: every digit
// counts, and no step rounds before the one rounding to 40 significant bits, to the nearest value
// and halfway cases away from zero, as the arithmetic operations round. A value that rounds below
// the smallest value (2^-128) is zero, not a failure; a negative one too, as zero has one form.
//
// Digits whose place lies below 10^-169 cannot change the result, so they are read and dropped:
// every value and every point halfway between two neighbours is a whole multiple of 2^-169, so a
// multiple of 10^-169, and cutting the text there never moves it across one. The rest is exact
// arithmetic on whole numbers of at most about 700 bits, held in fixed arrays: no allocation,
// whatever the length of the text. Never throws.
ParsedReal nearest_real(std::string_view text) noexcept;

}  // namespace real48
