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
  return LineError::too_large;
}

EncodedLine whole_numeral(const real48::ParsedReal& parsed) {
  if (!parsed.ok()) return {real48::Real48{}, line_error(parsed.error)};
  if (parsed.left != 0) return {real48::Real48{}, LineError::no_numeral};
  return {parsed.value, LineError::none};
}

EncodedLine read_numeral(std::string_view text) {
  return whole_numeral(real48::parse_real(text));
}

real48::Real48 accumulated_digits(std::string_view digits) {
  if (digits.empty()) return real48::Real48{};
  return real48::parse_real(digits).value;
}

}  // namespace converter::detail
