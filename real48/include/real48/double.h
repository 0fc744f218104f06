#pragma once

// Conversions between the six-byte real and the host's double, for diagnostics, tests and data
// exchange; the operations never use them.

#include "real48/value.h"

namespace real48 {

// Exact: every six-byte real is a double. Never fails.
double to_double(Real48 a) noexcept;

// The nearest value, halfway cases away from zero; zero for a magnitude below the smallest value
// (and for both zeros of the double: the result is never a negative zero). Overflow for a
// magnitude beyond the largest value, an infinity or a NaN.
RealResult real_from_double(double x) noexcept;

}  // namespace real48
