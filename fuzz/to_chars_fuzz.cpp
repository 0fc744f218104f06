// Arbitrary six bytes through to_chars and back through the reader: the numeral reads back to the
// same bytes whenever to_chars says so; a pattern with exponent 0 is "0" and reads back as the
// one zero; a value without a numeral gets that of a value which has one. The numerals one unit
// of the last digit on either side, of the same length, are no nearer when they read back too,
// and the lower one not even as near: of two equally near the smaller is written. The exact
// expansion must equal the value, checked on big integers. A shorter input leaves the missing bytes
// zero.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/real48.h"
#include "real48/to_chars.h"
#include "real48_reference.h"

namespace {

using real48::Real48;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

real48::ParsedReal read(std::string_view text) {
  return real48::parse_real(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The digits of an exact expansion as a decimal; the text is "-"?, digits, and "." with digits.
testing_support::Decimal exact_decimal(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  std::string digits;
  int fraction = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') fail("not a digit in the exact expansion");
    digits += c;
    fraction += point ? 1 : 0;
  }
  return {testing_support::Big::from_digits(digits), -fraction};
}

// Of the two numerals next to the one written, the lower must lie farther from the value and the
// higher no nearer, wherever they read back to it.
void check_neighbours(Real48 value, std::string_view text) {
  const std::string numeral = testing_support::reader_form(text);
  const testing_support::Decimal ours = testing_support::decimal_of_numeral(numeral);
  for (const int step : {-1, 1}) {
    const std::string other = testing_support::neighbour_numeral(numeral, step);
    if (other.empty()) continue;
    const real48::ParsedReal back = read(other);
    if (!back.ok() || back.left != 0 || back.value != value) continue;
    const int nearer =
        testing_support::compare_distance(ours, testing_support::decimal_of_numeral(other), value);
    if (nearer > 0 || (nearer == 0 && step < 0)) {
      fail(testing_support::hex(value) + ": \"" + std::string(text) + "\", but \"" + other +
           "\" reads back and is " + (nearer > 0 ? "nearer" : "as near and smaller"));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 6> bytes{};
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  const Real48 value = Real48::from_bytes(bytes);
  const std::string name = testing_support::hex(value);

  const real48::ShortestChars shortest = real48::to_chars(value);
  const std::string_view text = shortest.view();
  const std::size_t length = testing_support::reader_form(text).size();
  if (length == 0 || length > real48::SHORTEST_CHARS_CAPACITY) fail(name + ": bad length");
  if (text[text[0] == '-' ? 1 : 0] == '.' || shortest.chars[shortest.length] != '\0') {
    fail(name + ": \"" + std::string(text) + "\" is not in the conventional form");
  }
  const real48::ParsedReal back = read(text);
  if (!back.ok() || back.left != 0) fail(name + ": \"" + std::string(text) + "\" does not read");
  if (value.is_zero()) {
    if (text != "0" || !back.value.is_zero() || !shortest.round_trips) fail(name + ": zero");
  } else if (shortest.round_trips) {
    if (!identical(back.value, value)) {
      fail(name + ": \"" + std::string(text) + "\" reads back as " +
           testing_support::hex(back.value));
    }
    check_neighbours(value, text);
  } else {
    const real48::ShortestChars other = real48::to_chars(back.value);
    if (identical(back.value, value) || !other.round_trips || other.view() != text) {
      fail(name + ": unreachable, but \"" + std::string(text) +
           "\" is no numeral of a reachable value");
    }
  }

  const real48::ExactChars exact = real48::to_exact_chars(value);
  if (exact.length == 0 || exact.length > real48::EXACT_CHARS_CAPACITY)
    fail(name + ": exact length");
  if (value.is_zero()) {
    if (exact.view() != "0") fail(name + ": exact zero");
    return 0;
  }
  if ((exact.view()[0] == '-') != value.is_negative()) fail(name + ": exact sign");
  if (testing_support::compare_with(exact_decimal(exact.view()), value) != 0) {
    fail(name + ": \"" + std::string(exact.view()) + "\" is not the exact value");
  }
  return 0;
}
