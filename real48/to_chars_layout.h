#pragma once

// Internal to the text conversions; not installed. Where the point and the exponent go in a
// numeral of n digits at scale s, how long that makes it, and the writing of its text.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "to_chars_common.h"

namespace real48::to_chars_detail {

// The bytes of "e" and the exponent; none for an exponent of 0.
constexpr int exponent_length(int e) {
  if (e == 0) return 0;
  const int magnitude = e < 0 ? -e : e;
  return 1 + (e < 0 ? 1 : 0) + (magnitude >= 10 ? 2 : 1);
}

// A layout's length counts the reader's syntax, where a leading point stands alone (".5"); the
// text written adds a "0" before it, which changes no choice between layouts or numerals.
struct Layout {
  int length;  // without the sign; NO_LAYOUT when no exponent the reader takes fits
  int fraction_digits;
};

constexpr int NO_LAYOUT = 1000;

// The order in which the searches meet the shapes (digit counts n) of one decimal exponent: by
// their numerals' lengths, and of equal lengths the fewer digits first, at the higher scale.
template <class Place>
constexpr bool shorter_first(const Place& a, const Place& b) {
  return a.length != b.length ? a.length < b.length : a.n < b.n;
}

// The shortest layout; of equal ones that without an exponent. The reader reads all of them
// alike: the digits feed one value and only the scale E - F counts.
constexpr Layout layout_of(int n, int s) {
  Layout best{NO_LAYOUT, 0};
  const auto consider = [&best, n, s](int f) {
    const int e = s + f;
    if (e < -MAX_EXPLICIT_EXPONENT || e > MAX_EXPLICIT_EXPONENT) return;
    const int digits_and_point = f == 0 ? n : f < n ? n + 1 : 1 + f;
    const int length = digits_and_point + exponent_length(e);
    if (length < best.length || (length == best.length && e == 0)) best = {length, f};
  };
  consider(0);
  if (s < 0) {
    // Either the point makes the whole scale, or (below 10^-63) part of it.
    if (-s <= MAX_FRACTION_DIGITS) consider(-s);
    if (s < -MAX_EXPLICIT_EXPONENT) {
      for (int f = -MAX_EXPLICIT_EXPONENT - s; f <= MAX_FRACTION_DIGITS; ++f) consider(f);
    }
  }
  return best;
}

// A lower bound of the length of any numeral at this scale: n is at least p - s + 1 when the
// value is at least 10^p.
int length_bound(int p, int s, int sign_length);

// The last n digits of a number below 10^39, most significant first; returns the end.
char* write_digits(char* out, Uint128 digits, int n);

// What write_numeral may write into: the whole text of a ShortestChars. It writes some bytes
// past the numeral's end in whole blocks, which the room always holds.
constexpr std::size_t NUMERAL_ROOM = SHORTEST_CHARS_CAPACITY + 2;
static_assert(NUMERAL_ROOM == std::tuple_size_v<decltype(ShortestChars::chars)>);

// The writer of the short numerals is here rather than in its source so that the fast path writes
// in its own frame, with the registers it has saved already.
namespace writing {

// The words below hold characters in memory order, the first in the lowest byte, so one store
// writes them first to last whatever the machine's byte order.
template <class Word>
inline void store_word(char* out, Word word) {
  static_assert(sizeof(Word) == 4 || sizeof(Word) == 8);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(Word) == 8) {
      word = __builtin_bswap64(word);
    } else {
      word = __builtin_bswap32(word);
    }
  }
  std::memcpy(out, &word, sizeof word);
}

inline void store_block(char* out, Uint128 block) {
  store_word(out, static_cast<std::uint64_t>(block));
  store_word(out + 8, static_cast<std::uint64_t>(block >> 64));
}

// A word of characters, the first in its lowest byte.
template <class Word, std::size_t N>
constexpr Word word_of(const std::array<char, N>& chars) {
  static_assert(N <= sizeof(Word));
  Word word = 0;
  for (std::size_t i = N; i-- > 0;)
    word = static_cast<Word>(word << 8 | static_cast<unsigned char>(chars[i]));
  return word;
}

// The characters of 0 to N - 1, each with `count` digits, leading zeros included.
template <class Word, std::size_t N>
constexpr std::array<Word, N> digit_words(std::size_t count) {
  std::array<Word, N> words{};
  for (std::size_t i = 0; i < N; ++i) {
    std::array<char, sizeof(Word)> chars{};
    for (std::size_t k = count, rest = i; k-- > 0; rest /= 10) {
      chars[k] = static_cast<char>('0' + rest % 10);
    }
    words[i] = word_of<Word>(chars);
  }
  return words;
}

