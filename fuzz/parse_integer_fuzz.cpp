// Arbitrary bytes through the integer conversion, checked against a plain reference conversion
// that works with unbounded digits instead of the shortcut test before each digit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "exact_copy.h"
#include "numerals/numerals.h"

namespace {

struct Reference {
  std::int32_t value;
  std::size_t left;
};

int digit_value(std::uint8_t byte, bool hex) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (!hex) return -1;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// Takes an optional sign, an optional '$' and then digits up to the first byte that is none. An
// empty text, a lone sign or a '$' at the end fails, but a missing digit elsewhere does not: "abc"
// gives 0 with 3 bytes left.
std::optional<Reference> reference_conversion(std::span<const std::uint8_t> text) {
  std::size_t pos = 0;
  if (text.empty()) return std::nullopt;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') {
    if (++pos == text.size()) return std::nullopt;
  }
  const bool hex = text[pos] == '$';
  if (hex && ++pos == text.size()) return std::nullopt;

  // Saturates far above every limit, so a long numeral cannot wrap back into range.
  constexpr std::uint64_t SATURATED = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = digit_value(text[pos], hex);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Clamping after each digit keeps the next step small: 2^40 * 16 + 15 is far below 2^64.
    if (value > SATURATED) value = SATURATED;
  }
  const std::size_t left = text.size() - pos;
  if (hex && value > 0xFFFFFFFFu) return std::nullopt;
  // A hexadecimal numeral that uses up the text is a 32-bit pattern, so "$FFFFFFFF" gives -1 and
  // "-$FFFFFFFF" gives 1. With bytes left over it must pass the signed limits below, so
  // "$80000000" followed by a space is refused.
  if (hex && left == 0) {
    const auto pattern = static_cast<std::uint32_t>(value);
    return Reference{static_cast<std::int32_t>(negative ? 0u - pattern : pattern), 0};
  }
  if (negative) {
    if (value > 2147483648u) return std::nullopt;
    // Negating in 64 bits lets 2147483648 become the lowest 32-bit value without overflow.
    return Reference{static_cast<std::int32_t>(-static_cast<std::int64_t>(value)), left};
  }
  if (value > 2147483647u) return std::nullopt;
  return Reference{static_cast<std::int32_t>(value), left};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const testing_support::ExactCopy copy({data, size});
  const std::span<const std::uint8_t> text = copy.span();
  const numerals::ParsedInteger parsed = numerals::parse_integer(text);
  const std::optional<Reference> expected = reference_conversion(text);
  if (parsed.ok != expected.has_value()) std::abort();
  // After a failure only the ok flags are compared, since the reference then has no value or count
  // to set against the result.
  if (parsed.ok) {
    if (parsed.left > size) std::abort();
    if (parsed.value != expected->value || parsed.left != expected->left) std::abort();
  }
  return 0;
}
