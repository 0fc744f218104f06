#pragma once

// std::formatter for the six-byte real, where the standard library has <format>
// (__cpp_lib_format); elsewhere this header holds nothing. real48/fmt.h is the same for the fmt
// library.
//
// "{}" writes the shortest numeral that reads back, as to_chars in real48/charconv.h does, and
// fill, alignment and width apply to it as to text ("{:>12}"). A field format with a precision
// or a type letter formats the double of the same value (every six-byte real is one) as the
// standard formats a double: "{:.3f}", "{:e}", "{:+g}".

#include <version>

#if defined(__cpp_lib_format)

#include <format>
#include <string_view>

#include "real48/detail/formatter.h"
#include "real48/value.h"

template <>
struct std::formatter<real48::Real48, char>
    : real48::detail::Formatter<std::formatter<double, char>,
                                std::formatter<std::string_view, char>> {};

#endif