// floor(x / d) as x * m >> k, with m = ceil(2^k / d), for every x below `limit`: writing x as
// q d + r, x m / 2^k is q + (r + x (m d - 2^k) / 2^k) / d, and r + that last share stays below d
// while x (m d - 2^k) < 2^k. The products must fit 64 bits.
struct Reciprocal {
  std::uint64_t m;
  int k;
};

constexpr bool exact_below(Reciprocal r, std::uint64_t d, std::uint64_t limit) {
  const Uint128 scaled = Uint128{r.m} * d;
  const Uint128 unit = Uint128{1} << r.k;
  return scaled >= unit && scaled - unit < d && Uint128{limit - 1} * r.m <= UINT64_MAX &&
         (limit - 1) * (scaled - unit) < unit;
}

constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;
constexpr Reciprocal BY_HUNDRED_THOUSAND{87'960'931, 43};
constexpr Reciprocal BY_HUNDRED{42'949'673, 32};
static_assert(exact_below(BY_HUNDRED_THOUSAND, 100'000, EIGHT_DIGITS));
static_assert(exact_below(BY_HUNDRED, 100, EIGHT_DIGITS));

// ---- Numerals of up to 16 digits, a word or a block at a time ---------------------------------

// Every numeral the fast path finds has at most 14 digits; sixteen fill two words.
constexpr int BLOCK_DIGITS = 16;

// "0." and fourteen zeros, of which a leading point takes as many as it needs.
constexpr int POINT_ZEROS = 14;
constexpr Uint128 LEADING_POINT = [] {
  Uint128 block = 0;
  for (int i = BLOCK_DIGITS - 1; i >= 0; --i) block = block << 8 | (i == 1 ? '.' : '0');
  return block;
}();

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

// The shortest layout of a shape of up to BLOCK_DIGITS digits as the places of its pieces and the
// length of its text (without the sign). Every layout is written by the same stores, the leading
// point's block, the digits and the exponent, and a point inside the digits moves those after it
// one place on; so writing needs no branch per layout, and the length is ready long before the
// digits.
struct Shape {
  std::uint32_t exponent;    // its characters as a word
  std::uint8_t digits_at;    // past the "0." and the zeros of a leading point
  std::uint8_t point_at;     // the digits before a point inside them; 0 for none
  std::uint8_t exponent_at;  // past the digits and the point
  std::uint8_t length;
};

constexpr Shape shape_of(int n, int s) {
  const Layout layout = layout_of(n, s);
  if (layout.length == NO_LAYOUT) return {};
  const int f = layout.fraction_digits;
  const int digits_at = f >= n ? 2 + f - n : 0;
  const int point_at = f > 0 && f < n ? n - f : 0;
  const int exponent_at = digits_at + n + (point_at != 0 ? 1 : 0);
  // The text adds a "0" before a leading point.
  const int length = layout.length + (f >= n ? 1 : 0);
  return {word_of<std::uint32_t>(exponent_chars(s + f)), static_cast<std::uint8_t>(digits_at),
          static_cast<std::uint8_t>(point_at), static_cast<std::uint8_t>(exponent_at),
          static_cast<std::uint8_t>(length)};
}

// The stores of every shape the reader takes end within the room, so they need no test at run
// time, and a leading point never needs more zeros than its block holds.
constexpr bool blocks_fit() {
  for (int n = 1; n <= BLOCK_DIGITS; ++n) {
    for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
      if (layout_of(n, s).length == NO_LAYOUT) continue;
      const Shape shape = shape_of(n, s);
      if (shape.digits_at > 2 + POINT_ZEROS) return false;
      // The leading point's block, the digits' words, the block the point moves, the exponent.
      const int ends[] = {BLOCK_DIGITS, shape.digits_at + std::max(8, n),
                          shape.point_at + 1 + BLOCK_DIGITS, shape.exponent_at + 4};
      const int sign = 1;
      if (sign + std::ranges::max(ends) > static_cast<int>(NUMERAL_ROOM)) return false;
    }
  }
  return true;
}
static_assert(blocks_fit());

constexpr int SCALES = MAX_SCALE - MIN_SCALE + 1;
constexpr std::size_t SHAPE_COUNT = (BLOCK_DIGITS + 1) * SCALES;

// By digit count, then by scale.
constexpr int shape_index(int n, int s) {
  return n * SCALES + (s - MIN_SCALE);
}

// Every table the writer reads, in one object: position-independent code reaches each object
// through a register of its own, and writing the digits needs nearly all there are.
struct Tables {
  std::array<Shape, SHAPE_COUNT> shapes;
  // "000" to "999" as words, and "00" to "99" in a word's last two bytes: two triples and a pair
  // make eight digits, and the pair's place costs no shift.
  std::array<std::uint32_t, 1000> triples;
  std::array<std::uint64_t, 100> pairs;
};

inline constexpr Tables TABLES = [] {
  Tables tables{{}, digit_words<std::uint32_t, 1000>(3), digit_words<std::uint64_t, 100>(2)};
  for (std::uint64_t& pair : tables.pairs) pair <<= 48;
  for (int n = 1; n <= BLOCK_DIGITS; ++n) {
    for (int s = MIN_SCALE; s <= MAX_SCALE; ++s) {
      tables.shapes[static_cast<std::size_t>(shape_index(n, s))] = shape_of(n, s);
    }
  }
  return tables;
}();

inline const Shape& shape(int n, int s) {
  assert(n >= 1 && n <= BLOCK_DIGITS && s >= MIN_SCALE && s <= MAX_SCALE);
  assert(layout_of(n, s).length != NO_LAYOUT);
  return TABLES.shapes[static_cast<std::size_t>(shape_index(n, s))];
}

// The eight digits of a number below 10^8 as characters in one word: its first three, the next
// three and the last two from the tables. Their indices come from two multiplications that
// wait for no other and one more each, so the first characters are ready about as soon as the
// number; lane-wise multiplications need no table but wait for each other, and a division per
// pair takes twice the instructions.
inline std::uint64_t eight_digits(std::uint64_t x) {
  assert(x < EIGHT_DIGITS);
  const std::uint64_t first = x * BY_HUNDRED_THOUSAND.m >> BY_HUNDRED_THOUSAND.k;
  const std::uint64_t hundreds = x * BY_HUNDRED.m >> BY_HUNDRED.k;
  // The triples' fourth bytes are zeros, and each is covered by the next piece.
  return TABLES.triples[first] | std::uint64_t{TABLES.triples[hundreds - 1000 * first]} << 24 |
         TABLES.pairs[x - 100 * hundreds];
}

// The n digits of a number below 10^n at `at`: the first n - 8 of them (all of them for n up to
// 8) in one word, the last eight in another, which one independent division splits. The first
// word is turned so that its leading zeros come last, where the second word, stored after it,
// covers them, or past the digits.
inline void place_digits(char* at, std::uint64_t v, int n) {
  assert(n >= 1 && n <= BLOCK_DIGITS);
  const auto leading = [n](std::uint64_t x) {
    // By 8n bits, which is by 8 (n - 8) as well: the rotation counts modulo 64.
    return std::rotl(eight_digits(x), 8 * n);
  };
  if (n <= 8) {
    store_word(at, leading(v));
    return;
  }
  const std::uint64_t high = v / EIGHT_DIGITS;
  store_word(at, leading(high));
  store_word(at + n - 8, eight_digits(v - high * EIGHT_DIGITS));
}

}  // namespace writing

