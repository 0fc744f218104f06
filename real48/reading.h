#pragma once

// Internal to the text conversions; not installed. The reader's model, written once: how the
// digits of a numeral accumulate into a value, and how that value is scaled by the numeral's
// decimal scale. parse_real reads every numeral through these functions, and to_chars asks them
// which numerals read back, so the two cannot drift apart.
//
// A numeral is read in two steps. Its digits, integer and fraction digits alike, accumulate into
// one value: each digit d makes it real_add(real_times_ten(value), real_from_integer(d)). Then the
// scale, the explicit exponent less the count of fraction digits, multiplies or divides it by a
// power of ten, with a first division by 10^36 below a scale of -36. Both steps round as the
// operations they are made of, so the result is not always the value nearest to the text.
//
// The scaling by a power of ten (real48/detail/scaling.h) and the exact integer below 2^40
// (EXACT_LIMIT, exact_integer in real48/detail/working.h) are installed, since parse_real's
// inline path for the common numerals takes them in the consumer's own code; this header adds
// the rest of the model.

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "real48/detail/pow10.h"
#include "real48/detail/scaling.h"
#include "real48/detail/working.h"
#include "real48/operations.h"
#include "real48/parse_real.h"
#include "real48/value.h"

namespace real48::detail {

// ---- Accumulating the digits -------------------------------------------------------------------

// Twelve digits, leading zeros among them, stay below 10^12 < 2^40: so many need no test.
inline constexpr std::size_t EXACT_DIGITS = 12;

// One rounded step of the accumulation, value := real_add(real_times_ten(value), digit), through
// the same steps as the two operations; false when it passes the largest value, and the value
// then carries no meaning. Domain: a value of at least 2^36 (it leaves the exact integer from
// 2^40 / 10 on, and only grows), so ten times it is at least 2^39, exponent 168 or more: the
// digit, of exponent 129 to 132, is always the operand of the smaller exponent, at a distance of
// at least 36, and both operands are positive.
[[gnu::always_inline]] inline bool append_digit_rounded(Magnitude& value,
                                                        std::uint32_t digit) noexcept {
  Magnitude r = times_ten_rounded(value.significand, value.e);
  if (r.e > Real48::MAX_EXPONENT) return false;
  if (digit != 0) {
    const Magnitude d = exact_integer(digit);
    const int distance = r.e - d.e;
    if (distance < ADD_DROP_DISTANCE) {
      r = same_sign_sum_rounded(d.significand, distance, r.significand, r.e);
      if (r.e > Real48::MAX_EXPONENT) return false;
    }
  }
  value = r;
  return true;
}

// The value that the decimal digits of any `key` from 2^40 on accumulate into, digit by digit;
// accumulated_key takes it for keys from 10^14 on.
Magnitude accumulated_key_rounded(std::uint64_t key) noexcept;

// Keys of 13 and 14 digits, which the shortest numerals of most reals have, take one or two
// rounded steps: the first 12 digits lie below 10^12 < 2^40, and a 14-digit key whose first 13
// digits lie below 2^40 takes only one.
inline constexpr std::uint64_t TWO_STEP_KEYS = 100'000'000'000'000;  // 10^14

// A whole number rounded to the nearest real, halfway cases up: the unit is the leading bit of its
// bits from 2^39 on, and 1 where it has none. Domain: below 2^47, as every whole number is that the
// accumulation of a key below TWO_STEP_KEYS passes through (ten times 10^13, plus a digit). The
// half unit and the mask come from a table by those bits, which costs fewer instructions than
// counting them, on the search's path and the reader's alike.
struct WholeGrid {
  std::uint64_t half;
  std::uint64_t mask;
};

inline constexpr int WHOLE_GRID_TOP = Real48::SIGNIFICAND_BITS - 1;
// The domain's end, 2^47, which sets the table's size.
inline constexpr int WHOLE_LIMIT_BITS = 47;
inline constexpr std::size_t WHOLE_GRID_COUNT = std::size_t{1}
                                                << (WHOLE_LIMIT_BITS - WHOLE_GRID_TOP);

inline constexpr std::array<WholeGrid, WHOLE_GRID_COUNT> WHOLE_GRIDS = [] {
  std::array<WholeGrid, WHOLE_GRID_COUNT> grids{};
  for (std::uint64_t top = 0; top < grids.size(); ++top) {
    const std::uint64_t unit = top == 0 ? 1 : std::bit_floor(top);
    grids[top] = {unit / 2, ~(unit - 1)};
  }
  return grids;
}();

constexpr std::uint64_t rounded_whole(std::uint64_t n) noexcept {
  assert(n >> WHOLE_GRID_TOP < WHOLE_GRIDS.size());
  const WholeGrid& grid = WHOLE_GRIDS[n >> WHOLE_GRID_TOP];
  return (n + grid.half) & grid.mask;
}

// append_digit_rounded on whole numbers, for values below 10^14 < 2^47, whose unit is at most
// 2^7: ten times the value is 1.25 times its working value, which the guard byte holds whole, the
// digit added keeps every bit within the guard byte, and a carry into the next power of two drops
// only the guard byte's lowest bit, which cannot move a rounding at its half. So each operation
// rounds the exact whole result once, with no branch on where its leading bit lands. Domain: a
// value from 2^40 / 10 on, a whole number that is a real or below 2^40, so that ten times it is
// 2^39 or more.
constexpr std::uint64_t appended_whole(std::uint64_t value, std::uint64_t digit) noexcept {
  return rounded_whole(rounded_whole(value * 10) + digit);
}

// The whole number that a key below ONE_STEP_KEYS accumulates into: the key itself below 2^40,
// and otherwise its exact prefix of 12 digits with one step.
inline constexpr std::uint64_t ONE_STEP_KEYS = TWO_STEP_KEYS / 10;  // 10^13

constexpr std::uint64_t accumulated_one_step(std::uint64_t key) noexcept {
  assert(key < ONE_STEP_KEYS);
  return key < EXACT_LIMIT ? key : appended_whole(key / 10, key % 10);
}

// The whole number that a key below TWO_STEP_KEYS accumulates into: its prefix of 13 digits
// accumulated, with one step more. The numeral search asks it of every key it weighs.
constexpr std::uint64_t accumulated_whole(std::uint64_t key) noexcept {
  if (key < ONE_STEP_KEYS) return accumulated_one_step(key);
  return appended_whole(accumulated_one_step(key / 10), key % 10);
}

// The value that the decimal digits of a non-zero `key` accumulate into: the key itself below
// 2^40, and from the digit whose prefix reaches 2^40 on, one rounded step for each digit. Leading
// zeros of a numeral leave the value at zero, so they make no difference. Domain: every non-zero
// 64-bit key, of up to 20 digits; no step overflows, 2^64 being far below the largest value.
[[gnu::always_inline]] inline Magnitude accumulated_key(std::uint64_t key) noexcept {
  if (key < EXACT_LIMIT) [[likely]]
    return exact_integer(key);
  if (key >= TWO_STEP_KEYS) [[unlikely]]
    return accumulated_key_rounded(key);
  const std::uint64_t value = accumulated_whole(key);
  // A real from 2^40 on: its bits below the significand's are zeros.
  const int k = static_cast<int>(std::bit_width(value));
  return {value >> (k - Real48::SIGNIFICAND_BITS), integer_exponent(k)};
}

// The same as a value; zero for a zero key.
Real48 accumulated_key_value(std::uint64_t key) noexcept;

// ---- Scaling as read ---------------------------------------------------------------------------

// scaled_as_read on a magnitude (real48/detail/scaling.h) on any value, with the range tested:
// out_of_range for a scale outside MIN_SCALE..MAX_POW10 (whatever the value, zero included) and
// when the result passes the largest value; a result below the smallest value is zero. Zero stays
// zero; the sign is kept.
ScaledReal scaled_as_read(Real48 accumulated, int scale) noexcept;

}  // namespace real48::detail
