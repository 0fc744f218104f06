#pragma once

#include <cstddef>

#include "console/console.h"
#include "real48/parse_real.h"
#include "real48/value.h"

namespace programs {

inline constexpr std::size_t REAL_TOKEN_LIMIT = real48::REAL_NUMERAL_LIMIT;

// Reads one real token from the console stream, next to console::read_integer: the stream's
// token scan, then the pure reader. A malformed token, or a numeral longer than the token limit,
// leaves INVALID_NUMERIC_FORMAT pending; the result is zero whenever no value was read.
real48::Real48 read_real(console::Console& console);

}  // namespace programs
