// The plug-in's part: reading a numeral and writing one, through the library's own reader and
// writer, so that it also proves them linked into a shared library.
#include <real48/charconv.h>
#include <real48/parse_real.h>

#include <string>
#include <string_view>

real48::Real48 read_numeral(std::string_view text) {
  real48::Real48 value;
  const auto [end, error] = real48::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : real48::Real48{};
}

std::string why_not(std::string_view text) {
  switch (real48::parse_real(text).error) {
    case real48::ParseError::none:
      return "read";
    case real48::ParseError::no_numeral:
      return "no numeral";
    case real48::ParseError::exponent_out_of_range:
      return "exponent out of range";
    case real48::ParseError::scale_out_of_range:
      return "scale out of range";
    case real48::ParseError::too_large:
      return "too large";
  }
  return "?";
}

std::string write_numeral(real48::Real48 value) {
  char text[80];
  return {text, real48::to_chars(text, text + sizeof text, value).ptr};
}
