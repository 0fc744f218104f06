#pragma once

#include <cstdint>

#include "console/console.h"
#include "real48/real48.h"

namespace programs {

// X truncated toward zero, plus one when X has a fractional part, wrapping modulo 2^32. A value
// outside the 32-bit range is run-time error 207 at `site`.
std::int32_t round_up_count(console::Console& console, real48::Real48 x, console::FailureSite site);

}  // namespace programs
