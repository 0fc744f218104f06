#include "to_chars_layout.h"

#include <algorithm>
#include <cstdint>

namespace real48::to_chars_detail {

using writing::EIGHT_DIGITS;
using writing::eight_digits;
using writing::store_word;

int length_bound(int p, int s, int sign_length) {
  return sign_length + layout_of(std::max(1, p - s + 1), s).length;
}

// Longer numerals: only the complete search finds them, so they are written the plain way, their
// layout weighed again rather than kept in a table, out of line, away from the short ones' way.
std::size_t write_long_numeral(const Numeral& numeral, char* at, char* out) {
  const int n = numeral.n;
  const int f = layout_of(n, numeral.scale).fraction_digits;
  char text[MAX_DIGITS + 1];
  if (f == 0) {
    at = write_digits(at, numeral.digits, n);
  } else if (f < n) {
    write_digits(text, numeral.digits, n);
    at = std::copy(text, text + (n - f), at);
    *at++ = '.';
    at = std::copy(text + (n - f), text + n, at);
  } else {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, f - n, '0');
    at = write_digits(at, numeral.digits, n);
  }
  const int e = numeral.scale + f;
  at = std::copy_n(writing::exponent_chars(e).data(), exponent_length(e), at);
  return static_cast<std::size_t>(at - out);
}

char* write_digits(char* out, Uint128 digits, int n) {
  // The wide division is slow, so it is done at most twice and the rest in 64 bits.
  constexpr int CHUNK_DIGITS = 19;
  constexpr std::uint64_t CHUNK = 10'000'000'000'000'000'000u;  // 10^19
  int i = n;
  while (i > CHUNK_DIGITS || digits > UINT64_MAX) [[unlikely]] {
      auto low = static_cast<std::uint64_t>(digits % CHUNK);
      digits /= CHUNK;
      for (int k = 0; k < CHUNK_DIGITS && i > 0; ++k, low /= 10) {
        out[--i] = static_cast<char>('0' + low % 10);
      }
    }
  // Eight digits at a time, and the first eight or fewer from one more word.
  constexpr int EIGHT = 8;
  auto rest = static_cast<std::uint64_t>(digits);
  for (; i > EIGHT; i -= EIGHT, rest /= EIGHT_DIGITS) {
    store_word(out + i - EIGHT, eight_digits(rest % EIGHT_DIGITS));
  }
  // A byte at a time: a word's store would overwrite the digits after them, or pass the end.
  const std::uint64_t chars = eight_digits(rest < EIGHT_DIGITS ? rest : rest % EIGHT_DIGITS);
  for (int k = 0; k < i; ++k) out[k] = static_cast<char>(chars >> (8 * (EIGHT - i + k)));
  return out + n;
}

}  // namespace real48::to_chars_detail
