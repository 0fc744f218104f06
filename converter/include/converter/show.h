#pragma once

// show: everything about one value, as text for a person.

#include <string>
#include <string_view>

#include "converter/lines.h"

namespace converter {

struct ShowReport {
  std::string text;  // the report, a line per fact, each ended by LF; empty on error
  LineError error;
};

// For a numeral: what the reader made of it (the accumulated digits, the scaling) and then the
// value; for "0x" and twelve hexadecimal digits: the value those bytes hold. The value's facts
// are its bytes, its sign, exponent and fraction fields, its shortest numeral and whether that
// reads back, its exact expansion and the double it equals.
[[nodiscard]] ShowReport show_value(std::string_view argument);

}  // namespace converter
