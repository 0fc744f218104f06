/*
 * Builds the report on one value given as a numeral or as 0x and its bytes. show_value picks the
 * form and refuses bad input; for a numeral, reading_of first retraces how the reader reached the
 * value, and facts_of then describes the value itself for both forms. The smaller helpers format
 * bytes, numerals and powers of ten, and fact lays each result out as one aligned line.
 */
#include "converter/show.h"

#include <string>

#include "converter/values.h"
#include "numerals/numerals.h"
#include "reader_adapter.h"
#include "real48/detail/pow10.h"
#include "real48/double.h"
#include "real48/nearest.h"
#include "real48/operations.h"
#include "real48/parse_real.h"

namespace converter {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

std::string spaced_bytes(real48::Real48 value) {
  std::string text;
  for (const std::uint8_t byte : value.bytes()) {
    if (!text.empty()) text += ' ';
    text += HEX_DIGITS[byte >> 4];
    text += HEX_DIGITS[byte & 0xf];
  }
  return text;
}

std::string numeral_of(real48::Real48 value, TextForm form) {
  char out[VALUE_TEXT_CAPACITY];
  // The string is built from the returned length, so the buffer needs no terminator.
  return {out, write_value(value, form, out).length};
}

std::string fact(std::string_view name, std::string_view text) {
  std::string line = "  ";
  line += name;
  // A name may have at most 10 characters, since a longer one would wrap the unsigned subtraction.
  // "digits" gets 4 blanks, so its text starts after 12 characters, as with any other name.
  line.append(10 - name.size(), ' ');
  line += text;
  line += '\n';
  return line;
}

// 10^k for k within 0..38, as the reader's scaling forms it.
real48::Real48 power_of_ten(int k) {
  return real48::real_scale_pow10(real48::real_from_integer(1), k).value;
}

std::string power_text(int k) {
  return "10^" + std::to_string(k) + " (" + spaced_bytes(power_of_ten(k)) + ")";
}

// What the reader did: the digits it accumulated, one at a time, and the scaling after them.
std::string reading_of(std::string_view argument) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(argument.data());
  const numerals::RealNumeral numeral = numerals::scan_real_numeral({bytes, argument.size()});
  // Reading bytes[0] relies on show_value having turned away an empty argument.
  const std::size_t begin = numerals::is_real_sign(bytes[0]) ? 1 : 0;
  std::string digits(argument.substr(begin, numeral.integer_digits));
  if (numeral.fraction_digits > 0) {
    // The extra 1 steps over the point. For "-12.5", begin is 1 and there are 2 integer digits, so
    // the fraction starts at index 4 and digits becomes "125".
    digits += argument.substr(begin + numeral.integer_digits + 1, numeral.fraction_digits);
  }
  std::string text;
  if (digits.empty()) {
    text = fact("digits", "none: zero");
  } else {
    const real48::Real48 accumulated = detail::accumulated_digits(digits);
    text = fact("digits", digits + ", accumulated to " + numeral_of(accumulated, TextForm::exact) +
                              " (" + spaced_bytes(accumulated) + ")");
  }
  // Leaving out the point multiplied the number by ten for each fraction digit, which the scale
  // takes back: "1.25e3" gives digits 125 and scale 3 - 2 = 1, hence 1250.
  const int scale = numeral.exponent - static_cast<int>(numeral.fraction_digits);
  std::string scaling = "10^" + std::to_string(scale) + ": ";
  if (scale == 0) {
    scaling += "none";
  } else if (scale > 0) {
    scaling += "multiplied by " + power_text(scale);
  } else if (scale >= real48::detail::DEEP_SCALE) {
    scaling += "divided by " + power_text(-scale);
  } else {
    // The two exponents add up to -scale: a scale 4 below DEEP_SCALE divides by 10^4 in the second
    // step. One division would not do for the deepest scales, as 10^74 lies far above the largest
    // real.
    scaling += "divided by " + power_text(-real48::detail::DEEP_SCALE) + ", then by " +
               power_text(real48::detail::DEEP_SCALE - scale);
  }
  text += fact("scale", scaling);
  // Beside the reader's value, the one nearest to the numeral, which encode --nearest gives.
  const real48::ParsedReal read = real48::parse_real(argument);
  const real48::ParsedReal nearest = real48::nearest_real(argument);
  if (!nearest.ok()) return text + fact("nearest", "too large");
  if (nearest.value == read.value) return text + fact("nearest", "the same value");
  return text + fact("nearest", spaced_bytes(nearest.value) + ", nearer to the numeral (" +
                                    numeral_of(nearest.value, TextForm::shortest) + ")");
}

std::string facts_of(real48::Real48 value) {
  std::string text = fact("bytes", spaced_bytes(value));
  text += fact("sign", value.is_negative() ? "1: negative" : "0: positive");
  const int e = value.exponent();
  // The stored exponent has a bias of 129, so 129 means 2^0 and 130 means 2^1, while 0 is kept for
  // zero.
  text += fact("exponent", e == 0 ? std::string("0: the value is zero")
                                  : std::to_string(e) + ": 2^" + std::to_string(e - 129));
  // The 39 bits as ten hexadecimal digits, the top one at most 7.
  std::string fraction = "0x";
  // Shifts run 36, 32 and so on down to 0, which makes the ten digits. The shift binds tighter
  // than the mask, so each step moves its digit down before cutting it out.
  for (int shift = 36; shift >= 0; shift -= 4)
    fraction += HEX_DIGITS[value.fraction() >> shift & 0xf];
  text += fact("fraction", fraction + " of 2^39");

  std::string numeral = numeral_of(value, TextForm::shortest);
  // The shortest form falls back to hexadecimal when no numeral reads back, so the prefix alone
  // tells the two cases apart.
  if (numeral.starts_with("0x")) {
    // No numeral gives back these bytes; the nearest that has one is named by its bytes.
    char out[VALUE_TEXT_CAPACITY];
    // The view holds just the pointer and the length, so it does not matter which argument is
    // evaluated first; the text is in place before anything reads it.
    const std::string_view nearest(out, write_nearest_numeral(value, out));
    const real48::ParsedReal back =
        real48::parse_real({reinterpret_cast<const std::uint8_t*>(nearest.data()), nearest.size()});
    numeral = "none reads back; the nearest, " + std::string(nearest) + ", reads as " +
              spaced_bytes(back.value);
  } else {
    numeral += ", reads back";
  }
  text += fact("shortest", numeral);
  text += fact("exact", value.is_zero() ? "0" : numeral_of(value, TextForm::exact));
  text += fact("double", numeral_of(value, TextForm::as_double) + ", equal to the value");
  return text;
}

}  // namespace

ShowReport show_value(std::string_view argument) {
  if (argument.empty()) return {{}, LineError::no_numeral};
  if (looks_like_hex_form(argument)) {
    const std::optional<real48::Real48> value = read_hex_form(argument);
    if (!value) return {{}, LineError::bad_hex_form};
    // No reading_of here: bytes given directly have no digits or scaling to retrace.
    return {std::string(argument) + '\n' + facts_of(*value), LineError::none};
  }
  const EncodedLine read = detail::read_numeral(argument);
  // Returning here means reading_of sees only numerals that fill the whole argument and that the
  // reader accepts, so their scale is within its range.
  if (read.error != LineError::none) return {{}, read.error};
  return {std::string(argument) + '\n' + reading_of(argument) + facts_of(read.value),
          LineError::none};
}

}  // namespace converter
