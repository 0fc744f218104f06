#include "reader_adapter.h"

#include <cstdint>
#include <span>

#include "numerals/numerals.h"
#include "real48/parse_real.h"

namespace converter::detail {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The reader reports only that it failed; the reason follows from the numeral's parts, in the
// order in which the reader meets them: the syntax and the exponent, the scale, then the size.
LineError reason_of_failure(std::string_view text) {
  const numerals::RealNumeral numeral = numerals::scan_real_numeral(bytes_of(text));
  if (!numeral.ok) {
    // The syntax holds up to an exponent letter, after which stands an integer of the notation
    // that lies out of range.
    const auto letter = text.find_first_of("Ee");
    if (letter == std::string_view::npos) return LineError::no_numeral;
    const numerals::RealNumeral before =
        numerals::scan_real_numeral(bytes_of(text.substr(0, letter)));
    if (!before.ok || before.left != 0) return LineError::no_numeral;
    std::string_view exponent = text.substr(letter + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    const bool hex = !exponent.empty() && exponent[0] == '$';
    if (hex) exponent.remove_prefix(1);
    const std::string_view digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    const bool has_digits = !exponent.empty() && digits.find(exponent[0]) != std::string_view::npos;
    return has_digits ? LineError::exponent_out_of_range : LineError::no_numeral;
  }
  const std::int64_t scale =
      std::int64_t{numeral.exponent} - static_cast<std::int64_t>(numeral.fraction_digits);
  if (scale < real48::MIN_SCALE || scale > real48::MAX_POW10) return LineError::scale_out_of_range;
  return LineError::too_large;
}

}  // namespace

EncodedLine read_numeral(std::string_view text) {
  const real48::ParsedReal parsed = real48::parse_real(bytes_of(text));
  if (!parsed.ok) return {real48::Real48{}, reason_of_failure(text)};
  if (parsed.left != 0) return {real48::Real48{}, LineError::no_numeral};
  return {parsed.value, LineError::none};
}

real48::Real48 accumulated_digits(std::string_view digits) {
  if (digits.empty()) return real48::Real48{};
  return real48::parse_real(bytes_of(digits)).value;
}

}  // namespace converter::detail
