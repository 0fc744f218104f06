#include "core/term_table.h"

namespace core {
namespace {

std::int32_t& entry(TermTable& table, std::int64_t position) {
  return table.terms[static_cast<std::size_t>(position - 1)];
}

std::int32_t wrapping_sum(std::int32_t x, std::int32_t y) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
}

}  // namespace

bool fill_terms(TermTable& table, std::int32_t a, std::int32_t b, std::int32_t n) {
  // The loop ends on i == n, tested before i advances, so the counter never passes n.
  for (std::int32_t i = 1; n >= 1; ++i) {
    if (i > TERM_TABLE_SIZE) return false;
    if (i <= a || i <= b) {
      entry(table, i) = 1;
    } else {
      // Here i > a and i > b, so both positions are at least 1; a negative lag reaches above i,
      // and 64-bit arithmetic keeps i - a exact even for a = -2^31.
      const std::int64_t back_a = std::int64_t{i} - a;
      const std::int64_t back_b = std::int64_t{i} - b;
      if (back_a > TERM_TABLE_SIZE || back_b > TERM_TABLE_SIZE) return false;
      // Both terms are read before the new one is stored: a lag of 0 reads the entry itself.
      entry(table, i) = wrapping_sum(entry(table, back_a), entry(table, back_b));
    }
    if (i == n) break;
  }
  return true;
}

std::optional<std::int32_t> term_at(const TermTable& table, std::int32_t position) {
  if (position < 1 || position > TERM_TABLE_SIZE) return std::nullopt;
  return table.terms[static_cast<std::size_t>(position - 1)];
}

}  // namespace core
