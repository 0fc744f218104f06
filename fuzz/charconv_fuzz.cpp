// The standard-shaped interface on arbitrary bytes, each property against the plain function it
// stands for:
// - from_chars on the whole input as text keeps its contract with parse_real's result: where ptr
//   stands, which errc, and the value written only on success;
// - the input as a buffer of packed records (its whole records) converts to the doubles and the
//   values of its records one at a time, from an exact-size copy so that no load passes its end;
// - the first record's shortest numeral reads back through from_chars, and its formatted form,
//   in a format and precision taken from the input, is std::to_chars of its exact double.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "exact_copy.h"
#include "real48/charconv.h"
#include "real48/parse_real.h"
#include "real48/real48.h"
#include "real48/to_chars.h"
#include "real48_reference.h"

namespace {

using real48::Real48;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_from_chars(std::span<const std::uint8_t> bytes) {
  const testing_support::ExactCopy copy(bytes);
  const std::string_view text(reinterpret_cast<const char*>(copy.span().data()), bytes.size());
  const real48::ParsedReal parsed = real48::parse_real(text);
  const Real48 untouched = Real48::from_bytes({0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55});
  Real48 value = untouched;
  const std::from_chars_result result =
      real48::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.error == real48::ParseError::no_numeral) {
    check(result.ptr == text.data() && result.ec == std::errc::invalid_argument);
  } else {
    check(result.ptr == text.data() + text.size() - parsed.left);
    check(result.ec == (parsed.ok() ? std::errc{} : std::errc::result_out_of_range));
  }
  check(identical(value, parsed.ok() ? parsed.value : untouched));
}

void check_records(std::span<const std::uint8_t> bytes) {
  const std::size_t count = bytes.size() / real48::RECORD_SIZE;
  const testing_support::ExactCopy copy(bytes.first(count * real48::RECORD_SIZE));
  std::vector<double> doubles(count);
  std::vector<Real48> reals(count);
  check(real48::records_to_doubles(copy.span(), doubles).count == count);
  check(real48::records_to_reals(copy.span(), reals).count == count);
  for (std::size_t i = 0; i < count; ++i) {
    const Real48 value =
        Real48::from_bytes(std::span<const std::uint8_t, 6>(copy.span().subspan(6 * i, 6)));
    check(identical(reals[i], value));
    check(doubles[i] == testing_support::exact_double(value));
  }
  if (bytes.size() % real48::RECORD_SIZE != 0) {
    check(real48::records_to_doubles(bytes, doubles).error == real48::RecordError::partial_record);
  }
}

void check_text_out(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 8> head{};
  for (std::size_t i = 0; i < head.size() && i < bytes.size(); ++i) head[i] = bytes[i];
  const Real48 value = Real48::from_bytes(std::span<const std::uint8_t, 6>(head.data(), 6));
  std::array<char, 80> text{};
  const std::to_chars_result written =
      real48::to_chars(text.data(), text.data() + text.size(), value);
  check(written.ec == std::errc{});
  Real48 back{};
  const std::from_chars_result read = real48::from_chars(text.data(), written.ptr, back);
  check(read.ec == std::errc{} && read.ptr == written.ptr);
  if (real48::to_chars(value).round_trips)
    check(identical(back, value.is_zero() ? Real48{} : value));

  constexpr std::array<std::chars_format, 3> FORMATS = {
      std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general};
  const std::chars_format format = FORMATS[head[6] % FORMATS.size()];
  const int precision = head[7] % 48;
  std::array<char, 160> actual{};
  std::array<char, 160> expected{};
  const std::to_chars_result a =
      real48::to_chars(actual.data(), actual.data() + actual.size(), value, format, precision);
  const std::to_chars_result e =
      std::to_chars(expected.data(), expected.data() + expected.size(),
                    testing_support::exact_double(value), format, precision);
  check(a.ec == std::errc{} && e.ec == std::errc{});
  check(std::string_view(actual.data(), a.ptr) == std::string_view(expected.data(), e.ptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check_from_chars(bytes);
  check_records(bytes);
  check_text_out(bytes);
  return 0;
}
