// The fast path of the numeral search: the shortest numeral of a value where it has at most 19
// digits, a key of up to 14 and a tail of up to five, as all but 0.4% of random values' has. The
// complete search's intervals reduce to ranges of whole numbers, found exactly in integers:
//
//   Step 1. The decimal exponent k, 10^k < value < 10^(k+1), from a table by exponent byte and
//           one comparison of the significand; a value too near a power of ten is left to the
//           complete search. A numeral of n digits then has scale k - n + 1.
//   Step 2. The fewest digits a numeral can have, from one estimate of the value over 10^(k-9),
//           and for shapes of 10 and 11 digits from the reader's own power at their scale.
//   Step 3. The shapes (digit counts) in the order of their numerals' lengths, and per shape the
//           whole numbers that the final scaling takes onto the value (accumulated_range): one
//           product per end with a factor of the scale, exact for a multiplication and a
//           reciprocal for a division, where the exact division decides the rare doubtful ends.
//   Step 4. The key of n digits nearest to the value whose accumulated value lies in that range
//           (nearest_of_shape): below 2^40 a key is its own value; the 13- and 14-digit keys in
//           range are an interval or blocks of consecutive digits, which the range taken back
//           through the reader's steps gives at once, and the nearest of them
//           below and above the nearest numeral decide (nearest_of_keys); where the value lies
//           among the numerals of the scale comes from one product with a factor of the scale as
//           well (Position), and from exact arithmetic where it lies too near a whole number.
//           Behind a key of 14 digits a tail of t digits multiplies by ten t times: the range is
//           taken back through those steps on the grid first (nearest_of_tail_shape).
//   Step 5. The first shape with a numeral holds the shortest; a later shape of the same length
//           takes its place where it is nearer, as the complete search weighs them: at the later
//           shape's scale, where the earlier numeral is one too, from that scale's Position.
//
// Where no shape of up to 19 digits has a numeral, or the order reaches the lengths that longer
// numerals could match before any shape has one, the long path (to_chars_long) takes the value on
// from there. Whatever the fast path cannot settle (a range past 1.7 x 10^19, a grid that changes
// inside a range, a value too near a power of ten) returns false, and the complete search decides.

#include "to_chars_fast.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "to_chars_estimates.h"
#include "to_chars_exact.h"
#include "to_chars_grid.h"
#include "to_chars_layout.h"
#include "to_chars_long.h"

