#pragma once

// Where the converter meets the library's readers: their results as the reasons of a line.

#include <string_view>

#include "converter/lines.h"
#include "real48/parse_real.h"

namespace converter::detail {

[[nodiscard]] LineError line_error(real48::ParseError error);

// The value when the numeral fills the text; bytes after it make it no numeral, as they do for
// lagterm-real. Inline with read_numeral, since encode asks them once a line.
[[nodiscard]] inline EncodedLine whole_numeral(const real48::ParsedReal& parsed) {
  if (!parsed.ok()) [[unlikely]]
    return {real48::Real48{}, line_error(parsed.error)};
  if (parsed.left != 0) return {real48::Real48{}, LineError::no_numeral};
  return {parsed.value, LineError::none};
}

// What parse_real gives the whole text.
[[nodiscard]] inline EncodedLine read_numeral(std::string_view text) {
  return whole_numeral(real48::parse_real(text));
}

// The accumulated value of the digits alone, as the reader builds it before the scaling.
[[nodiscard]] real48::Real48 accumulated_digits(std::string_view digits);

}  // namespace converter::detail
