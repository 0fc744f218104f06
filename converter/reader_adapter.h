#pragma once

// The one place where the converter meets the library's reader: the numeral's bits and, on
// failure, its reason.

#include <string_view>

#include "converter/lines.h"

namespace converter::detail {

// The bits that parse_real gives the whole text, or the reason it gives none; bytes after the
// numeral make it no numeral, as they do for lagterm-real.
EncodedLine read_numeral(std::string_view text);

// The accumulated value of the digits alone, as the reader builds it before the scaling.
real48::Real48 accumulated_digits(std::string_view digits);

}  // namespace converter::detail
