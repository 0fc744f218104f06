// Arbitrary six-byte operands through the real operations, checked against the exact reference
// that the property test uses. Bytes 0 to 5 are the first operand, bytes 6 to 11 the second; a
// shorter input leaves the missing bytes zero, and bytes 0 to 3 are also a 32-bit integer. The
// operands may be any pattern at all, also one with exponent 0 and other bytes set, which is zero.
#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "real48/real48.h"
#include "real48_reference.h"

namespace {

using real48::Real48;
using real48::RealResult;
using testing_support::describe;
using testing_support::Exact;
using testing_support::hex;
using testing_support::Uint128;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The message is made only for a failure: the fuzzer spends its time in the operations.
template <typename Message>
void expect(bool ok, const Message& message) {
  if (!ok) fail(message());
}

std::string call(const char* operation, Real48 a) {
  return std::string(operation) + "(" + hex(a) + ")";
}

std::string call(const char* operation, Real48 a, Real48 b) {
  return std::string(operation) + "(" + hex(a) + ", " + hex(b) + ")";
}

// Two overflows count as the same whatever their values hold; otherwise the values must be
// identical, not merely equal in size.
bool same(RealResult x, RealResult y) {
  return x.overflow == y.overflow && (x.overflow || identical(x.value, y.value));
}

bool valid(RealResult result) {
  return result.overflow || testing_support::is_valid_pattern(result.value);
}

// The reference rounds the exact result, and matches decides whether the operation's result agrees
// with it, overflow included. The pattern is tested as well, so a right value in an invalid form
// still fails.
template <typename Call>
void check_nearest(RealResult actual, Exact exact, const Call& what) {
  const testing_support::Expectation expected = testing_support::nearest(exact);
  expect(valid(actual) && testing_support::matches(actual, expected), [&] {
    return what() + " gave " + describe(actual) + ", nearest is " +
           describe({expected.value, expected.overflow});
  });
}

void check_unary(Real48 a) {
  const RealResult ten = real48::real_times_ten(a);
  check_nearest(ten, testing_support::exact_times_ten(a),
                [&] { return call("real_times_ten", a); });
  // The result may not be negative even when the operand is, which the message names as a failure
  // of its own.
  expect(ten.overflow || !ten.value.is_negative(), [&] {
    return call("real_times_ten", a) + " gave " + describe(ten) + ", a negative value";
  });

  const Exact integral = testing_support::exact_integral_part(a);
  const Real48 whole = real48::real_int(a);
  // Cutting a value to its integral part needs no more significant bits than it had, so nearest
  // only puts the number into its six-byte form here.
  const Real48 expected_whole = testing_support::nearest(integral).value;
  expect(identical(whole, expected_whole), [&] {
    return call("real_int", a) + " gave " + hex(whole) + ", exact is " + hex(expected_whole);
  });

  constexpr Uint128 TWO_POW_31 = Uint128{1} << 31;
  // The range is lopsided as in two's complement: a magnitude of 2^31 fits when negative and is
  // one too many when positive.
  const bool in_range = integral.negative ? integral.n <= TWO_POW_31 : integral.n < TWO_POW_31;
  // The integral part can be far wider than 32 bits, so it is narrowed only once it is known to
  // fit; otherwise 0 stands in and is never compared.
  const auto magnitude = static_cast<std::uint32_t>(in_range ? integral.n : 0);
  const auto expected_trunc =
      static_cast<std::int32_t>(integral.negative ? 0u - magnitude : magnitude);
  const real48::TruncResult trunc = real48::real_trunc(a);
  // The two flags have opposite senses, so being unequal means that they agree. The value counts
  // only when it is in range.
  expect(trunc.out_of_range != in_range && (!in_range || trunc.value == expected_trunc), [&] {
    return call("real_trunc", a) + " gave " +
           (trunc.out_of_range ? std::string("out of range") : std::to_string(trunc.value)) +
           ", exact is " + (in_range ? std::to_string(expected_trunc) : "out of range");
  });
}

void check_binary(Real48 a, Real48 b) {
  const RealResult sum = real48::real_add(a, b);
  // The verdict is reached from the operands and the actual sum together, unlike the other
  // operations, which go through check_nearest. Its nearest member serves only the message.
  const testing_support::SumVerdict verdict = testing_support::judge_sum(a, b, sum);
  expect(valid(sum) && verdict.ok, [&] {
    return call("real_add", a, b) + " gave " + describe(sum) + ", nearest is " +
           describe({verdict.nearest.value, verdict.nearest.overflow});
  });
  const RealResult swapped_sum = real48::real_add(b, a);
  // Swapping the operands must change nothing, so a path that treats the larger or the first
  // operand specially is caught here even if each result alone would pass.
  expect(same(sum, swapped_sum), [&] {
    return call("real_add", a, b) + " gave " + describe(sum) + ", swapped " + describe(swapped_sum);
  });

  const RealResult difference = real48::real_sub(a, b);
  const RealResult negated_sum = real48::real_add(a, b.with_sign_flipped());
  // Subtraction has no exact reference of its own here: it must agree with adding b with its sign
  // flipped, overflow included. A change to real_add's results therefore has to show up in
  // real_sub too.
  expect(valid(difference) && same(difference, negated_sum), [&] {
    return call("real_sub", a, b) + " gave " + describe(difference) +
           ", the sum with the negated operand " + describe(negated_sum);
  });

  const RealResult product = real48::real_mul(a, b);
  check_nearest(product, testing_support::exact_product(a, b),
                [&] { return call("real_mul", a, b); });
  const RealResult swapped_product = real48::real_mul(b, a);
  expect(same(product, swapped_product), [&] {
    return call("real_mul", a, b) + " gave " + describe(product) + ", swapped " +
           describe(swapped_product);
  });

  const RealResult quotient = real48::real_div(a, b);
  // An exact quotient does not exist for a zero divisor, so this case is split off before the
  // reference is asked. Overflow is required for every dividend, zero included.
  if (b.is_zero()) {
    expect(quotient.overflow, [&] {
      return call("real_div", a, b) + " gave " + describe(quotient) + ", not overflow";
    });
  } else {
    check_nearest(quotient, testing_support::exact_quotient(a, b),
                  [&] { return call("real_div", a, b); });
  }

  // Opposite sign bits order the operands even when both are zero; otherwise the values do.
  const double x = testing_support::exact_double(a), y = testing_support::exact_double(b);
  // A zero whose sign bit is set therefore comes before a plain zero, although both convert to
  // doubles that compare equal. With like signs the doubles decide.
  const std::strong_ordering expected_order =
      a.is_negative() != b.is_negative()
          ? (a.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater)
          : (x < y   ? std::strong_ordering::less
             : x > y ? std::strong_ordering::greater
                     : std::strong_ordering::equal);
  const std::strong_ordering order = real48::real_compare(a, b);
  // Equality must follow the same order, so two zeros with opposite sign bits have to be reported
  // as unequal.
  expect(order == expected_order && real48::real_equal(a, b) == (expected_order == 0),
         [&] { return call("real_compare", a, b) + " is not the order of the values"; });
}

void check_from_integer(std::int32_t n) {
  const Real48 actual = real48::real_from_integer(n);
  // The magnitude is formed in unsigned arithmetic because -n would overflow for n = -2147483648;
  // here it gives 2147483648.
  const auto magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  const Real48 expected = testing_support::nearest({n < 0, magnitude, 0}).value;
  expect(identical(actual, expected), [&] {
    return "real_from_integer(" + std::to_string(n) + ") gave " + hex(actual) + ", exact is " +
           hex(expected);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 12> bytes{};
  // Copying at most 12 bytes ignores the rest of a longer input, and the zeroed array makes a
  // short one well defined.
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  std::array<std::uint8_t, 6> first{}, second{};
  std::copy_n(bytes.begin(), 6, first.begin());
  std::copy_n(bytes.begin() + 6, 6, second.begin());
  const Real48 a = Real48::from_bytes(first);
  const Real48 b = Real48::from_bytes(second);

  check_unary(a);
  // The second operand goes through the unary checks too, so one input tests them on two patterns.
  check_unary(b);
  check_binary(a, b);
  // The lowest byte comes first: 01 00 00 80 gives 0x80000001, which is -2147483647. Each byte is
  // widened to unsigned before its shift, so that the top byte never moves into the sign bit of an
  // int.
  check_from_integer(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24));
  return 0;
}