namespace real48::to_chars_detail {
namespace {

using detail::Magnitude;

// The significant bits of a number below 2^128.
constexpr int bit_width(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// The products of the deep scales' ends: an end of 41 or 42 bits (4 m - 2 or 1, and 4 m + 2, for m
// from 2^39 on) times the significand of a power, of 40 bits, from 2^79 up to below 2^82. So
// their high halves are never zero, and their bits from 2^32 on fit 64 bits.
class DeepProduct {
 public:
  static constexpr int LEAST_WIDTH = 80;
  static constexpr int FIXED_SHIFT = 32;

  explicit DeepProduct(Uint128 n) : n_(n) {
    assert(n >> (LEAST_WIDTH - 1) != 0 && n >> (LEAST_WIDTH + 2) == 0);
  }

  int width() const { return 128 - std::countl_zero(static_cast<std::uint64_t>(n_ >> 64)); }

  // ceil(n / 2^drop) for drop from FIXED_SHIFT on: one constant shift of 128 bits, one of 64.
  std::uint64_t ceiling_over(int drop) const {
    assert(drop >= FIXED_SHIFT && drop < FIXED_SHIFT + 64);
    return (static_cast<std::uint64_t>((n_ - 1) >> FIXED_SHIFT) >> (drop - FIXED_SHIFT)) + 1;
  }

 private:
  Uint128 n_;
};

// n / d for a quotient below 2^64: one hardware division where there is one, which the
// compiler's 128-bit division, not knowing that the quotient fits, does not use.
struct Division {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

inline Division divided(Uint128 n, std::uint64_t d) {
  assert(static_cast<std::uint64_t>(n >> 64) < d);
#if defined(__x86_64__) && !REAL48_DETAIL_PORTABLE
  auto low = static_cast<std::uint64_t>(n);
  auto high = static_cast<std::uint64_t>(n >> 64);
  asm("divq %[d]" : "+a"(low), "+d"(high) : [d] "r"(d) : "cc");
  return {low, high};
#else
  return {static_cast<std::uint64_t>(n / d), static_cast<std::uint64_t>(n % d)};
#endif
}

inline std::uint64_t ceiling_quotient(Uint128 n, std::uint64_t d) {
  const Division division = divided(n, d);
  return division.quotient + (division.remainder != 0 ? 1 : 0);
}

// The whole numbers from lo to hi; empty when lo > hi.
struct Range {
  std::uint64_t lo;
  std::uint64_t hi;
};

// The operands whose scaling as read lands on the value m x 2^q: the scaling is one real_mul or
// real_div by the reader's power P, which rounds the exact product or quotient to the nearest
// value, halfway cases away from zero, so it lands on a value y exactly when the exact result lies
// from half a unit below y (a quarter of one when y is a power of two) up to, not including, half
// a unit above. In quarter units those ends are (4 m - 2 or 1) x 2^(q-2) and (4 m + 2) x 2^(q-2),
// [low, high) x 2^e: the operand lies within them divided by P for a multiplication, times P for
// a division.
struct Ends {
  std::uint64_t low;
  std::uint64_t high;
  int e;
};

constexpr Ends ends_onto(std::uint64_t m, int q, bool at_power_of_two) {
  return {4 * m - (at_power_of_two ? 1 : 2), 4 * m + 2, q - 2};
}

// Accumulated values from 15 x 2^60 (1.7 x 10^19) on are left to the complete search, which keeps
// every step below 2^64; those of numerals of up to 19 digits stay below 10^19 (1 + 2^-35).
constexpr std::uint64_t WIDE = std::uint64_t{15} << 60;

// The whole numbers within the ends scaled by one 64-bit factor c per scale: c = p x 2^24 for a
// multiplication by P = p x 2^f (p of 40 bits), exact, and c = ceil(2^103 / p), above 2^63, for a
// division, 1 / P within less than a unit of c. With the ends moved to the top of 64 bits (they
// are below 2^42), a product with c holds the end scaled, shifted left by 64 + r places, where
// r = offset - e for the scale's offset; the ceiling of the end scaled is then that of one shift,
// ceil(n / 2^r) = floor((n - 1) / 2^r) + 1 for n > 0. The division's product exceeds the exact one
// by less than the end moved, 2^64: where some bit of the high half below r is set, no whole
// number lies between the two, so the shift gives the exact ceiling too; otherwise (a chance of
// about 2^-r) the exact divisions decide. For r < 0 the high end scaled is at least 2^63; for
// r >= 64 both are fractions above 0 (below 2^128 x 2^-128). The same products for both kinds
// leave the sign of the scale no branch to guess.
struct RangeScaling {
  std::uint64_t factor;
  int offset;
  bool exact;
};

constexpr int END_SHIFT = 22;

constexpr std::array<RangeScaling, MAX_SCALE - DEEP_SCALE + 1> RANGE_SCALINGS = [] {
  constexpr int POWER_SHIFT = 64 - Real48::SIGNIFICAND_BITS;
  constexpr int RECIPROCAL_BITS = 64 + Real48::SIGNIFICAND_BITS - 1;
  std::array<RangeScaling, MAX_SCALE - DEEP_SCALE + 1> scalings{};
  for (int s = DEEP_SCALE; s <= MAX_SCALE; ++s) {
    const Magnitude p = detail::SCALING_POWERS[static_cast<std::size_t>(s > 0 ? s : -s)].magnitude;
    const int f = p.e - Real48::UNIT_EXPONENT;
    RangeScaling& scaling = scalings[static_cast<std::size_t>(s - DEEP_SCALE)];
    if (s <= 0) {
      scaling = {p.significand << POWER_SHIFT, END_SHIFT + POWER_SHIFT - 64 - f, true};
    } else {
      // No power of ten past 1 has a power of two's significand, which 2^103 would divide.
      const auto reciprocal =
          static_cast<std::uint64_t>((Uint128{1} << RECIPROCAL_BITS) / p.significand) + 1;
      scaling = {reciprocal, END_SHIFT + RECIPROCAL_BITS - 64 + f, false};
    }
  }
  return scalings;
}();

// The whole numbers within the ends divided by P = p x 2^f exactly: the ceilings of two quotients,
// ends x 2^(e - f) / p, of 42-bit numerators. A dividend below 2^103 over p of at least 2^39 leaves
// a quotient below 2^64, as the hardware division needs; a divisor shifted more than 24 places,
// past 2^64, leaves a quotient below 1 (the numerators stay below 2^42), above 0, whose ceiling is
// 1 for both ends.
bool over_power(Ends ends, int k, Range& range) {
  const Magnitude p = detail::SCALING_POWERS[static_cast<std::size_t>(k)].magnitude;
  const int t = ends.e - (p.e - Real48::UNIT_EXPONENT);
  if (t >= 0) {
    constexpr int DIVIDEND_BITS = 64 + Real48::SIGNIFICAND_BITS - 1;
    if (bit_width(ends.high) + t > DIVIDEND_BITS) return false;
    const Division high = divided(Uint128{ends.high} << t, p.significand);
    if (high.quotient >= WIDE) return false;
    range = {ceiling_quotient(Uint128{ends.low} << t, p.significand),
             high.quotient - (high.remainder == 0 ? 1 : 0)};
    return true;
  }
  constexpr int NARROW_SHIFT = 64 - Real48::SIGNIFICAND_BITS;
  if (-t > NARROW_SHIFT) {
    range = {1, 0};
    return true;
  }
  const std::uint64_t divisor = p.significand << -t;
  range = {ceiling_quotient(ends.low, divisor), ceiling_quotient(ends.high, divisor) - 1};
  return true;
}

// The whole numbers within the ends scaled at s, from DEEP_SCALE up, as RangeScaling describes;
// false where they reach WIDE or past 2^63 (r < 0) for a multiplication.
[[gnu::always_inline]] inline bool scaled_range(Ends ends, int s, Range& range) {
  const RangeScaling& scaling = RANGE_SCALINGS[static_cast<std::size_t>(s - DEEP_SCALE)];
  const int r = scaling.offset - ends.e;
  if (r < 0) return !scaling.exact && over_power(ends, s, range);
  if (r >= 64) {
    range = {1, 0};
    return true;
  }
  // The high half of the product less one: the product's low half is zero only when it is exact.
  // Inlined on every path, which the compiler's own measure does not always choose (a lambda's
  // call operator takes the attribute in this form alone).
  const auto below_ceiling = [&scaling](std::uint64_t end) __attribute__((always_inline)) {
    const detail::WideProduct product = detail::multiply_wide(end << END_SHIFT, scaling.factor);
    return product.high - (product.low == 0 ? 1 : 0);
  };
  const std::uint64_t low = below_ceiling(ends.low);
  const std::uint64_t high = below_ceiling(ends.high);
  const std::uint64_t below_r = (std::uint64_t{1} << r) - 1;
  // In bitwise operations: the kind is as random as the value's scale.
  const bool inexact = !scaling.exact;
  const bool unsure = inexact & (((low & below_r) == 0) | ((high & below_r) == 0));
  if (unsure) [[unlikely]]
    return over_power(ends, s, range);
  if ((high >> r) >= WIDE) return false;
  range = {(low >> r) + 1, high >> r};
  return true;
}

// Step 3. The whole numbers from lo to hi whose scaling as read at s lands on the value; false when
// they reach WIDE. At scale 0 the reader does not scale, and P = 1 gives the exact value and
// half units. Below DEEP_SCALE the scaling divides twice, by 10^36 and then by the rest: the
// intermediate values that the second division takes onto the value come first, as the six-byte
// reals among them, and then the whole numbers that the first division takes onto those.
[[gnu::always_inline]] inline bool accumulated_range(Binary x, int s, Range& range) {
  const Ends ends = ends_onto(x.m, x.q, x.m == Real48::LEADING_BIT);
  if (s >= DEEP_SCALE) [[likely]]
    return scaled_range(ends, s, range);
  const Magnitude p = detail::SCALING_POWERS[static_cast<std::size_t>(DEEP_SCALE - s)].magnitude;
  const int t = ends.e + p.e - Real48::UNIT_EXPONENT;
  const DeepProduct low(Uint128{ends.low} * p.significand);
  const DeepProduct high(Uint128{ends.high} * p.significand);
  // The reals within [low, high) x 2^t: the least at or above the low end and the greatest below
  // the high end, on the grid of 40 significant bits, in units of 2^u. Where the ends lie in
  // different binades the grid changes between them, and the search takes over.
  const int width = low.width();
  if (high.width() != width) return false;
  const int drop = width - Real48::SIGNIFICAND_BITS;
  const int u = t + drop;
  const std::uint64_t least = low.ceiling_over(drop);
  const std::uint64_t greatest = high.ceiling_over(drop) - 1;
  // A least of 2^40 is the next binade's first real, beyond the high end.
  if (least > greatest) {
    range = {1, 0};
    return true;
  }
  // A least real that is a power of two has the finer grid below it.
  const Ends between{4 * least - (least == Real48::LEADING_BIT ? 1 : 2), 4 * greatest + 2, u - 2};
  return scaled_range(between, DEEP_SCALE, range);
}

// A key of at most 14 digits as the reader accumulates it, from the reader's own model; one of at
// most 13 digits takes at most one rounded step.
using detail::accumulated_one_step;
using detail::accumulated_whole;

enum class Shape { FOUND, NONE, UNSURE };

// 5^0 to 5^55, the last below 2^128: the factors of five in 10^-s for the scales of the fast
// path's shapes from 0 down (to k - 18 >= -57: the two scales past them ask to_chars_exact), and in
// 10^s for those from 1 up to MAX_SCALE (whose exact division takes those below 2^64, to 5^27).
constexpr int MOST_FIVES = 55;
constexpr std::array<Uint128, MOST_FIVES + 1> POWERS_OF_FIVE = [] {
  std::array<Uint128, MOST_FIVES + 1> powers{1};
  for (std::size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * 5;
  return powers;
}();

// The reader's scaling undone at each scale, as one factor in doubles: 1 / P for s > 0, P for
// s <= 0, and 10^36 times the rest's P below DEEP_SCALE, where both divisions are undone. Each
// power is exact as a double (40 bits), so a factor errs by at most two roundings, 2^-52.
//
// With it, how near to the estimate v x factor a whole number must lie to read back at s: the
// scaling takes onto the value the operands within half a unit of the value, 2^-40 of it, over
// P (or times P), so a whole number in that range lies within 2^-40 of the exact v / P; below
// DEEP_SCALE the first division's half unit is added, 2^-39 in all. The estimate errs by 2^-52
// more, and its product with the margin by 2^-53: a margin larger by 2^-10 holds both.
struct Undoing {
  double factor;
  double near;
};

constexpr std::array<Undoing, MAX_SCALE - MIN_SCALE + 1> UNDOINGS = [] {
  constexpr double ROUNDING_ROOM = 1 + 0x1p-10;
  std::array<Undoing, MAX_SCALE - MIN_SCALE + 1> undoings{};
  for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
    Undoing undoing{};
    if (s > 0) {
      undoing = {1 / READER_POWERS[static_cast<std::size_t>(s)], 0x1p-40 * ROUNDING_ROOM};
    } else if (s >= DEEP_SCALE) {
      undoing = {READER_POWERS[static_cast<std::size_t>(-s)], 0x1p-40 * ROUNDING_ROOM};
    } else {
      undoing = {READER_POWERS[static_cast<std::size_t>(-DEEP_SCALE)] *
                     READER_POWERS[static_cast<std::size_t>(DEEP_SCALE - s)],
                 0x1p-39 * ROUNDING_ROOM};
    }
    undoings[static_cast<std::size_t>(s - MIN_SCALE)] = undoing;
  }
  return undoings;
}();

constexpr const Undoing& undoing_at(int s) {
  return UNDOINGS[static_cast<std::size_t>(s - MIN_SCALE)];
}

// Whether no key below 2^40, its own accumulated value, can read back at the undoing's scale: the
// whole number nearest to the estimate w x factor lies farther from it than the scale's margin.
// The estimate is the value v with its scale's undoing, or its significand with that undoing
// times the significand's unit (Step 1's table holds them): a power of two scales a double
// exactly, so both give the same product. Domain: estimates below 10^11, whose margin stays below
// 1/2, so that no other whole number lies nearer.
[[gnu::always_inline]] inline bool no_key_below_2_40(double w, const Undoing& undoing) {
  const double y = w * undoing.factor;
  // The nearest whole number by truncation of y + 1/2, which the rounding mode leaves alone.
  const auto nearest = static_cast<double>(static_cast<std::int64_t>(y + 0.5));
  return std::fabs(y - nearest) > y * undoing.near;
}

// Step 3 from the estimates, for the value v = x at a scale from DEEP_SCALE up, x not a power of
// two: the whole numbers z whose scaling lands on x are those within `reach` of y (a half-open
// interval, y = x / P or x P, and `reach` half x's unit over P or times it), and the estimates of
// both, with the scale's factor, lie within 2^-51 y of them (one product rounded, and for s > 0
// the reciprocal's own rounding: a unit each, in any rounding mode). So a whole number farther
// from the estimate than reach and `room`, 2^-50 y, is out of range, and one nearer than reach by
// room in it. False where they do not hold: the scales below DEEP_SCALE round twice, and a power
// of two has the finer grid below it. The factor comes as unit_undone, x's unit 2^q undone at s
// (2^q / P or 2^q P, exact as a power of two times the scale's factor): y is the significand times
// it, the same product as v times the factor, and `reach` half of it.
struct RangeEstimate {
  double y;
  double reach;
  double room;
};

[[gnu::always_inline]] inline bool range_estimate(Binary x, double unit_undone, int s,
                                                  RangeEstimate& estimate) {
  if (s < DEEP_SCALE || x.m == Real48::LEADING_BIT) return false;
  constexpr double ROOM = 0x1p-50;
  const double y = static_cast<double>(x.m) * unit_undone;
  estimate = {y, unit_undone / 2, y * ROOM};
  return true;
}

// x's unit undone at s, as range_estimate takes it.
[[gnu::always_inline]] inline double unit_undone_at(Binary x, int s) {
  return power_of_two(x.q) * undoing_at(s).factor;
}

// The range where the estimate shows none or one whole number in it: none where the nearest lies
// out of range, and that one where it lies in range and the next out. Domain: estimates below
// 2^52, where y + 1/2 and y - nearest are exact; most ranges below 2^40 are at most one whole
// number wide and settled here.
[[gnu::always_inline]] inline bool estimated_range(Binary x, double unit_undone, int s,
                                                   Range& range) {
  RangeEstimate estimate{};
  if (!range_estimate(x, unit_undone, s, estimate)) return false;
  const auto nearest = static_cast<std::int64_t>(estimate.y + 0.5);
  const double off = std::fabs(estimate.y - static_cast<double>(nearest));
  if (off > estimate.reach + estimate.room) {
    range = {1, 0};
    return true;
  }
  if (off + estimate.room < estimate.reach && off + estimate.reach + estimate.room < 1) {
    range = {static_cast<std::uint64_t>(nearest), static_cast<std::uint64_t>(nearest)};
    return true;
  }
  return false;
}

// For Position: 5^-s x 2^g as one 64-bit factor per scale, from 2^63 up: exact where 5^-s has at
// most 64 bits (s from -27 to 0), and otherwise rounded up, by less than a unit. With m moved to
// the top of 64 bits, 2x / 10^s = m x 2^(q + 1 - s) x 5^-s is the product of the two shifted right
// by 64 + r places, r = offset - q. A rounded factor's product exceeds the exact one by less than
// the moved m, 2^64: where some bit of the high half below r is set, the two have the same floor
// and neither is whole; otherwise the exact arithmetic decides.
struct PositionScaling {
  std::uint64_t factor;
  int offset;
  bool exact;
};

constexpr int POSITION_SHIFT = 64 - Real48::SIGNIFICAND_BITS;

// ceil(2^j / d) for a result below 2^64, by long division (2^j may pass 128 bits).
constexpr std::uint64_t ceiling_of_power_over(int j, Uint128 d) {
  Uint128 remainder = 1;
  std::uint64_t quotient = 0;
  for (int i = 0; i < j; ++i) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
  }
  if (quotient == UINT64_MAX && remainder != 0) throw "a factor of 2^64";
  return quotient + (remainder != 0 ? 1 : 0);
}

constexpr std::array<PositionScaling, MAX_SCALE + MOST_FIVES + 1> POSITION_SCALINGS = [] {
  std::array<PositionScaling, MAX_SCALE + MOST_FIVES + 1> scalings{};
  for (int s = -MOST_FIVES; s <= MAX_SCALE; ++s) {
    const Uint128 five = POWERS_OF_FIVE[static_cast<std::size_t>(s < 0 ? -s : s)];
    const int width = bit_width(five);
    int g = 0;
    PositionScaling& scaling = scalings[static_cast<std::size_t>(s + MOST_FIVES)];
    if (s <= 0 && width <= 64) {
      g = 64 - width;
      scaling.factor = static_cast<std::uint64_t>(five) << g;
      scaling.exact = true;
    } else if (s < 0) {
      g = 64 - width;
      const Uint128 factor = ((five - 1) >> -g) + 1;
      if (factor > UINT64_MAX) throw "a factor of 2^64";
      scaling.factor = static_cast<std::uint64_t>(factor);
    } else {
      g = 63 + width;
      scaling.factor = ceiling_of_power_over(g, five);
    }
    scaling.offset = g + s + POSITION_SHIFT - 1 - 64;
  }
  return scalings;
}();

// Where the value lies among the numerals of one scale s: T = floor(2x / 10^s) and whether 2x /
// 10^s is a whole number, which decide the nearest digits and the side of the value that any
// midpoint lies on, exactly. Most values take one product with the scale's factor (see
// POSITION_SCALINGS). Where it cannot decide, for s <= 0, 2x / 10^s is N x 2^(q + 1 - s) with
// N = m x 5^-s, below 2^40 x 5^55 < 2^168, in a 128-bit high part and a 64-bit low one; for s > 0
// it is m x 2^(q + 1 - s) / 5^s, one division by a divisor below 2^64. Where those do not hold T
// in 64 bits (only shapes of 19 digits come near) or the shift would lose bits, the general
// arithmetic of to_chars_exact decides.
class Position {
 public:
  Position(Binary x, int s) : x_(x), s_(s) {
    if (s >= -MOST_FIVES) [[likely]] {
      const PositionScaling& scaling = POSITION_SCALINGS[static_cast<std::size_t>(s + MOST_FIVES)];
      const int r = scaling.offset - x.q;
      // A shift of the high half alone: T then lies below 2^64, and the low half below it.
      if (r >= 0 && r < 64) [[likely]] {
        const detail::WideProduct product =
            detail::multiply_wide(x.m << POSITION_SHIFT, scaling.factor);
        const std::uint64_t below_r = product.high & ((std::uint64_t{1} << r) - 1);
        twice_floor_ = product.high >> r;
        whole_ = (below_r == 0) & (product.low == 0);
        exact_ = scaling.exact | (below_r != 0);
        if (exact_) [[likely]]
          return;
      }
    }
    exact_from_powers_of_five(x, s);
  }

  // The nearest whole number to x / 10^s, of two equally near the smaller (2x / 10^s odd).
  std::uint64_t digits() const {
    if (!exact_) [[unlikely]] {
      // The digits of a shape of the fast path lie below 10^19: k is the value's decimal exponent.
      const Uint128 digits = nearest_digits(x_, s_);
      assert(digits <= UINT64_MAX);
      return static_cast<std::uint64_t>(digits);
    }
    const std::uint64_t digits = (twice_floor_ >> 1) + (rounds_up() ? 1 : 0);
    assert(digits == nearest_digits(x_, s_));
    return digits;
  }

  // Those digits and the side they lie on: the sign of digits x 10^s - x.
  struct Nearest {
    std::uint64_t digits;
    int side;
  };

  Nearest nearest() const {
    const std::uint64_t digits = this->digits();
    if (!exact_) [[unlikely]]
      return {digits, side_of(digits, s_, x_)};
    // 1 when rounded up, 0 when x / 10^s is whole, -1 otherwise: in arithmetic, as the side is
    // as random as the value.
    const bool up = rounds_up();
    const bool down = !up;
    const bool odd = (twice_floor_ & 1) != 0;
    const bool fraction = !whole_;
    const int side = static_cast<int>(up) - static_cast<int>(down & (odd | fraction));
    assert(side == side_of(digits, s_, x_));
    return {digits, side};
  }

  // The value among the numerals of this scale as nearer_at_scale weighs them.
  Halves halves() const { return exact_ ? Halves{twice_floor_, whole_} : halves_of(x_, s_); }

 private:
  // T from m x 5^-s in 192 bits, or from one division by 5^s; exact_ where those hold it.
  void exact_from_powers_of_five(Binary x, int s) {
    exact_ = false;
    const int shift = x.q + 1 - s;
    if (s <= 0 && -s <= MOST_FIVES) {
      const Uint128 five = POWERS_OF_FIVE[static_cast<std::size_t>(-s)];
      const Uint128 low = Uint128{static_cast<std::uint64_t>(five)} * x.m;
      const Uint128 high = Uint128{static_cast<std::uint64_t>(five >> 64)} * x.m + (low >> 64);
      const auto n0 = static_cast<std::uint64_t>(low);
      if (shift >= 0) {
        exact_ = high == 0 && bit_width(n0) + shift <= 63;
        twice_floor_ = n0 << (exact_ ? shift : 0);
        whole_ = true;
      } else if (shift > -64) {
        const int r = -shift;
        exact_ = (high >> r) == 0;
        twice_floor_ = static_cast<std::uint64_t>(high << (64 - r)) | n0 >> r;
        whole_ = n0 << (64 - r) == 0;
      } else {
        const int r = -shift - 64;
        exact_ = r < 128 && (high >> r) <= UINT64_MAX;
        if (exact_) {
          twice_floor_ = static_cast<std::uint64_t>(high >> r);
          whole_ = n0 == 0 && (r == 0 || high << (128 - r) == 0);
        }
      }
    } else if (s > 0 && shift >= 0 && bit_width(x.m) + shift <= 127) {
      const Uint128 five = POWERS_OF_FIVE[static_cast<std::size_t>(s)];
      const Uint128 num = Uint128{x.m} << shift;
      if (five <= UINT64_MAX && static_cast<std::uint64_t>(num >> 64) < five) {
        const Division d = divided(num, static_cast<std::uint64_t>(five));
        twice_floor_ = d.quotient;
        whole_ = d.remainder == 0;
        exact_ = true;
      }
    }
  }

  // Only an odd T with a fraction rounds up.
  bool rounds_up() const { return ((twice_floor_ & 1) != 0) & !whole_; }

  Binary x_;
  int s_;
  // Without defaults, whose stores the straight path would pay for: every way through the
  // constructor sets exact_, and where it holds twice_floor_ and whole_, which nothing reads
  // otherwise.
  bool exact_;
  std::uint64_t twice_floor_;
  bool whole_;
};

// Of the keys around the nearest numeral M's key (keys_around, thirteen_keys_around), each followed
// by the tail_power's free digits, the numeral nearest to the value: the greatest key at or below
// M's followed by nines, or the least above it followed by zeros. Those two are whole numbers at
// or below and above M, and the value lies above M - 1/2 (of two equally near, M is the smaller)
// and at most at M + 1/2: so the one fewer steps from M is the nearer, or as near and the smaller,
// and at equal steps the value's side of M decides.
Shape nearer_of_keys(const Position::Nearest& nearest, const KeysAround& keys,
                     std::uint64_t tail_power, std::uint64_t& digits) {
  if (keys.unsure) return Shape::UNSURE;
  const bool has_below = keys.below != 0;
  const bool has_above = keys.above != NO_KEY;
  if (!has_below && !has_above) return Shape::NONE;
  // Chosen without branches, each choice being as random as the value.
  const std::uint64_t below = keys.below * tail_power + (tail_power - 1);
  const std::uint64_t above = keys.above * tail_power;
  const std::uint64_t to_below = nearest.digits - below;
  const std::uint64_t to_above = above - nearest.digits;
  const bool take_below = has_below & (!has_above | (to_below < to_above) |
                                       ((to_below == to_above) & (nearest.side >= 0)));
  digits = take_below ? below : above;
  return Shape::FOUND;
}

// One block of keys, 10 p + d for the prefixes p whose T lies within [lo, hi] and the last digits
// d0 to d1, offered to the nearest around the pivot, a key outside the values [c, h] whose prefix
// has the T t; where those prefixes' values stay below 2^43, as the step of the prefixes grows with
// them there (before_digit), and false elsewhere. The prefixes are then an interval: where the
// pivot's lies below or above it, only the block's end on that side can be nearest to the pivot,
// and where the pivot's lies within it, with a last digit outside the block's, the block's key of
// that prefix on one side and that of the next prefix on the other. A key of this block lies in
// the values [c, h], which its key takes into those of the block, exactly when its prefix is one
// of the block's, and the block's end there exactly when the block holds a key at all.
[[gnu::always_inline]] inline bool offer_block_end(std::uint64_t lo, std::uint64_t hi,
                                                   std::uint64_t d0, std::uint64_t d1,
                                                   std::uint64_t pivot, std::uint64_t t,
                                                   std::uint64_t c, std::uint64_t h,
                                                   KeysAround& keys) {
  constexpr std::uint64_t FIRST_PREFIX_VALUE = FIRST_KEY / 10;  // 10^12, below 2^40
  std::uint64_t a_lo = 0;
  std::uint64_t a_hi = 0;
  if (!before_ten(lo, hi, a_lo, a_hi)) return true;
  if (a_hi >= DIGIT_ROUNDS_UP_FROM) return false;
  a_lo = std::max(a_lo, FIRST_PREFIX_VALUE);
  if (a_lo > a_hi) return true;
  // The prefix before the first of 14 digits has keys of 13 digits, which may accumulate to 10^13.
  const auto offer_below = [&](std::uint64_t key) {
    const std::uint64_t value = accumulated_whole(key);
    if (key >= FIRST_KEY && value >= c && value <= h) keys.below = std::max(keys.below, key);
  };
  const auto offer_above = [&](std::uint64_t key) {
    const std::uint64_t value = accumulated_whole(key);
    if (value >= c && value <= h) keys.above = std::min(keys.above, key);
  };
  if (t < lo) {
    offer_above(10 * least_key_reaching(a_lo) + d0);
  } else if (t > hi) {
    offer_below(10 * greatest_key_within(a_hi) + d1);
  } else {
    const std::uint64_t tens = pivot - pivot % 10;
    assert(pivot % 10 < d0 || pivot % 10 > d1);
    if (pivot % 10 > d1) {
      keys.below = std::max(keys.below, tens + d1);
      offer_above(tens + 10 + d0);
    } else {
      keys.above = std::min(keys.above, tens + d0);
      offer_below(tens - 10 + d1);
    }
  }
  return true;
}

// The keys around the pivot, a key of 14 digits that accumulates to pivot_value outside the values
// [c, h] (from 10^13 on), as keys_around gives them, from the blocks' ends on the pivot's side
// (offer_block_end); false where that does not decide, for keys_around. Above 2^44 every key
// accumulates to its T (a last digit is below half the unit): one block of all last digits. Below
// it, where T has a unit of 16, the last digits 8 and 9 round T up by 16: the block of those whose
// T lies within [c, h] with the digits 0 to 7, and that of those whose T lies 16 lower with 8
// and 9. The pivot's own T is its value, less those 16 where its last digit rounds it up; at 2^44
// either T might give that value.
bool keys_beside_pivot(std::uint64_t c, std::uint64_t h, std::uint64_t pivot,
                       std::uint64_t pivot_value, KeysAround& keys) {
  if (c < FIRST_KEY) return false;
  if (c > LAST_DIGITS_KEEP_FROM) return offer_block_end(c, h, 0, 9, pivot, pivot_value, c, h, keys);
  constexpr std::uint64_t LAST_UNIT_SIXTEEN = LAST_DIGITS_KEEP_FROM - ROUNDING_UP;
  const bool rounds_up = pivot % 10 >= 8;
  if (h > LAST_UNIT_SIXTEEN || (rounds_up && pivot_value == LAST_DIGITS_KEEP_FROM)) return false;
  const std::uint64_t t =
      rounds_up && pivot_value < LAST_DIGITS_KEEP_FROM ? pivot_value - ROUNDING_UP : pivot_value;
  return offer_block_end(c, h, 0, 7, pivot, t, c, h, keys) &&
         offer_block_end(c - ROUNDING_UP, h - ROUNDING_UP, 8, 9, pivot, t, c, h, keys);
}

// Step 4 for a key of 14 digits and a tail of 0 to MOST_TAIL digits, the keys that lie in range
// being those that accumulate into the values [c, h]: the nearest numeral of 14 + tail digits
// among those whose key lies in range, the tail digits being free. That is the nearest numeral M
// when its key lies in range; otherwise the nearer of the keys around it (nearer_of_keys).
Shape nearest_of_keys(const Position& position, int tail, std::uint64_t c, std::uint64_t h,
                      std::uint64_t& digits) {
  const Position::Nearest nearest = position.nearest();
  const auto tail_power = static_cast<std::uint64_t>(decimal_power(tail));
  const std::uint64_t key = nearest.digits / tail_power;
  if (key < FIRST_KEY || key > LAST_KEY) return Shape::UNSURE;
  // Half the time the nearest numeral's own key lies in range, which its value shows at less than
  // the cost of the blocks.
  const std::uint64_t a = accumulated_whole(key);
  if (a >= c && a <= h) {
    digits = nearest.digits;
    return Shape::FOUND;
  }
  KeysAround keys;
  if (!keys_beside_pivot(c, h, key, a, keys)) {
    keys = keys_around(c, h, key);
  } else {
#ifndef NDEBUG
    const KeysAround blocks = keys_around(c, h, key);
    assert(!blocks.unsure && blocks.below == keys.below && blocks.above == keys.above);
#endif
  }
  return nearer_of_keys(nearest, keys, tail_power, digits);
}

// The nearest key of 14 digits whose accumulated value lies within [lo, hi]; none where the range
// holds no value at all.
Shape nearest_of_fourteen(const Position& position, std::uint64_t lo, std::uint64_t hi,
                          std::uint64_t& digits) {
  const std::uint64_t c = grid_ceil(lo);
  const std::uint64_t h = grid_floor(hi);
  if (c > h) return Shape::NONE;
  return nearest_of_keys(position, 0, c, h, digits);
}

// Below 2^40 a key is its own accumulated value, so the keys that read back are the whole numbers
// from lo to hi (a range that is not empty), and the nearest of them is the nearest numeral moved
// into them. Each has n digits without a test: every numeral that reads back lies strictly between
// the powers of ten around the value (Step 1's table), so at scale k - n + 1 its digits lie
// strictly between 10^(n-1) and 10^n.
template <class Nearest>
[[gnu::always_inline]] inline Shape nearest_of_own_values(std::uint64_t lo, std::uint64_t hi,
                                                          [[maybe_unused]] int n, Nearest nearest,
                                                          std::uint64_t& digits) {
  assert(lo <= hi && lo > decimal_power(n - 1) && hi < decimal_power(n));
  digits = lo;
  if (lo != hi) [[unlikely]]
    digits = std::clamp(nearest(), lo, hi);
  return Shape::FOUND;
}

// The nearest key of 13 digits that reads back, of two equally near the smaller: the nearest
// numeral where its key lies in range (a numeral of 12 or 14 digits takes the nearest key of 13
// on its side), or the nearer of the keys around it. Mostly the nearest numeral's key accumulates
// into the range, which the estimate shows (its value, below 2^44, is exact as a double) before
// the range is asked, and otherwise its value shows on which side the keys in range lie.
[[gnu::always_inline]] inline Shape nearest_of_thirteen(Binary x, double unit_undone, int s,
                                                        std::uint64_t& digits) {
  const Position position(x, s);
  const std::uint64_t nearest = std::clamp(position.digits(), FIRST_THIRTEEN, LAST_THIRTEEN);
  const std::uint64_t a = accumulated_one_step(nearest);
  RangeEstimate estimate{};
  if (range_estimate(x, unit_undone, s, estimate) &&
      std::fabs(static_cast<double>(static_cast<std::int64_t>(a)) - estimate.y) + estimate.room <
          estimate.reach) {
    digits = nearest;
    return Shape::FOUND;
  }
  Range range;
  if (!accumulated_range(x, s, range)) return Shape::UNSURE;
  const std::uint64_t lo = range.lo;
  const std::uint64_t hi = range.hi;
  if (lo > hi) return Shape::NONE;
  // Some keys of 13 digits lie below 2^40 too.
  if (hi < EXACT_LIMIT)
    return nearest_of_own_values(
        lo, hi, KEY_DIGITS - 1, [nearest] { return nearest; }, digits);
  if (a >= lo && a <= hi) {
    digits = nearest;
    return Shape::FOUND;
  }
  const std::uint64_t c = grid_ceil(lo);
  const std::uint64_t h = grid_floor(hi);
  if (c > h) return Shape::NONE;
  // Below 2^43 the keys in range are an interval that the nearest numeral's key lies outside: on
  // the side its value shows, and the interval's end there is the nearest, where it lies in range.
  if (h < DIGIT_ROUNDS_UP_FROM) {
    const std::uint64_t key = a < c ? least_key_reaching(c) : greatest_key_within(h);
    const std::uint64_t end = accumulated_one_step(key);
    digits = key;
    return end >= c && end <= h ? Shape::FOUND : Shape::NONE;
  }
  return nearer_of_keys({nearest, position.nearest().side}, thirteen_keys_around(c, h, nearest), 1,
                        digits);
}

// Step 4. The numeral of n digits at scale s that reads back to the value and lies nearest to it,
// of two equally near the smaller: its digits d are those whose accumulated value lies within the
// range that the scaling takes onto the value.
//
// Below 2^40 a key is its own accumulated value (nearest_of_own_values). From 2^40 on, a key of 13
// digits accumulates to ten times its exact prefix, rounded, with the last digit added and rounded
// again, not always growing from one prefix to the next: the keys in range are an interval or two
// blocks of last digits (thirteen_keys_around), and the nearest of them is the one.
// The estimates take x's unit undone at s (range_estimate).
[[gnu::always_inline]] inline Shape nearest_of_shape(Binary x, double unit_undone, int n, int s,
                                                     std::uint64_t& digits) {
  if (n == KEY_DIGITS - 1) return nearest_of_thirteen(x, unit_undone, s, digits);
  Range range;
  // Keys of up to 12 digits lie below 10^12 < 2^40, where the range mostly holds one whole number
  // or none, which the estimates show.
  const bool estimated =
      n <= static_cast<int>(detail::EXACT_DIGITS) && estimated_range(x, unit_undone, s, range);
  if (!estimated && !accumulated_range(x, s, range)) return Shape::UNSURE;
  const std::uint64_t lo = range.lo;
  const std::uint64_t hi = range.hi;
  if (lo > hi) return Shape::NONE;
  // A key of 14 digits lies from 10^13 > 2^40 on, and so does its accumulated value.
  if (n == KEY_DIGITS) return nearest_of_fourteen(Position(x, s), lo, hi, digits);
  return nearest_of_own_values(
      lo, hi, n, [x, s] { return Position(x, s).digits(); }, digits);
}

// ---- Numerals of a 14-digit key and a tail ----------------------------------------------------

// The fast path also takes numerals of up to five digits after the key: each is one rounded
// multiplication by ten of the value accumulated so far, which lies from 10^13 > 2^43 up to below
// 10^18 (1 + 2^-35) < 2^60, where ten times it stays below 2^64 and rounds as
// detail::appended_whole does, and the accumulated values stay below WIDE, as
// accumulated_range needs. The numerals of more digits, 0.4% of random values, are the long
// path's.
constexpr int MOST_TAIL = 5;
constexpr int FAST_SHAPES = KEY_DIGITS + MOST_TAIL;

// The last shape of a key and a tail without a numeral for a value, by its digit count (each count
// comes once for a value, 0 for none), and its accumulated values on the grid from c to h.
struct EmptyTail {
  int n = 0;
  std::uint64_t c = 0;
  std::uint64_t h = 0;
};

// The nearest numeral of n = 14 + t digits that reads back: its key's accumulated value must lie
// within the values that the t multiplications by ten take into the scaling's range, and the t
// digits after the key are free (nearest_of_keys).
//
// The shape of one digit more lies one scale down, and one multiplication by ten takes its range
// back to the scale of the shape before. Every step back is monotone in each end, so where that
// lands inside the range of the shape before and no key reached that one, none reaches this one
// either: most values without a numeral of 15 to 19 digits end many of their shapes there, at
// one step back.
Shape nearest_of_tail_shape(Binary x, int n, int s, EmptyTail& empty, std::uint64_t& digits) {
  Range range{};
  if (!accumulated_range(x, s, range)) return Shape::UNSURE;
  if (range.lo > range.hi) return Shape::NONE;
  const std::uint64_t accumulated_c = grid_ceil(range.lo);
  const std::uint64_t accumulated_h = grid_floor(range.hi);
  std::uint64_t c = 0;
  std::uint64_t h = 0;
  Shape shape = Shape::NONE;
  if (before_ten(accumulated_c, accumulated_h, c, h) &&
      (empty.n != n - 1 || c < empty.c || h > empty.h)) {
    int i = KEY_DIGITS + 1;
    while (i < n && before_ten(c, h, c, h)) ++i;
    if (i == n) shape = nearest_of_keys(Position(x, s), n - KEY_DIGITS, c, h, digits);
  }
  if (shape == Shape::NONE) empty = {n, accumulated_c, accumulated_h};
  return shape;
}

// For each decimal exponent k of a value, the digit counts 1 to 19 in the order of their numerals'
// lengths (a numeral of n digits has scale k - n + 1), whether a count shares its length with
// another, and where the numerals of 20 digits or more could be as short: the first shape with a
// numeral holds the shortest when it is shorter than those. Indexed from the least decimal
// exponent of a value, -39.
constexpr int LEAST_DECIMAL_EXPONENT = -39;
// Every shape of every decimal exponent has a scale that the reader takes.
static_assert(LEAST_DECIMAL_EXPONENT - FAST_SHAPES + 1 >= MIN_SCALE);

// The digit counts up to which the estimate can rule shapes out: most values have no whole
// number near them below 2^38 at any scale, so their search starts at 10 or 11 digits.
constexpr int ESTIMATED = 10;

// Keys of up to 11 digits are below 10^11 < 2^40, their own accumulated values, and the range of
// one scale is at most 2^-38 x 10^11 < 0.4 wide: most hold no whole number, which the reader's own
// power at that scale shows (no_key_below_2_40).
constexpr int FILTERED_DIGITS = 11;

// One place of the order: a digit count, its numerals' length without the sign, and whether
// another count of the same exponent shares that length.
struct Place {
  int n;
  int length;
  bool shares_length;
};

struct ShapeOrder {
  std::array<Place, FAST_SHAPES> places;
  // By the fewest digits left after the estimate: the places at the front of the order whose
  // digit counts all lie below it, which the search need not visit one by one.
  std::array<std::size_t, ESTIMATED + 2> skipped;
  // By the sign's length: the first place, and all after it, whose numerals a numeral of more
  // digits could match in length, or that the token could not hold.
  std::array<std::size_t, 2> unsure_from;
  // Where the values of 11 to 13 digits, most of all, are settled without the general loop, once
  // the estimates have ruled out every shape of 10 digits or fewer: by whether they leave 11
  // digits open, and by the sign's length, whether the places of 11 (if open), 12 and 13 digits
  // come first among those left, in that order, none shares its length with another of them, and
  // all come before unsure_from. Then the lengths of the places of 11 to 14 digits, and the place
  // after 13's.
  std::array<std::array<bool, 2>, 2> straight;
  std::array<int, 4> straight_lengths;
  std::size_t after_straight;
  // By the sign's length: whether the place after 13's, where the straight path has failed,
  // holds 14 digits, alone at its length, before unsure_from; then its length is the last of
  // straight_lengths.
  std::array<bool, 2> fourteen_next;
  // By the fewest digits below 10 that the estimate leaves, and by the sign's length: whether the
  // first place the search visits has that digit count, alone at its length, before unsure_from.
  std::array<std::array<bool, 2>, ESTIMATED> direct;
};

constexpr std::array<ShapeOrder, MAX_SCALE - LEAST_DECIMAL_EXPONENT + 1> SHAPE_ORDERS = [] {
  std::array<ShapeOrder, MAX_SCALE - LEAST_DECIMAL_EXPONENT + 1> orders{};
  for (int k = LEAST_DECIMAL_EXPONENT; k <= MAX_SCALE; ++k) {
    ShapeOrder& order = orders[static_cast<std::size_t>(k - LEAST_DECIMAL_EXPONENT)];
    std::array<Place, FAST_SHAPES>& shapes = order.places;
    for (int n = 1; n <= FAST_SHAPES; ++n) {
      const int s = k - n + 1;
      const int length = s >= MIN_SCALE && s <= MAX_SCALE ? layout_of(n, s).length : NO_LAYOUT;
      shapes[static_cast<std::size_t>(n - 1)] = {n, length, false};
    }
    int tail_length = NO_LAYOUT;
    for (int n = FAST_SHAPES + 1; n <= MAX_DIGITS && k - n + 1 >= MIN_SCALE; ++n) {
      tail_length = std::min(tail_length, layout_of(n, k - n + 1).length);
    }
    std::sort(shapes.begin(), shapes.end(), shorter_first<Place>);
    for (int fewest = 1; fewest <= ESTIMATED + 1; ++fewest) {
      std::size_t& skipped = order.skipped[static_cast<std::size_t>(fewest)];
      while (skipped < shapes.size() && shapes[skipped].n < fewest) ++skipped;
    }
    // The lengths grow along the order, so each test, once true, stays true.
    for (int sign_length = 0; sign_length <= 1; ++sign_length) {
      std::size_t& from = order.unsure_from[static_cast<std::size_t>(sign_length)];
      while (from < shapes.size() && shapes[from].length < tail_length &&
             sign_length + shapes[from].length <= CAPACITY)
        ++from;
    }
    for (Place& shape : shapes) {
      for (const Place& other : shapes) {
        if (other.n != shape.n && other.length == shape.length) shape.shares_length = true;
      }
    }
    for (std::size_t at = 0; at < shapes.size(); ++at) {
      const int n = shapes[at].n;
      if (n >= FILTERED_DIGITS && n <= KEY_DIGITS)
        order.straight_lengths[static_cast<std::size_t>(n - FILTERED_DIGITS)] = shapes[at].length;
      if (n == FILTERED_DIGITS + 2) order.after_straight = at + 1;
    }
    for (int fewest = 1; fewest < ESTIMATED; ++fewest) {
      const std::size_t at = order.skipped[static_cast<std::size_t>(fewest)];
      for (std::size_t sign_length = 0; sign_length <= 1; ++sign_length) {
        order.direct[static_cast<std::size_t>(fewest)][sign_length] =
            shapes[at].n == fewest && !shapes[at].shares_length &&
            at < order.unsure_from[sign_length];
      }
    }
    for (std::size_t open = 0; open <= 1; ++open) {
      const int least = FILTERED_DIGITS + (open != 0 ? 0 : 1);
      std::size_t at = 0;
      bool in_order = true;
      for (int n = least; n <= FILTERED_DIGITS + 2; ++n) {
        while (shapes[at].n < least) ++at;
        const Place& shape = shapes[at++];
        in_order = in_order && shape.n == n;
        for (const Place& other : shapes) {
          if (other.n >= least && other.n != shape.n && other.length == shape.length)
            in_order = false;
        }
      }
      for (std::size_t sign_length = 0; sign_length <= 1; ++sign_length)
        order.straight[open][sign_length] = in_order && at <= order.unsure_from[sign_length];
    }
    for (std::size_t sign_length = 0; sign_length <= 1; ++sign_length) {
      const std::size_t at = order.after_straight;
      order.fourteen_next[sign_length] = at < order.unsure_from[sign_length] &&
                                         shapes[at].n == KEY_DIGITS && !shapes[at].shares_length;
    }
  }
  return orders;
}();

// Step 1's table, by exponent byte: the decimal exponent k of the values 10^k < value < 10^(k+1)
// at 2^-30 of themselves or more from both powers. Every numeral that reads back lies within
// 2^-35 of the value, so then all of them lie strictly between the two powers, and a numeral of n
// digits has scale k - n + 1; the values nearer to a power are left to the complete search. A
// binade [2^b, 2^(b+1)) starts above 10^j for j = floor(log10(2^b)) and holds at most the next
// power: the significands from 2^39 up to clear_from lie too near 10^j, those from zone_from to
// zone_to too near 10^(j+1), and those above it have k = j + 1. The estimates of the powers lie
// within 2^-46 of them, and each bound gives a unit more room; 10^-39 has no estimate, but it lies
// far below the least value, 2^-128.
//
// With them, by the side of zone_to that the value lies on (k = j or j + 1), what Step 2 needs:
// the shapes' order of k, and the significand's unit 2^(b-39) times the estimate of 10^-(k-9).
// A power of two scales a double exactly, so the significand times that factor, rounded once, is
// the estimate of the value over 10^(k-9) that the value as a double gives in two products. In
// the same way, for the straight path's shapes of 11 to 14 digits, each scale's undoing with its
// factor times that unit: the significand's estimates at those scales in one product each.
struct ExponentSide {
  const ShapeOrder* order;
  double over_ten_digits;
  std::array<Undoing, 4> straight_undoings;
};

struct DecimalExponent {
  std::uint64_t clear_from;
  std::uint64_t zone_from;
  std::uint64_t zone_to;
  int k;
  std::array<ExponentSide, 2> sides;
};

constexpr std::array<DecimalExponent, Real48::MAX_EXPONENT + 1> DECIMAL_EXPONENTS = [] {
  constexpr double AWAY = 0x1p-30;
  constexpr std::uint64_t NEVER = ~std::uint64_t{0};
  std::array<DecimalExponent, Real48::MAX_EXPONENT + 1> exponents{};
  for (int e = 1; e <= Real48::MAX_EXPONENT; ++e) {
    const int b = e - detail::ONE_EXPONENT;
    const int j = floor_log10_pow2(b);
    const double unit = power_of_two(b - (Real48::SIGNIFICAND_BITS - 1));
    DecimalExponent& entry = exponents[static_cast<std::size_t>(e)];
    entry.k = j;
    entry.clear_from =
        j < LEAST_DECIMAL_EXPONENT + 1
            ? 0
            : static_cast<std::uint64_t>(power_of_ten_estimate(j) * (1 + AWAY) / unit) + 1;
    const double next = power_of_ten_estimate(j + 1) / unit;
    entry.zone_from = static_cast<std::uint64_t>(next * (1 - AWAY)) - 1;
    entry.zone_to = static_cast<std::uint64_t>(next * (1 + AWAY)) + 1;
    if (entry.zone_from >= EXACT_LIMIT) entry.zone_from = entry.zone_to = NEVER;
    for (std::size_t above = 0; above <= 1; ++above) {
      const int k = j + static_cast<int>(above);
      ExponentSide& side = entry.sides[above];
      side.order = &SHAPE_ORDERS[static_cast<std::size_t>(k - LEAST_DECIMAL_EXPONENT)];
      side.over_ten_digits = unit * unscaling_factor(k - ESTIMATED + 1);
      for (int n = FILTERED_DIGITS; n <= KEY_DIGITS; ++n) {
        const Undoing& undoing = undoing_at(k - n + 1);
        side.straight_undoings[static_cast<std::size_t>(n - FILTERED_DIGITS)] = {
            unit * undoing.factor, undoing.near};
      }
    }
  }
  return exponents;
}();

// Steps 3 to 5 in general. The shapes by length, from first_place on; the first with a numeral
// holds the shortest. Shapes of one length are weighed as the complete search weighs them, from the
// highest scale down, a later one taking the place of the best when it is nearer (nearer's rule: or
// as near and smaller, or exact). The best so far is kept in scalars and written out once: a
// numeral built in memory and read back whole at once waits for its parts' stores to land. Apart
// from fast_numeral, whose straight paths then keep fewer registers to save.
[[gnu::noinline]] bool shapes_in_order(Real48 value, Binary x, double v, int k,
                                       const ShapeOrder& order, std::size_t first_place, int fewest,
                                       int sign_length, Numeral& result) {
  bool found = false;
  std::uint64_t best_digits = 0;
  int best_n = 0;
  int best_scale = 0;
  int best_length = 0;
  EmptyTail empty_tail;
  for (std::size_t i = first_place; i < FAST_SHAPES; ++i) {
    const Place place = order.places[i];
    const int n = place.n;
    if (found && place.length > best_length) break;
    if (n < fewest) continue;
    // A numeral of more digits could be as short, or the token could not hold this one. Where no
    // shape so far has a numeral, every shorter one is ruled out, and the long path settles the
    // value from this length on.
    if (i >= order.unsure_from[static_cast<std::size_t>(sign_length)]) {
      if (found) return false;
      result = long_numeral(value, k, FAST_SHAPES, place.length, sign_length);
      return true;
    }
    const int s = k - n + 1;
    // Most values' first shapes, of 10 and 11 digits, have no numeral, which one estimate shows.
    if (n >= ESTIMATED && n <= FILTERED_DIGITS && no_key_below_2_40(v, undoing_at(s))) continue;
    std::uint64_t digits = 0;
    const Shape shape = n <= KEY_DIGITS ? nearest_of_shape(x, unit_undone_at(x, s), n, s, digits)
                                        : nearest_of_tail_shape(x, n, s, empty_tail, digits);
    if (shape == Shape::UNSURE) return false;
    if (shape == Shape::NONE) continue;
    // A later shape of the same length has more digits and a lower scale, where the best's
    // digits followed by zeros, below 10^19 x 10^18, are a numeral too.
    if (!found || nearer_at_scale(digits, best_digits * decimal_power(best_scale - s),
                                  Position(x, s).halves())) [[likely]] {
      best_digits = digits;
      best_n = n;
      best_scale = s;
      best_length = place.length;
    }
    found = true;
    if (!place.shares_length) break;
  }
  if (found) {
    result = {best_digits, best_n, best_scale, sign_length + best_length};
    return true;
  }
  // No shape of up to 19 digits has a numeral: the long path settles the value.
  result = long_numeral(value, k, FAST_SHAPES, NO_LAYOUT, sign_length);
  return true;
}

// The fast path in full, inlined both into fast_numeral and into fast_text. The value's sign is
// passed over: its fields are the magnitude's, and only the long path needs the magnitude itself.
[[gnu::always_inline]] inline bool numeral_of(Real48 value, int sign_length, Numeral& result) {
  const Binary x = binary_of(value);
  // Step 1.
  const DecimalExponent& exponent = DECIMAL_EXPONENTS[static_cast<std::size_t>(value.exponent())];
  if (x.m < exponent.clear_from || (x.m >= exponent.zone_from && x.m <= exponent.zone_to))
    return false;
  const bool above = x.m > exponent.zone_to;
  const int k = exponent.k + (above ? 1 : 0);
  const ExponentSide& side = exponent.sides[above ? 1 : 0];
  const ShapeOrder& order = *side.order;

  // Step 2. A numeral of n <= 10 digits that reads back lies within 2^-37 of the value (see
  // no_whole_number_reaches), so ten digits at scale k - 9 followed by 10 - n zeros, W, lie as near
  // to it: the estimate y of the value over 10^(k-9), below 10^10 and within 2^-46 of exact, lies
  // within 2^-37 W + 2^-46 y < 2^-36 y < 0.15 of them, and they are the whole number nearest to y.
  // So where y lies farther from a whole number no numeral of 10 digits or fewer reads back, and
  // otherwise none of fewer digits than that whole number's less its trailing zeros. The bound is
  // kept as tight as the margins allow: about one in nine of random values' estimates lie that
  // near a whole number, and so take a branch that the processor cannot guess.
  int fewest = ESTIMATED + 1;
  const auto significand = static_cast<double>(x.m);
  const double y = significand * side.over_ten_digits;
  assert(y == undone(double_of(x), k - ESTIMATED + 1));
  // Signed, which converts back to a double without a test of the top bit.
  const auto whole = static_cast<std::int64_t>(y + 0.5);
  constexpr double FAR = 0x1p-36;
  if (std::fabs(y - static_cast<double>(whole)) <= y * FAR) {
    // Its trailing zeros, at most 9 (it lies within [10^9, 10^10)), by halving steps.
    fewest = ESTIMATED;
    auto rest = static_cast<std::uint64_t>(whole);
    for (const int zeros : {8, 4, 2, 1}) {
      const auto power = static_cast<std::uint64_t>(decimal_power(zeros));
      if (rest % power == 0) {
        rest /= power;
        fewest -= zeros;
      }
    }
    // Without a trailing zero only the shape of 10 digits is left, which the reader's own power
    // at k - 9 rules out for most of these values.
    if (fewest == ESTIMATED && no_key_below_2_40(double_of(x), undoing_at(k - ESTIMATED + 1)))
      fewest = ESTIMATED + 1;
    // Steps 3 to 5 for values read from short numerals: the one numeral of fewer than 10 digits
    // that the estimate leaves is the whole number without its zeros, and where its shape comes
    // first, alone at its length, it is the shortest numeral if it reads back at all.
    if (fewest < ESTIMATED &&
        order.direct[static_cast<std::size_t>(fewest)][static_cast<std::size_t>(sign_length)]) {
      const int s = k - fewest + 1;
      Range range{};
      if (accumulated_range(x, s, range) && range.lo <= rest && rest <= range.hi) [[likely]] {
        const std::size_t place = order.skipped[static_cast<std::size_t>(fewest)];
        result = {rest, fewest, s, sign_length + order.places[place].length};
        return true;
      }
    }
  }
  std::size_t first_place = order.skipped[static_cast<std::size_t>(fewest)];
  // Steps 3 to 5 for most values, whose numeral has 12 or 13 digits (85% of random bit patterns):
  // where the order of their exponent allows, the loop below would try 11 digits where the
  // estimate leaves them open, then 12 and 13 digits, the first numeral found being the shortest;
  // the same steps unrolled, with the digit counts known, leave the processor fewer branches to
  // guess. The loop takes over after 13 digits, or after 14 where those come next.
  if (fewest == FILTERED_DIGITS) {
    const auto straight_undoing = [&side](int n) {
      return side.straight_undoings[static_cast<std::size_t>(n - FILTERED_DIGITS)];
    };
    const bool eleven_open = !no_key_below_2_40(significand, straight_undoing(FILTERED_DIGITS));
    if (order.straight[eleven_open ? 1 : 0][static_cast<std::size_t>(sign_length)]) {
      std::uint64_t digits = 0;
      int n = FILTERED_DIGITS;
      Shape shape = Shape::NONE;
      if (eleven_open) [[unlikely]]
        shape = nearest_of_shape(x, straight_undoing(n).factor, n, k - n + 1, digits);
      if (shape == Shape::NONE) {
        n = FILTERED_DIGITS + 1;
        shape = nearest_of_shape(x, straight_undoing(n).factor, n, k - n + 1, digits);
      }
      if (shape == Shape::NONE) {
        n = FILTERED_DIGITS + 2;
        shape = nearest_of_shape(x, straight_undoing(n).factor, n, k - n + 1, digits);
      }
      // Most values past 13 digits have 14, whose shape usually comes next in the order.
      const bool fourteen = order.fourteen_next[static_cast<std::size_t>(sign_length)];
      if (shape == Shape::NONE && fourteen) {
        n = KEY_DIGITS;
        shape = nearest_of_shape(x, straight_undoing(n).factor, n, k - n + 1, digits);
      }
      if (shape == Shape::UNSURE) return false;
      if (shape == Shape::FOUND) {
        const int length = order.straight_lengths[static_cast<std::size_t>(n - FILTERED_DIGITS)];
        result = {digits, n, k - n + 1, sign_length + length};
        return true;
      }
      first_place = order.after_straight + (fourteen ? 1 : 0);
    }
  }
  return shapes_in_order(without_sign(value), x, double_of(x), k, order, first_place, fewest,
                         sign_length, result);
}

}  // namespace

bool fast_numeral(Real48 value, int sign_length, Numeral& result) {
  return numeral_of(value, sign_length, result);
}

void fast_text(Real48 value, ShortestChars& result) {
  const bool negative = value.is_negative();
  Numeral numeral;
  if (!numeral_of(value, negative ? 1 : 0, numeral)) [[unlikely]]
    return beyond_fast_path(value, false, result);
  if (numeral.length == NO_LAYOUT) [[unlikely]]
    return beyond_fast_path(value, true, result);
  finish(result, write_numeral(numeral, negative, result.chars.data()), true);
}

}  // namespace real48::to_chars_detail
