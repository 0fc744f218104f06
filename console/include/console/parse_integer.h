#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace console {

// The outcome of converting number text. `left` counts the bytes at the end of the text that the
// conversion did not consume; when `ok` is false, `value` and `left` carry no meaning.
struct ParsedInteger {
  bool ok;
  std::int32_t value;
  std::size_t left;
};

// Converts an optional sign followed by decimal digits, or by "$" and hexadecimal digits (taken as
// a 32-bit pattern), into a 32-bit signed integer. Stops at the first byte that is no digit of the
// notation and reports the bytes from there on as `left`; the caller decides what they mean.
[[nodiscard]] ParsedInteger parse_integer(std::span<const std::uint8_t> text);

}  // namespace console
