#pragma once

// The value type as a number: + - * / and unary -, for code that reads as arithmetic and treats a
// result beyond the range as an error. Each operator is the operation of operations.h of the same
// name, rounded as it rounds; where that one sets its overflow flag the operator throws instead:
// std::overflow_error for a result beyond the largest value, std::domain_error for a division by
// zero. A result below the smallest value is zero, as always, and no error. The flag-returning
// operations stay the core for code that must not throw; the comparisons are in value.h.

#include <stdexcept>

#include "real48/operations.h"
#include "real48/value.h"

namespace real48 {

namespace detail {

constexpr Real48 value_or_throw(RealResult result, const char* what) {
  if (result.overflow) throw std::overflow_error(what);
  return result.value;
}

}  // namespace detail

// The sign flipped; zero stays zero (six zero bytes), as every operation gives it.
constexpr Real48 operator-(Real48 a) noexcept {
  return a.is_zero() ? Real48{} : a.with_sign_flipped();
}

constexpr Real48 operator+(Real48 a) noexcept {
  return a;
}

// real_add, real_sub, real_mul, real_div; throws std::overflow_error beyond the largest value.
constexpr Real48 operator+(Real48 a, Real48 b) {
  return detail::value_or_throw(real_add(a, b), "real48: sum beyond the largest value");
}

constexpr Real48 operator-(Real48 a, Real48 b) {
  return detail::value_or_throw(real_sub(a, b), "real48: difference beyond the largest value");
}

constexpr Real48 operator*(Real48 a, Real48 b) {
  return detail::value_or_throw(real_mul(a, b), "real48: product beyond the largest value");
}

// Throws std::domain_error for a zero divisor (any pattern with exponent byte 0).
constexpr Real48 operator/(Real48 a, Real48 b) {
  if (b.is_zero()) throw std::domain_error("real48: division by zero");
  return detail::value_or_throw(real_div(a, b), "real48: quotient beyond the largest value");
}

// On a throw the left operand keeps its value.
constexpr Real48& operator+=(Real48& a, Real48 b) {
  return a = a + b;
}

constexpr Real48& operator-=(Real48& a, Real48 b) {
  return a = a - b;
}

constexpr Real48& operator*=(Real48& a, Real48 b) {
  return a = a * b;
}

constexpr Real48& operator/=(Real48& a, Real48 b) {
  return a = a / b;
}

}  // namespace real48
