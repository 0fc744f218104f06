/*
 * Turns lines of text into six-byte reals. The parts of a line that arrives in pieces gather in
 * carried_ through carry, and completed then numbers the line and makes ready for the next.
 * encode_line converts a line or gives a LineError, which describe puts into words.
 */
#include "converter/lines.h"

#include <algorithm>
#include <cstring>

#include "converter/values.h"
#include "reader_adapter.h"
#include "real48/nearest.h"

namespace converter {
void LineReader::carry(std::string_view part) {
  const std::size_t room = LINE_LIMIT - carried_length_;
  // A part that exactly fills the room is still accepted; past that, the excess is dropped and
  // only the flag remembers it.
  if (part.size() > room) carried_too_long_ = true;
  const std::size_t taken = std::min(part.size(), room);
  std::memcpy(carried_.data() + carried_length_, part.data(), taken);
  carried_length_ += taken;
}

Line LineReader::completed() {
  const Line line = line_of({carried_.data(), carried_length_}, carried_too_long_, ++number_);
  // Both must be reset, or the next carried line would begin with this one's bytes or inherit its
  // flag.
  carried_length_ = 0;
  carried_too_long_ = false;
  return line;
}

std::string_view describe(LineError error) {
  switch (error) {
    case LineError::none:
      break;
    case LineError::no_numeral:
      return "no numeral";
    case LineError::exponent_out_of_range:
      return "exponent out of range (-63 to 63)";
    case LineError::scale_out_of_range:
      return "scale out of range (the exponent less the digits after the point, -74 to 38)";
    case LineError::too_large:
      return "too large (above 1.7014118346e38)";
    case LineError::bad_hex_form:
      return "0x takes exactly twelve hexadecimal digits";
    case LineError::too_long:
      return "line longer than 4096 bytes";
  }
  return "no error";
}

EncodedLine encode_line(const Line& line, Reading reading) {
  // Tested first, because the kept start of a cut line could itself read as a numeral.
  if (line.too_long) return {real48::Real48{}, LineError::too_long};
  if (looks_like_hex_form(line.text)) {
    const std::optional<real48::Real48> bytes = read_hex_form(line.text);
    if (!bytes) return {real48::Real48{}, LineError::bad_hex_form};
    return {*bytes, LineError::none};
  }
  if (reading == Reading::reader) return detail::read_numeral(line.text);
  return detail::whole_numeral(real48::nearest_real(line.text));
}

}  // namespace converter
