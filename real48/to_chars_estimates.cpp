#include "to_chars_estimates.h"

#include <algorithm>

namespace real48::to_chars_detail {

// A whole number k that reaches the target at some scale makes 10 k one scale further down as
// near to the estimate there, relative to it; so where the estimate rules out a scale, it rules
// out every higher one as well, and the search, which finds nothing above, may begin below it.
// Most values have no whole number near them below 2^38 at any scale, and skip straight to the
// scales of 11 digits and more.
int highest_scale_worth_trying(double v, int top, int bottom) {
  // Where the estimates pass 2^38, from the value's power of ten at least p (log10(2^38) is
  // 11.44); whichever scale the upward search starts from, the first that it rules out is a
  // sound place to stop.
  const int p = floor_log10_pow2(binary_exponent(v)) - 1;
  for (int s = std::max(bottom, std::min(top, p - 12)); s <= top; ++s) {
    if (no_whole_number_reaches(v, s)) return s - 1;
  }
  return top;
}

// A lower bound of the digit counts that the search tries at this scale, from the estimate of
// target / 10^scale. Every value of the interval that accumulated_for finds scales to the target,
// so it lies within 2^-35 of target / 10^scale relative to it, and its keys within a few units of
// it; the digit counts start from that of the estimate less 2^-28 of it and 70, which covers both
// with room to spare.
int fewest_digits(double v, int scale) {
  const double least = undone(v, scale) * (1 - 0x1p-28) - 70;
  if (!(least >= 10)) return 1;
  constexpr double TWO_POW_63 = 0x1p63;
  if (least < TWO_POW_63) return digit_count(static_cast<std::uint64_t>(least));
  // A number of at least 2^b has at least floor(log10(2^b)) + 1 digits; the rest one at a time.
  int digits = floor_log10_pow2(binary_exponent(least)) + 1;
  // Above 10^22 the powers are rounded; the factor keeps each at or above its exact value.
  while (digits < MAX_DIGITS && least >= power_of_ten_estimate(digits) * (1 + 0x1p-40)) ++digits;
  return digits;
}

// The greatest k from floor(log10(v)) - 1 on with v at least 10^k (1 + 2^-30), from the estimate
// of the value: a numeral that reads back to it lies far nearer than 2^-30 of it, so it is above
// 10^k too, and its digits number at least k - s + 1 at scale s.
int decimal_exponent_below(double v) {
  // 10^-39 lies below the least value; the estimates of the powers of ten reach from 10^-38.
  constexpr int BELOW_LEAST = -39;
  int k = std::max(BELOW_LEAST, floor_log10_pow2(binary_exponent(v)) - 1);
  while (k < MAX_SCALE && v >= power_of_ten_estimate(k + 1) * (1 + 0x1p-30)) ++k;
  return k;
}

// x is exact as a double; the product errs by at most 2^-53 relative when the digits and the
// power are exact (below 2^53 and up to 10^22), and by less than 2^-46 otherwise (the power's
// error beyond 10^22 and two roundings), so a difference beyond 2^-50 or 2^-43 of x is a sure
// sign.
int side_by_estimate(Uint128 digits, int t, Binary x) {
  const double v = double_of(x);
  const auto d = static_cast<double>(digits);
  constexpr int EXACT_POWERS = 22;
  const bool exact = digits < (Uint128{1} << 53) && t >= -EXACT_POWERS && t <= EXACT_POWERS;
  const double w = t >= 0 ? d * power_of_ten_estimate(t) : d / power_of_ten_estimate(-t);
  const double margin = (exact ? 0x1p-50 : 0x1p-43) * v;
  if (w > v + margin) return 1;
  if (w < v - margin) return -1;
  return 0;
}

}  // namespace real48::to_chars_detail
