/*
 * Translates the reader's errors into those of a line, and gives the value of a bare digit string.
 */
#include "reader_adapter.h"

#include "real48/parse_real.h"

namespace converter::detail {

LineError line_error(real48::ParseError error) {
  switch (error) {
    case real48::ParseError::none:
      return LineError::none;
    case real48::ParseError::no_numeral:
      return LineError::no_numeral;
    case real48::ParseError::exponent_out_of_range:
      return LineError::exponent_out_of_range;
    case real48::ParseError::scale_out_of_range:
      return LineError::scale_out_of_range;
    case real48::ParseError::too_large:
      break;
  }
  // Shared by too_large and any value outside the enumerators.
  return LineError::too_large;
}

real48::Real48 accumulated_digits(std::string_view digits) {
  if (digits.empty()) return real48::Real48{};
  // Digits alone carry no point or exponent, so the scale is 0 and the parsed value is the
  // accumulation itself.
  return real48::parse_real(digits).value;
}

}  // namespace converter::detail
