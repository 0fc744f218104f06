#pragma once

// Internal to the text conversions; not installed. Where the point and the exponent go in a
// numeral of n digits at scale s, how long that makes it, and the writing of its text.

#include <cstddef>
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

// The numeral in its layout, with a "0" before a leading point, into `out` (NUMERAL_ROOM bytes);
// returns the bytes of the numeral. The bytes after them are left undefined.
std::size_t write_numeral(const Numeral& numeral, bool negative, char* out);

}  // namespace real48::to_chars_detail
