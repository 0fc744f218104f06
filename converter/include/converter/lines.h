#pragma once

// Encode's input: numerals one per line, each to the six-byte real it stands for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "real48/parse_real.h"
#include "real48/value.h"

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
  Line complete(std::string_view text, bool too_long) {
    return {trimmed(text), ++number_, too_long};
  }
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

// The record of a line's bytes (without the LF) when they are a numeral of the reader's and
// nothing else: then the line encode_line sees is those bytes, less a CR, as they stand (nothing
// to trim, no hexadecimal form), and its record this value. Any other line, a long one too, is
// left to encode_line, which gives its record or the reason it has none.
inline NumeralInPlace numeral_in_place(std::string_view part) {
  constexpr NumeralInPlace NONE{false, real48::Real48{}};
  // The limit counts a CR, as one of the line's bytes.
  if (part.size() > LINE_LIMIT) return NONE;
  if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
  // A numeral starts and ends with neither a space, a tab nor a CR; a leading space would be the
  // reader's sign, where the line's trimming drops it.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  if (part.empty() || blank(part.front()) || blank(part.back())) return NONE;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) return NONE;
  const real48::ParsedReal parsed = real48::parse_real(part);
  if (!parsed.ok() || parsed.left != 0) return NONE;
  return {true, parsed.value};
}

}  // namespace detail

// ---- Implementation -----------------------------------------------------------------------------

template <class InPlace, class Take>
bool LineReader::cut(std::span<const std::uint8_t> chunk, InPlace&& in_place, Take&& take) {
  const char* p = reinterpret_cast<const char*>(chunk.data());
  const char* end = p + chunk.size();
  while (p != end) {
    const auto* lf =
        static_cast<const char*>(__builtin_memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      carry({p, static_cast<std::size_t>(end - p)});
      return true;
    }
    const std::string_view part(p, static_cast<std::size_t>(lf - p));
    p = lf + 1;
    Line line{};
    if (carried_length_ == 0 && !carried_too_long_) {
      if (const InPlaceResult taken = in_place(part, number_ + 1); taken != InPlaceResult::left) {
        ++number_;
        if (taken == InPlaceResult::stop) return false;
        continue;
      }
      line = complete(part, part.size() > LINE_LIMIT);
    } else {
      carry(part);
      line = complete({carried_.data(), carried_length_}, carried_too_long_);
      carried_length_ = 0;
      carried_too_long_ = false;
    }
    if ((!line.text.empty() || line.too_long) && !take(line)) return false;
  }
  return true;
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
  const Line line = complete({carried_.data(), carried_length_}, carried_too_long_);
  carried_length_ = 0;
  carried_too_long_ = false;
  return (line.text.empty() && !line.too_long) || take(line);
}

}  // namespace converter
