#include "to_chars_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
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

// The words below hold characters in memory order, the first in the lowest byte, so one store
// writes them first to last whatever the machine's byte order.
void store_word(char* out, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, sizeof word);
}

void store_block(char* out, Uint128 block) {
  store_word(out, static_cast<std::uint64_t>(block));
  store_word(out + 8, static_cast<std::uint64_t>(block >> 64));
}

// The eight digits of a number below 10^8, as characters in one word. Every lane is split at once
// by a multiplication with a reciprocal, and the lanes are wide enough that no product spills
// into the next one: 32-bit lanes below 10^4 by 100 (x * 10486 >> 20 is x / 100 there, and the
// product stays below 2^27), then 16-bit lanes below 100 by 10 (x * 103 >> 10 is x / 10 there,
// the product below 2^14). No step waits for a division, and no table is read.
constexpr std::uint64_t eight_digits(std::uint32_t x) {
  assert(x < 100'000'000);
  const std::uint64_t fours = x / 10'000 | std::uint64_t{x % 10'000} << 32;
  const std::uint64_t hundreds = (fours * 10'486 >> 20) & 0x0000'007F'0000'007F;
  const std::uint64_t pairs = hundreds | (fours - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F'000F'000F'000F;
  const std::uint64_t digits = tens | (pairs - tens * 10) << 8;
  return digits + 0x3030'3030'3030'3030;
}

constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;

// ---- Numerals of up to 16 digits, a block at a time ---------------------------------------------

// Every numeral the fast path finds has at most 14 digits; sixteen fill one block.
constexpr int BLOCK_DIGITS = 16;

// The n digits of a number below 10^n, the first in the block's lowest byte and zero bytes after
// the last: one independent division splits them into two words of eight.
Uint128 digit_block(std::uint64_t v, int n) {
  assert(n >= 1 && n <= BLOCK_DIGITS);
  if (n <= 8) return eight_digits(static_cast<std::uint32_t>(v)) >> (8 * (8 - n));
  const Uint128 sixteen = eight_digits(static_cast<std::uint32_t>(v / EIGHT_DIGITS)) |
                          Uint128{eight_digits(static_cast<std::uint32_t>(v % EIGHT_DIGITS))} << 64;
  return sixteen >> (8 * (BLOCK_DIGITS - n));
}

// "0." and fourteen zeros, of which a leading point takes as many as it needs.
constexpr int POINT_ZEROS = 14;
constexpr Uint128 LEADING_POINT = [] {
  Uint128 block = 0;
  for (int i = BLOCK_DIGITS - 1; i >= 0; --i) block = block << 8 | (i == 1 ? '.' : '0');
  return block;
}();

// The digits in the layout with f fraction digits, every piece a whole block; returns the end.
char* place_block(char* at, Uint128 digits, int n, int f) {
  if (f == 0) {
    store_block(at, digits);
    return at + n;
  }
  if (f < n) {
    const int whole = n - f;
    store_block(at, digits);
    at[whole] = '.';
    store_block(at + whole + 1, digits >> (8 * whole));
    return at + n + 1;
  }
  const int zeros = f - n;
  assert(zeros <= POINT_ZEROS);
  store_block(at, LEADING_POINT);
  store_block(at + 2 + zeros, digits);
  return at + 2 + zeros + n;
}

// The exponent's text, "e" and a sign and digits, padded to a word's store; none for 0.
struct ExponentText {
  std::array<char, 4> chars;
  int length;
};

constexpr std::array<ExponentText, 2 * MAX_EXPLICIT_EXPONENT + 1> EXPONENT_TEXTS = [] {
  std::array<ExponentText, 2 * MAX_EXPLICIT_EXPONENT + 1> texts{};
  for (int e = -MAX_EXPLICIT_EXPONENT; e <= MAX_EXPLICIT_EXPONENT; ++e) {
    ExponentText& text = texts[static_cast<std::size_t>(e + MAX_EXPLICIT_EXPONENT)];
    text.length = exponent_length(e);
    if (e == 0) continue;
    const int magnitude = e < 0 ? -e : e;
    int i = 0;
    text.chars[static_cast<std::size_t>(i++)] = 'e';
    if (e < 0) text.chars[static_cast<std::size_t>(i++)] = '-';
    if (magnitude >= 10)
      text.chars[static_cast<std::size_t>(i++)] = static_cast<char>('0' + magnitude / 10);
    text.chars[static_cast<std::size_t>(i)] = static_cast<char>('0' + magnitude % 10);
  }
  return texts;
}();

// The block stores of a numeral of up to BLOCK_DIGITS digits, its exponent's included, end within
// the room in every shape the reader takes: so they need no test at run time, and a leading
// point never needs more zeros than the block holds.
constexpr bool blocks_fit() {
  for (int n = 1; n <= BLOCK_DIGITS; ++n) {
    for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
      const Layout layout = layout_of(n, s);
      if (layout.length == NO_LAYOUT) continue;
      const int f = layout.fraction_digits;
      const int zeros = f - n;
      if (f >= n && zeros > POINT_ZEROS) return false;
      const int digits_end = f == 0  ? BLOCK_DIGITS
                             : f < n ? n - f + 1 + BLOCK_DIGITS
                                     : 2 + zeros + BLOCK_DIGITS;
      const int text_end = f == 0 ? n : f < n ? n + 1 : 2 + zeros + n;
      const int sign = 1;
      if (sign + std::max(digits_end, text_end + 4) > static_cast<int>(NUMERAL_ROOM)) return false;
    }
  }
  return true;
}
static_assert(blocks_fit());

