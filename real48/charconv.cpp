#include "real48/charconv.h"

#include <algorithm>
#include <cstddef>

#include "real48/double.h"
#include "real48/to_chars.h"

namespace real48 {

std::to_chars_result to_chars(char* first, char* last, Real48 value) noexcept {
  const ShortestChars shortest = to_chars(value);
  const std::string_view numeral = shortest.view();
  // The reader's own form may begin its digits with the point; the conventional one has a 0 there.
  const std::size_t sign = !numeral.empty() && numeral[0] == '-' ? 1 : 0;
  const bool needs_zero = numeral.size() > sign && numeral[sign] == '.';
  const std::size_t length = numeral.size() + (needs_zero ? 1 : 0);
  if (static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
  char* out = std::copy_n(numeral.data(), sign, first);
  if (needs_zero) *out++ = '0';
  out = std::copy(numeral.begin() + static_cast<std::ptrdiff_t>(sign), numeral.end(), out);
  return {out, std::errc{}};
}

std::to_chars_result to_chars(char* first, char* last, Real48 value, std::chars_format format,
                              int precision) noexcept {
  return std::to_chars(first, last, to_double(value), format, precision);
}

}  // namespace real48
