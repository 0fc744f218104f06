#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/term_table.h"

// The statements both drivers are made of. Each that can fail names its own failure site.
namespace programs {

// Segments of the failure sites: one per program.
inline constexpr std::uint16_t LAGTERM_SEGMENT = 0x0001;
inline constexpr std::uint16_t LAGTERM_REAL_SEGMENT = 0x0002;

// One input line holding an integer: the number, the rest of the line, the check.
std::int32_t integer_line(console::Console& console, console::FailureSite site);

// Fills the table up to n; leaving the table is run-time error 201.
void fill_statement(console::Console& console, core::TermTable& table, std::int32_t a,
                    std::int32_t b, std::int32_t n, console::FailureSite site);

// Writes the term at n as one line; a position outside the table is run-time error 201.
void output_statement(console::Console& console, const core::TermTable& table, std::int32_t n,
                      console::FailureSite site);

}  // namespace programs