// The fraction digits of the shortest layout of every shape the reader takes, so that writing
// a numeral looks its layout up rather than weighing the candidates again.
constexpr int SCALES = MAX_SCALE - MIN_SCALE + 1;
using LayoutRow = std::array<std::int8_t, SCALES>;
constexpr std::array<LayoutRow, MAX_DIGITS + 1> FRACTION_DIGITS = [] {
  std::array<LayoutRow, MAX_DIGITS + 1> table{};
  for (int n = 1; n <= MAX_DIGITS; ++n) {
    for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
      const Layout layout = layout_of(n, s);
      table[static_cast<std::size_t>(n)][static_cast<std::size_t>(s - MIN_SCALE)] =
          static_cast<std::int8_t>(layout.length == NO_LAYOUT ? 0 : layout.fraction_digits);
    }
  }
  return table;
}();
static_assert(MAX_FRACTION_DIGITS <= INT8_MAX);

int fraction_digits_of(int n, int s) {
  assert(n >= 1 && n <= MAX_DIGITS && s >= MIN_SCALE && s <= MAX_SCALE);
  assert(layout_of(n, s).length != NO_LAYOUT);
  return FRACTION_DIGITS[static_cast<std::size_t>(n)][static_cast<std::size_t>(s - MIN_SCALE)];
}

const ExponentText& exponent_text(int e) {
  assert(e >= -MAX_EXPLICIT_EXPONENT && e <= MAX_EXPLICIT_EXPONENT);
  return EXPONENT_TEXTS[static_cast<std::size_t>(e + MAX_EXPLICIT_EXPONENT)];
}

// Longer numerals: only the complete search finds them, so they are written the plain way, out
// of the way of the short ones' registers.
[[gnu::noinline]] std::size_t write_long_numeral(const Numeral& numeral, char* at, char* out) {
  const int n = numeral.n;
  const int f = fraction_digits_of(n, numeral.scale);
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
  const ExponentText& exponent = exponent_text(numeral.scale + f);
  at = std::copy_n(exponent.chars.data(), exponent.length, at);
  return static_cast<std::size_t>(at - out);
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
  auto rest = static_cast<std::uint64_t>(digits);
  for (; i > EIGHT; i -= EIGHT, rest /= EIGHT_DIGITS) {
    store_word(out + i - EIGHT, eight_digits(static_cast<std::uint32_t>(rest % EIGHT_DIGITS)));
  }
  auto last = static_cast<std::uint32_t>(rest < EIGHT_DIGITS ? rest : rest % EIGHT_DIGITS);
  for (; i >= 2; i -= 2, last /= 100) write_pair(out + i - 2, last % 100);
  if (i > 0) out[--i] = static_cast<char>('0' + last % 10);
  return out + n;
}

std::size_t write_numeral(const Numeral& numeral, bool negative, char* out) {
  // The sign is written always and kept only when negative: no branch on a random bit. The
  // digits or the leading point overwrite it otherwise.
  *out = '-';
  char* at = out + (negative ? 1 : 0);
  const int n = numeral.n;
  if (n > BLOCK_DIGITS) [[unlikely]]
    return write_long_numeral(numeral, at, out);
  const int f = fraction_digits_of(n, numeral.scale);
  at = place_block(at, digit_block(static_cast<std::uint64_t>(numeral.digits), n), n, f);
  const ExponentText& exponent = exponent_text(numeral.scale + f);
  std::memcpy(at, exponent.chars.data(), exponent.chars.size());
  return static_cast<std::size_t>(at + exponent.length - out);
}

}  // namespace real48::to_chars_detail
