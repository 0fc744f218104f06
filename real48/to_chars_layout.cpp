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

// A pair of digits as the low two bytes of a word, the first in the lowest.
std::uint64_t pair_word(std::uint32_t pair) {
  std::uint16_t two = 0;
  std::memcpy(&two, &DIGIT_PAIRS[2 * static_cast<std::size_t>(pair)], 2);
  if constexpr (std::endian::native == std::endian::big) two = __builtin_bswap16(two);
  return two;
}

// The eight digits of a number below 10^8, as characters in one word. Each of its four pairs
// comes from divisions by constants, which are multiplications, that wait for no other, and then
// a table: every character is ready after one multiplication, one more for the remainder, and a
// load, sooner than through a chain of divisions or lane-wise multiplications.
std::uint64_t eight_digits(std::uint32_t x) {
  assert(x < 100'000'000);
  const std::uint32_t millions = x / 1'000'000;
  const std::uint32_t ten_thousands = x / 10'000;
  const std::uint32_t hundreds = x / 100;
  return pair_word(millions) | pair_word(ten_thousands - 100 * millions) << 16 |
         pair_word(hundreds - 100 * ten_thousands) << 32 | pair_word(x - 100 * hundreds) << 48;
}

constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;

// ---- Numerals of up to 16 digits, a word or a block at a time ---------------------------------

// Every numeral the fast path finds has at most 14 digits; sixteen fill one block.
constexpr int BLOCK_DIGITS = 16;

// The digits of a number below 10^n: `head` holds the first n - 8 of them (all of them for n up
// to 8), the first in its lowest byte and zero bytes after the last; `tail` the last eight. One
// independent division splits them.
struct DigitWords {
  std::uint64_t head;
  std::uint64_t tail;
};

DigitWords digit_words(std::uint64_t v, int n) {
  assert(n >= 1 && n <= BLOCK_DIGITS);
  if (n <= 8) return {eight_digits(static_cast<std::uint32_t>(v)) >> (8 * (8 - n)), 0};
  return {eight_digits(static_cast<std::uint32_t>(v / EIGHT_DIGITS)) >> (8 * (BLOCK_DIGITS - n)),
          eight_digits(static_cast<std::uint32_t>(v % EIGHT_DIGITS))};
}

// The digits as one block, the first in its lowest byte and zero bytes after the last.
Uint128 block_of(DigitWords digits, int n) {
  if (n <= 8) return digits.head;
  return digits.head | Uint128{digits.tail} << (8 * (n - 8));
}

// "0." and fourteen zeros, of which a leading point takes as many as it needs.
constexpr int POINT_ZEROS = 14;
constexpr Uint128 LEADING_POINT = [] {
  Uint128 block = 0;
  for (int i = BLOCK_DIGITS - 1; i >= 0; --i) block = block << 8 | (i == 1 ? '.' : '0');
  return block;
}();

// The digits in the layout with f fraction digits, every piece a whole word or block; returns
// the end. Without a point the two words go where they belong, which spares the block's shift.
char* place_block(char* at, DigitWords words, int n, int f) {
  if (f == 0) {
    store_word(at, words.head);
    if (n > 8) store_word(at + n - 8, words.tail);
    return at + n;
  }
  const Uint128 digits = block_of(words, n);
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
using ExponentChars = std::array<char, 4>;
constexpr ExponentChars exponent_chars(int e) {
  ExponentChars chars{};
  if (e == 0) return chars;
  const int magnitude = e < 0 ? -e : e;
  std::size_t i = 0;
  chars[i++] = 'e';
  if (e < 0) chars[i++] = '-';
  if (magnitude >= 10) chars[i++] = static_cast<char>('0' + magnitude / 10);
  chars[i] = static_cast<char>('0' + magnitude % 10);
  return chars;
}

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

// The shortest layout of every shape of up to BLOCK_DIGITS digits that the reader takes, with
// the length of its text (without the sign) and its exponent's characters: one load gives
// writing all it needs to know, and the length is ready long before the digits.
struct Shape {
  std::int8_t fraction_digits;
  std::uint8_t length;
  ExponentChars exponent;
};

constexpr Shape shape_of(int n, int s) {
  const Layout layout = layout_of(n, s);
  if (layout.length == NO_LAYOUT) return {};
  const int f = layout.fraction_digits;
  // The text adds a "0" before a leading point.
  const int length = layout.length + (f >= n ? 1 : 0);
  return {static_cast<std::int8_t>(f), static_cast<std::uint8_t>(length), exponent_chars(s + f)};
}

constexpr int SCALES = MAX_SCALE - MIN_SCALE + 1;
using ShapeRow = std::array<Shape, SCALES>;
constexpr std::array<ShapeRow, BLOCK_DIGITS + 1> SHAPES = [] {
  std::array<ShapeRow, BLOCK_DIGITS + 1> table{};
  for (int n = 1; n <= BLOCK_DIGITS; ++n) {
    for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
      table[static_cast<std::size_t>(n)][static_cast<std::size_t>(s - MIN_SCALE)] = shape_of(n, s);
    }
  }
  return table;
}();
static_assert(MAX_FRACTION_DIGITS <= INT8_MAX);

const Shape& shape(int n, int s) {
  assert(n >= 1 && n <= BLOCK_DIGITS && s >= MIN_SCALE && s <= MAX_SCALE);
  assert(layout_of(n, s).length != NO_LAYOUT);
  return SHAPES[static_cast<std::size_t>(n)][static_cast<std::size_t>(s - MIN_SCALE)];
}

// Longer numerals: only the complete search finds them, so they are written the plain way, their
// layout weighed again rather than kept in a table, out of the way of the short ones' registers.
[[gnu::noinline]] std::size_t write_long_numeral(const Numeral& numeral, char* at, char* out) {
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
  at = std::copy_n(exponent_chars(e).data(), exponent_length(e), at);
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
  const Shape& layout = shape(n, numeral.scale);
  const int f = layout.fraction_digits;
  at = place_block(at, digit_words(static_cast<std::uint64_t>(numeral.digits), n), n, f);
  std::memcpy(at, layout.exponent.data(), layout.exponent.size());
  return (negative ? 1 : 0) + std::size_t{layout.length};
}

}  // namespace real48::to_chars_detail
