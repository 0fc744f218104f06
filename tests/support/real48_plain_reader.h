#pragma once

// The reading of real numerals exactly as the per-digit sequence states it, with no shortcut, for
// the tests and the fuzz target to hold the compiled reader to: the library's own definitional
// reader (real48/detail/plain_reader.h), which constant evaluation takes, under the names the
// tests use.

#include <cstdint>
#include <span>

#include "real48/parse_real.h"

namespace testing_support {

inline real48::ScaledReal literal_scale_pow10(real48::Real48 value, int k) {
  return real48::detail::plain_scale_pow10(value, k);
}

inline real48::ParsedReal literal_parse_real(std::span<const std::uint8_t> text) {
  return real48::detail::plain_parse_real(text.data(), text.size());
}

}  // namespace testing_support
