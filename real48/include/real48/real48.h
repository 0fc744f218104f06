#pragma once

// The six-byte real: the value, its bit-exact operations and the conversions to and from double.
// The reading of numerals is in real48/parse_real.h.

#include "real48/double.h"
#include "real48/operations.h"
#include "real48/value.h"
