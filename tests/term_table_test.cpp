/*
 * Checks a table of terms in which each position past the larger lag is the sum of the entries a
 * and b places back. The tests cover known terms, fills that must fail, and positions outside 1 to
 * 1000. Each fill starts from a zeroed table, which the rows with zero or negative lags depend on.
 */
#include "core/term_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using core::TermTable;

struct TermCase {
  std::int32_t a, b, n;
  std::int32_t term;
};

// A refused fill and an unreadable position both give nullopt, so either one fails a row that
// expects a number.
std::optional<std::int32_t> term_after_fill(std::int32_t a, std::int32_t b, std::int32_t n) {
  TermTable table{};
  if (!core::fill_terms(table, a, b, n)) return std::nullopt;
  return core::term_at(table, n);
}

TEST(TermTable, TwoLagRuleWithWrapAround) {
  // Lags 2 and 3 give 1, 1, 1, 2, 2, 3, 4, 5, 7, 9, hence 9 at position 10. Sums wrap at 32 bits:
  // 2971215073 less 2^32 is -1323752223.
  const std::vector<TermCase> cases = {
      {1, 2, 10, 55},
      {2, 1, 10, 55},
      {1, 2, 46, 1836311903},
      {1, 2, 47, -1323752223},
      {1, 2, 48, 512559680},
      {1, 1, 31, 1073741824},
      {1, 1, 32, -2147483647 - 1},
      {1, 1, 33, 0},
      {1, 1, 1000, 0},
      {2, 3, 10, 9},
      {3, 1, 10, 19},
      {2, 2, 10, 16},
      {10, 20, 5, 1},
      {1, 2, 1000, 1556111435},
      {5, 7, 1000, 2067388856},
      // A lag of 0 reads the entry being computed, still zero.
      {0, 0, 1000, 0},
      {0, 3, 1000, 1},
      // Up to the larger lag every position is 1 and nothing is read.
      {-5, 2000, 999, 1},
      // A negative lag reads above i, where the table still holds zero.
      {-1, 1, 3, 1},
  };
  for (const auto& [a, b, n, term] : cases) {
    EXPECT_EQ(term_after_fill(a, b, n), term) << a << ", " << b << ", " << n;
  }
}

TEST(TermTable, LeavingTheTableIsReported) {
  struct Outside {
    std::int32_t a, b, n;
  };
  // With the lowest lag, position 3 would read 2147483651, which no int32 holds; the fill must
  // still return false.
  for (const auto& [a, b, n] : std::vector<Outside>{
           {1, 2, 1001},
           {1, 2, 2147483647},
           {-5, 2, 999},  // position 996 reads 1001
           {-2147483647 - 1, 2, 5},
           {2, -2147483647 - 1, 3},
       }) {
    TermTable table{};
    EXPECT_FALSE(core::fill_terms(table, a, b, n)) << a << ", " << b << ", " << n;
  }
}

TEST(TermTable, NoPositionBelowOneOrAboveTheTable) {
  TermTable table{};
  EXPECT_TRUE(core::fill_terms(table, 1, 2, 0));
  EXPECT_TRUE(core::fill_terms(table, 1, 2, -2147483647 - 1));
  // One comparison covers both fills above, as they share the table.
  EXPECT_EQ(table.terms, TermTable{}.terms) << "a count below 1 leaves the table untouched";
  for (const std::int32_t position : {0, -1, 1001, -2147483647 - 1}) {
    EXPECT_EQ(core::term_at(table, position), std::nullopt);
  }
}

}  // namespace
