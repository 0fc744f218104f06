#pragma once

// fmt::formatter for the six-byte real, for programs that use the fmt library (and link fmt::fmt);
// nothing else of real48 needs it. real48/format.h is the same for std::format.
//
// "{}" writes the shortest numeral that reads back, as to_chars in real48/charconv.h does, and
// fill, alignment and width apply to it as to text ("{:>12}"). A field format with a precision
// or a type letter formats the double of the same value (every six-byte real is one) as fmt
// formats a double: "{:.3f}", "{:e}", "{:+g}".

#include <fmt/format.h>

#include "real48/detail/formatter.h"
#include "real48/value.h"

template <>
struct fmt::formatter<real48::Real48>
    : real48::detail::Formatter<fmt::formatter<double>, fmt::formatter<fmt::string_view>> {};
