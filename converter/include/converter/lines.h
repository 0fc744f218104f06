#pragma once

// Encode's input: numerals one per line, each to the six-byte real it stands for.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/value.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {

// Lines end in LF; a CR before it and spaces and tabs around the numeral belong to no numeral.
// The limit keeps the memory bounded whatever the input; it is far above the longest numeral any
// form of decode writes (170 bytes).
inline constexpr std::size_t LINE_LIMIT = 4096;

struct Line {
  std::string_view text;  // without the line end and the spaces and tabs around it; never empty
  std::uint64_t number;   // from 1, blank lines counted
  bool too_long;          // longer than LINE_LIMIT: `text` holds its first bytes only
};

// Cuts data handed over in chunks of any size into lines, and passes on each one that is not
// blank. A line that lies wholly in one chunk is handed on in place; only a line that spans
// chunks is gathered, into a buffer of LINE_LIMIT bytes.
class LineReader {
 public:
  // Calls take(line) for each non-blank line that ends in the chunk, in order, and stops early,
  // returning false, when take returns false.
  template <class Take>
  bool feed(std::span<const std::uint8_t> chunk, Take&& take);

  // As feed, for lines that the reader is to read: each line that the chunk holds whole and that
  // is a numeral of the reader's and nothing else goes to record(value, number), read where it
  // lies; every other line goes to take(line) as feed hands it on. Most lines of a file of
  // numerals so need no trimming, no Line and no second look for the hexadecimal form. Records,
  // errors and line numbers are those of feed and encode_line with Reading::reader.
  template <class Record, class Take>
  bool feed_numerals(std::span<const std::uint8_t> chunk, Record&& record, Take&& take);

  // At the end of the data: the last line, when no LF ended it.
  template <class Take>
  bool finish(Take&& take);

 private:
  // What in_place did with a line that lies whole in the chunk: left it to take, or took it, and
  // whether the feed goes on.
  enum class InPlaceResult : std::uint8_t { left, taken, stop };
  // The one loop of both feeds: each line that lies whole in the chunk is offered to
  // in_place(bytes before the LF, its number) first.
  template <class InPlace, class Take>
  bool cut(std::span<const std::uint8_t> chunk, InPlace&& in_place, Take&& take);

  // The part of a line before the chunk's end, and whether it has passed the limit.
  void carry(std::string_view part);
  // The line that the carried bytes make, which are handed over.
  Line completed();
  static constexpr Line line_of(std::string_view text, bool too_long, std::uint64_t number) {
    return {trimmed(text), number, too_long};
  }
  static constexpr bool wanted(const Line& line) { return !line.text.empty() || line.too_long; }
  static constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
  static constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
  }

  std::array<char, LINE_LIMIT> carried_{};
  std::size_t carried_length_ = 0;
  bool carried_too_long_ = false;
  std::uint64_t number_ = 0;
};

// Why a line gives no record.
enum class LineError : std::uint8_t {
  none,
  no_numeral,             // not a numeral of the reader's syntax, or bytes after one
  exponent_out_of_range,  // the reader's explicit exponent lies outside -63..63
  scale_out_of_range,     // the exponent less the fraction digits lies outside -74..38
  too_large,              // beyond the largest value, about 1.7e38
  bad_hex_form,           // "0x" not followed by exactly twelve hexadecimal digits
  too_long,               // longer than LINE_LIMIT
};

// The reason as a message says it.
[[nodiscard]] std::string_view describe(LineError error);

enum class Reading : std::uint8_t {
  reader,   // the bits that parse_real and lagterm-real give the numeral
  nearest,  // the six-byte real nearest to the numeral's exact value
};

struct [[nodiscard]] EncodedLine {
  real48::Real48 value;
  LineError error;
};

// The record for one line: the hexadecimal form as its bytes, any other text as a numeral.
EncodedLine encode_line(const Line& line, Reading reading);