// Numerals of more than 16 digits at `at`, past the sign at `out`; returns the bytes written.
std::size_t write_long_numeral(const Numeral& numeral, char* at, char* out);

// The numeral in its layout, with a "0" before a leading point, into `out` (NUMERAL_ROOM bytes);
// returns the bytes of the numeral. The bytes after them are left undefined.
inline std::size_t write_numeral(const Numeral& numeral, bool negative, char* out) {
  // The sign is written always and kept only when negative: no branch on a random bit. The
  // digits or the leading point overwrite it otherwise.
  *out = '-';
  char* const at = out + (negative ? 1 : 0);
  const int n = numeral.n;
  if (n > writing::BLOCK_DIGITS) [[unlikely]]
    return write_long_numeral(numeral, at, out);
  const writing::Shape& layout = writing::shape(n, numeral.scale);
  // Stored in every layout, though only a leading point keeps any of it: the digits and the
  // exponent are stored over it, and a store costs less than a branch on the layout.
  writing::store_block(at, writing::LEADING_POINT);
  writing::place_digits(at + layout.digits_at, static_cast<std::uint64_t>(numeral.digits), n);
  if (layout.point_at != 0) {
    // The digits after the point, read back from where they were just stored as one block that
    // holds them all, move one place on: fewer instructions than shifting the two words across
    // each other, and out of the way of the first characters.
    char* const point = at + layout.point_at;
    std::memmove(point + 1, point, writing::BLOCK_DIGITS);
    *point = '.';
  }
  writing::store_word(at + layout.exponent_at, layout.exponent);
  return (negative ? 1 : 0) + std::size_t{layout.length};
}

}  // namespace real48::to_chars_detail
