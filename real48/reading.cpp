#include "reading.h"

#include <array>

namespace real48::detail {

Magnitude accumulated_key_rounded(std::uint64_t key) noexcept {
  // The digits after the longest prefix below 2^40, last digit first. 2^64 has 20 digits and the
  // prefix at least 12 of them (it is at least 2^40 / 10 > 10^11), so at most 8 remain.
  std::array<std::uint32_t, 8> rounded{};
  std::size_t count = 0;
  std::uint64_t prefix = key;
  while (prefix >= EXACT_LIMIT) {
    rounded[count++] = static_cast<std::uint32_t>(prefix % 10);
    prefix /= 10;
  }
  Magnitude value = exact_integer(prefix);
  while (count > 0) static_cast<void>(append_digit_rounded(value, rounded[--count]));
  return value;
}

Real48 accumulated_key_value(std::uint64_t key) noexcept {
  if (key == 0) return Real48{};
  const Magnitude value = accumulated_key(key);
  return Real48::from_fields(false, value.e, value.significand);
}

ScaledReal scaled_as_read(Real48 accumulated, int scale) noexcept {
  if (scale < MIN_SCALE || scale > MAX_POW10) return {Real48{}, true};
  if (accumulated.is_zero()) return {Real48{}, false};
  Magnitude value = magnitude_of(accumulated);
  if (scale < DEEP_SCALE) {
    value = divided_by_power(value, -DEEP_SCALE);
    scale -= DEEP_SCALE;
  }
  if (scale != 0)
    value = scale > 0 ? multiplied_by_power(value, scale) : divided_by_power(value, -scale);
  const RealResult scaled = range_checked(accumulated.is_negative(), value);
  return {scaled.value, scaled.overflow};
}

}  // namespace real48::detail
