// Arbitrary bytes through the real conversion: the same outcome, bytes and bytes left as the plain
// per-digit sequence, every value a valid pattern with zero in its one form, and the sign byte
// changing nothing but the sign.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "exact_copy.h"
#include "programs/read_real.h"
#include "real48/parse_real.h"
#include "real48_plain_reader.h"

namespace {

using real48::ParsedReal;
using real48::Real48;

ParsedReal parse_alone(std::span<const std::uint8_t> text) {
  const fuzz_support::ExactCopy copy(text);
  return real48::parse_real(copy.span());
}

void check_valid(const ParsedReal& parsed, std::size_t size) {
  if (parsed.left > size) std::abort();
  if (!parsed.ok()) return;
  if (parsed.value.is_zero() && parsed.value.bytes() != std::array<std::uint8_t, 6>{}) std::abort();
}

ParsedReal parse_with(std::uint8_t sign, std::span<const std::uint8_t> rest) {
  std::vector<std::uint8_t> text{sign};
  text.insert(text.end(), rest.begin(), rest.end());
  return parse_alone(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A token never holds more than the reader's limit.
  const std::span<const std::uint8_t> text(data, std::min(size, programs::REAL_TOKEN_LIMIT));
  const ParsedReal parsed = parse_alone(text);
  check_valid(parsed, text.size());
  const ParsedReal plain = testing_support::literal_parse_real(text);
  if (parsed.error != plain.error || parsed.left != plain.left) std::abort();
  if (parsed.ok() && parsed.value.bytes() != plain.value.bytes()) std::abort();

  const std::span<const std::uint8_t> rest = text.first(std::min<std::size_t>(text.size(), 63));
  const ParsedReal plus = parse_with('+', rest);
  const ParsedReal minus = parse_with('-', rest);
  const ParsedReal space = parse_with(' ', rest);
  check_valid(plus, rest.size() + 1);
  check_valid(minus, rest.size() + 1);
  if (plus.error != minus.error || plus.error != space.error) std::abort();
  if (plus.left != minus.left || plus.left != space.left) std::abort();
  if (!plus.ok()) return 0;
  if (plus.value.is_negative() || space.value.bytes() != plus.value.bytes()) std::abort();
  const Real48 negated = plus.value.is_zero() ? plus.value : plus.value.with_sign_bit();
  if (minus.value.bytes() != negated.bytes()) std::abort();
  return 0;
}
