/*
 * Writes six-byte reals into the caller's character range, as the shortest numeral or, given a
 * format and precision, as the equal double.
 */
#include "real48/charconv.h"

#include <algorithm>
#include <cstddef>

#include "real48/double.h"
#include "real48/to_chars.h"

namespace real48 {

std::to_chars_result to_chars(char* first, char* last, Real48 value) noexcept {
  const ShortestChars shortest = to_chars(value);
  const std::string_view numeral = shortest.view();
  // Tested before the copy, so a range that is too short stays untouched; an exact fit is
  // accepted.
  if (static_cast<std::size_t>(last - first) < numeral.size()) {
    return {last, std::errc::value_too_large};
  }
  return {std::copy(numeral.begin(), numeral.end(), first), std::errc{}};
}

std::to_chars_result to_chars(char* first, char* last, Real48 value, std::chars_format format,
                              int precision) noexcept {
  return std::to_chars(first, last, to_double(value), format, precision);
}

}  // namespace real48
