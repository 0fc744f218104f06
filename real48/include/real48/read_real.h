#pragma once

#include <cstddef>

#include "console/console.h"
#include "real48/real48.h"

namespace real48 {

inline constexpr std::size_t REAL_TOKEN_LIMIT = 64;

// Reads one real token from the stream. A malformed token, or a numeral longer than the token
// limit, leaves INVALID_NUMERIC_FORMAT pending; the result is zero whenever no value was read.
Real48 read_real(console::ConsoleInput& stream);

}  // namespace real48
