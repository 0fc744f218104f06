// Arbitrary text through encode's line reader, in chunks of arbitrary sizes: the lines must be
// those of a plain split of the whole text, each line that encodes must come back from the text
// that decode writes for its record, and a line read in place must give encode_line's record. Byte
// 0 of the input picks the chunk sizes, the rest is the text; each chunk is an exact copy, so a
// read past its end is reported.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/lines.h"
#include "converter/values.h"
#include "exact_copy.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

struct PlainLine {
  std::string text;
  std::uint64_t number;
  bool too_long;
};

// Lines as the reader's contract has them, from the whole text at once.
std::vector<PlainLine> plain_lines(std::string_view text) {
  std::vector<PlainLine> lines;
  std::uint64_t number = 0;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view raw = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++number;
    const bool too_long = raw.size() > converter::LINE_LIMIT;
    if (too_long) raw = raw.substr(0, converter::LINE_LIMIT);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!raw.empty() && blank(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && blank(raw.back())) raw.remove_suffix(1);
    if (!raw.empty() || too_long) lines.push_back({std::string(raw), number, too_long});
  }
  return lines;
}

// A record that encodes comes back from each exact text form of decode.
void check_round_trip(const converter::Line& line, converter::Reading reading) {
  const converter::EncodedLine encoded = converter::encode_line(line, reading);
  if (encoded.error != converter::LineError::none) return;
  for (const converter::TextForm form :
       {converter::TextForm::shortest, converter::TextForm::exact, converter::TextForm::hex}) {
    char out[converter::VALUE_TEXT_CAPACITY];
    const converter::ValueText text = converter::write_value(encoded.value, form, out);
    const converter::Reading back = form == converter::TextForm::exact ? converter::Reading::nearest
                                                                       : converter::Reading::reader;
    const converter::EncodedLine again =
        converter::encode_line({{out, text.length}, line.number, false}, back);
    if (again.error != converter::LineError::none || !(again.value == encoded.value)) {
      std::string what(line.text);
      what += " does not come back from ";
      what.append(out, text.length);
      fail(what);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  const std::span<const std::uint8_t> text(data + 1, size - 1);
  const std::vector<PlainLine> expected =
      plain_lines({reinterpret_cast<const char*>(text.data()), text.size()});

  // Twice: through feed, and through feed_numerals, whose records must be those that encode_line
  // gives the lines of the plain split.
  for (const bool numerals : {false, true}) {
    converter::LineReader reader;
    std::size_t seen = 0;
    const auto next = [&](std::uint64_t number) -> const PlainLine& {
      if (seen == expected.size()) fail("a line more than the plain split has");
      const PlainLine& want = expected[seen++];
      if (number != want.number)
        fail("line " + std::to_string(want.number) + " comes numbered wrong");
      return want;
    };
    const auto take = [&](const converter::Line& line) {
      const PlainLine& want = next(line.number);
      if (line.text != want.text || line.too_long != want.too_long) {
        fail("line " + std::to_string(want.number) + " differs from the plain split");
      }
      check_round_trip(line, converter::Reading::reader);
      check_round_trip(line, converter::Reading::nearest);
      return true;
    };
    const auto record = [&](real48::Real48 value, std::uint64_t number) {
      const PlainLine& want = next(number);
      const converter::EncodedLine encoded = converter::encode_line(
          {want.text, want.number, want.too_long}, converter::Reading::reader);
      if (encoded.error != converter::LineError::none || !identical(encoded.value, value)) {
        fail("line " + std::to_string(want.number) + " read in place gives another record");
      }
      return true;
    };
    // Chunk sizes from 1 to 64 in a cycle that byte 0 sets, so that lines span chunks anywhere.
    std::size_t pos = 0;
    for (unsigned step = pick; pos < text.size(); step = step * 37 + 11) {
      const std::size_t length = std::min<std::size_t>(1 + step % 64, text.size() - pos);
      const testing_support::ExactCopy chunk(text.subspan(pos, length));
      const bool fed = numerals ? reader.feed_numerals(chunk.span(), record, take)
                                : reader.feed(chunk.span(), take);
      if (!fed) fail("feed stopped though take never did");
      pos += length;
    }
    if (!reader.finish(take)) fail("finish stopped though take never did");
    if (seen != expected.size()) fail("lines of the plain split are missing");
  }
  return 0;
}
