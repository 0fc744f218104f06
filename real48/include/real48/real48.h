#pragma once

// The six-byte real: the value, its bit-exact operations, the operators, the limits, the double
// conversions and the buffers of packed records. Reading and writing numerals is in
// real48/charconv.h, real48/parse_real.h and real48/to_chars.h.

#include "real48/arithmetic.h"
#include "real48/double.h"
#include "real48/limits.h"
#include "real48/operations.h"
#include "real48/records.h"
#include "real48/value.h"
