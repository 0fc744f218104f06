#pragma once

// Encode's input: numerals one per line, each to the six-byte real it stands for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

  // At the end of the data: the last line, when no LF ended it.
  template <class Take>
  bool finish(Take&& take);

 private:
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

// ---- Implementation -----------------------------------------------------------------------------

template <class Take>
bool LineReader::feed(std::span<const std::uint8_t> chunk, Take&& take) {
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
bool LineReader::finish(Take&& take) {
  if (carried_length_ == 0 && !carried_too_long_) return true;
  const Line line = complete({carried_.data(), carried_length_}, carried_too_long_);
  carried_length_ = 0;
  carried_too_long_ = false;
  return (line.text.empty() && !line.too_long) || take(line);
}

}  // namespace converter