namespace detail {

struct [[nodiscard]] NumeralInPlace {
  bool found;
  real48::Real48 value;
};

// The record of a line's bytes (without the LF) when they are, less a CR, a numeral of the
// reader's and nothing else: the record that encode_line gives the line. Any other line, a long
// one too, is left to encode_line, which gives its record or the reason it has none.
inline NumeralInPlace numeral_in_place(std::string_view part) {
  constexpr NumeralInPlace NONE{false, real48::Real48{}};
  // The limit counts a CR, as one of the line's bytes.
  if (part.size() > LINE_LIMIT) return NONE;
  if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
  // A numeral ends with neither a space, a tab nor a CR, which the line's trimming drops. At the
  // start the reader refuses a tab or a CR and takes a space as the sign of a positive numeral, as
  // the trimmed line reads, and it reads "0x" as a zero with bytes left: so only the end needs a
  // look of its own.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  if (part.empty() || blank(part.back())) return NONE;
  const real48::ParsedReal parsed = real48::parse_real(part);
  if (!parsed.ok() || parsed.left != 0) return NONE;
  return {true, parsed.value};
}

// The first LF from `p` on, or null. Lines of numerals are short: most end within the 32 bytes
// that two vector compares look at, inline, where a call of memchr for every line would cost more
// than the look itself. Within 32 bytes of the chunk's end memchr looks, which reads no byte past
// it.
inline const char* line_end(const char* p, const char* end) {
#if defined(__SSE2__)
  constexpr std::ptrdiff_t WINDOW = 2 * sizeof(__m128i);
  if (end - p >= WINDOW) {
    const __m128i lf = _mm_set1_epi8('\n');
    const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
    const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + 1), lf)));
    if (const std::uint32_t found = low | high << 16; found != 0)
      return p + std::countr_zero(found);
  }
#endif
  return static_cast<const char*>(__builtin_memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

}  // namespace detail

// ---- Implementation -----------------------------------------------------------------------------

template <class InPlace, class Take>
bool LineReader::cut(std::span<const std::uint8_t> chunk, InPlace&& in_place, Take&& take) {
  const char* p = reinterpret_cast<const char*>(chunk.data());
  const char* const end = p + chunk.size();
  // A line begun in an earlier chunk ends at the first LF of this one, if any.
  if (carried_length_ != 0 || carried_too_long_) {
    const char* const lf = detail::line_end(p, end);
    if (lf == nullptr) {
      carry({p, chunk.size()});
      return true;
    }
    carry({p, static_cast<std::size_t>(lf - p)});
    const Line line = completed();
    p = lf + 1;
    if (wanted(line) && !take(line)) return false;
  }
  // Every other line lies whole in the chunk; its number is kept in a register meanwhile.
  std::uint64_t number = number_;
  bool going = true;
  while (p != end) {
    const char* const lf = detail::line_end(p, end);
    if (lf == nullptr) {
      carry({p, static_cast<std::size_t>(end - p)});
      break;
    }
    const std::string_view part(p, static_cast<std::size_t>(lf - p));
    p = lf + 1;
    ++number;
    const InPlaceResult taken = in_place(part, number);
    if (taken == InPlaceResult::taken) continue;
    if (taken == InPlaceResult::stop) {
      going = false;
      break;
    }
    const Line line = line_of(part, part.size() > LINE_LIMIT, number);
    if (wanted(line) && !take(line)) {
      going = false;
      break;
    }
  }
  number_ = number;
  return going;
}

template <class Take>
bool LineReader::feed(std::span<const std::uint8_t> chunk, Take&& take) {
  return cut(
      chunk, [](std::string_view, std::uint64_t) { return InPlaceResult::left; }, take);
}

template <class Record, class Take>
bool LineReader::feed_numerals(std::span<const std::uint8_t> chunk, Record&& record, Take&& take) {
  const auto in_place = [&record](std::string_view part, std::uint64_t number) {
    const detail::NumeralInPlace numeral = detail::numeral_in_place(part);
    if (!numeral.found) return InPlaceResult::left;
    return record(numeral.value, number) ? InPlaceResult::taken : InPlaceResult::stop;
  };
  return cut(chunk, in_place, take);
}

template <class Take>
bool LineReader::finish(Take&& take) {
  if (carried_length_ == 0 && !carried_too_long_) return true;
  const Line line = completed();
  return !wanted(line) || take(line);
}

}  // namespace converter
