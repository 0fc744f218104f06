#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace core {

inline constexpr std::int32_t TERM_TABLE_SIZE = 1000;

// Terms at positions 1 to TERM_TABLE_SIZE; there is no position 0. A run fills it at most once,
// and entries the rule reads before writing them must be zero, so a table starts value-initialised.
struct TermTable {
  std::array<std::int32_t, TERM_TABLE_SIZE> terms;
};

// Fills positions 1 to n by the two-lag rule: 1 up to the larger lag, then the sum of the terms a
// and b places back, wrapping modulo 2^32. Nothing is done for n < 1. Returns false, leaving the
// rest unfilled, as soon as the rule would write or read a position above the table.
[[nodiscard]] bool fill_terms(TermTable& table, std::int32_t a, std::int32_t b, std::int32_t n);

// The term at a position, or nothing for a position outside the table.
[[nodiscard]] std::optional<std::int32_t> term_at(const TermTable& table, std::int32_t position);

}  // namespace core
