#include "to_chars_layout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace real48::to_chars_detail {

int length_bound(int p, int s, int sign_length) {
  return sign_length + layout_of(std::max(1, p - s + 1), s).length;
}

namespace {

// "00" to "99", two digits for one division by 100.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void write_pair(char* out, std::uint32_t pair) {
  std::memcpy(out, &DIGIT_PAIRS[2 * static_cast<std::size_t>(pair)], 2);
}

// The eight digits of a number below 10^8: its halves and their pairs come from divisions that
// wait at most for one other, where one pair at a time makes a chain of four.
void write_eight(char* out, std::uint32_t v) {
  const std::uint32_t high = v / 10'000;
  const std::uint32_t low = v % 10'000;
  write_pair(out, high / 100);
  write_pair(out + 2, high % 100);
  write_pair(out + 4, low / 100);
  write_pair(out + 6, low % 100);
}

}  // namespace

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
  // Eight digits at a time, and the last eight or fewer in 32 bits.
  constexpr int EIGHT = 8;
  constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;
  auto rest = static_cast<std::uint64_t>(digits);
  for (; i > EIGHT; i -= EIGHT, rest /= EIGHT_DIGITS) {
    write_eight(out + i - EIGHT, static_cast<std::uint32_t>(rest % EIGHT_DIGITS));
  }
  auto last = static_cast<std::uint32_t>(rest < EIGHT_DIGITS ? rest : rest % EIGHT_DIGITS);
  for (; i >= 2; i -= 2, last /= 100) write_pair(out + i - 2, last % 100);
  if (i > 0) out[--i] = static_cast<char>('0' + last % 10);
  return out + n;
}

std::size_t write_numeral(const Numeral& numeral, bool negative, char* out) {
  char* at = out;
  if (negative) *at++ = '-';
  const Layout layout = layout_of(numeral.n, numeral.scale);
  const int f = layout.fraction_digits;
  const int n = numeral.n;
  char digits[MAX_DIGITS + 1];
  if (f == 0) {
    at = write_digits(at, numeral.digits, n);
  } else if (f < n) {
    write_digits(digits, numeral.digits, n);
    at = std::copy(digits, digits + (n - f), at);
    *at++ = '.';
    at = std::copy(digits + (n - f), digits + n, at);
  } else {
    // The conventional form; the length it was chosen by counts the point alone.
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, f - n, '0');
    at = write_digits(at, numeral.digits, n);
  }
  const int e = numeral.scale + f;
  if (e != 0) {
    *at++ = 'e';
    int magnitude = e;
    if (e < 0) {
      *at++ = '-';
      magnitude = -e;
    }
    if (magnitude >= 10) *at++ = static_cast<char>('0' + magnitude / 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace real48::to_chars_detail
