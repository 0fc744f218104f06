#pragma once

// Writing a six-byte real to a std::ostream, in a header of its own so that nothing else brings
// in <ostream>.

#include <array>
#include <charconv>
#include <ios>
#include <ostream>
#include <string_view>

#include "real48/charconv.h"
#include "real48/to_chars.h"
#include "real48/value.h"

namespace real48 {

// By default the shortest numeral that reads back (to_chars in real48/charconv.h: "0.1", "1e38").
// With std::fixed or std::scientific set, the stream's precision (0 to 400, 6 when negative) in
// that notation, as to_chars with that format writes it. Width, fill and adjustment apply as to any
// text; the other flags of the stream (std::hexfloat, std::showpos, std::uppercase) are not
// consulted.
template <class Traits>
std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out, Real48 value) {
  std::array<char, SHORTEST_CHARS_CAPACITY + 2> shortest{};
  std::to_chars_result written{};
  const std::ios_base::fmtflags notation = out.flags() & std::ios_base::floatfield;
  if (notation != std::ios_base::fixed && notation != std::ios_base::scientific) {
    written = to_chars(shortest.data(), shortest.data() + shortest.size(), value);
    return out << std::string_view(shortest.data(), written.ptr);
  }
  // 400 digits after the point and the 39 before it of the largest value in fixed notation.
  std::array<char, 448> formatted{};
  constexpr std::streamsize MAX_PRECISION = 400;
  const std::streamsize asked = out.precision() < 0 ? 6 : out.precision();
  const auto precision = static_cast<int>(asked > MAX_PRECISION ? MAX_PRECISION : asked);
  written = to_chars(
      formatted.data(), formatted.data() + formatted.size(), value,
      notation == std::ios_base::fixed ? std::chars_format::fixed : std::chars_format::scientific,
      precision);
  return out << std::string_view(formatted.data(), written.ptr);
}

}  // namespace real48
