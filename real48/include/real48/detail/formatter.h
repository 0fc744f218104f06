#pragma once

// Internal to the library; no part of its interface. The one formatter behind std::formatter
// (real48/format.h) and fmt::formatter (real48/fmt.h): a field format with a precision or a type
// letter formats the double of the value, any other one (fill, alignment, width) the shortest
// numeral as text.

#include <array>
#include <charconv>
#include <string_view>

#include "real48/charconv.h"
#include "real48/double.h"
#include "real48/to_chars.h"
#include "real48/value.h"

namespace real48::detail {

// Whether the field format from `first` to its closing brace asks for a number's form: a
// precision, or a type letter of a floating-point number at its end. Braces of a width or
// precision taken from an argument nest inside it.
template <class Iterator>
constexpr bool asks_for_number_form(Iterator first, Iterator last) {
  int depth = 0;
  char previous = '\0';
  for (; first != last; ++first) {
    const char c = *first;
    if (c == '{') ++depth;
    if (c == '}' && depth-- == 0) break;
    if (c == '.' && depth == 0) return true;
    previous = c;
  }
  return std::string_view("aAeEfFgG").find(previous) != std::string_view::npos;
}

template <class DoubleFormatter, class TextFormatter>
class Formatter {
 public:
  template <class ParseContext>
  constexpr auto parse(ParseContext& context) {
    as_double_ = asks_for_number_form(context.begin(), context.end());
    return as_double_ ? double_.parse(context) : text_.parse(context);
  }

  template <class FormatContext>
  auto format(Real48 value, FormatContext& context) const {
    if (as_double_) return double_.format(to_double(value), context);
    std::array<char, SHORTEST_CHARS_CAPACITY + 2> text{};
    const std::to_chars_result written = to_chars(text.data(), text.data() + text.size(), value);
    return text_.format(std::string_view(text.data(), written.ptr), context);
  }

 private:
  DoubleFormatter double_;
  TextFormatter text_;
  bool as_double_ = false;
};

}  // namespace real48::detail
