// The converter's parts without a process: the text forms of one value, the lines of encode's
// input and the records of decode's, each over chunks cut at every place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/lines.h"
#include "converter/records.h"
#include "converter/show.h"
#include "converter/values.h"
#include "real48_patterns.h"

namespace {

using converter::LineError;
using converter::TextForm;
using testing_support::hex;
using testing_support::pattern;

std::string written(const char* bytes, TextForm form, bool* in_hex = nullptr) {
  char out[converter::VALUE_TEXT_CAPACITY];
  const converter::ValueText text = converter::write_value(pattern(bytes), form, out);
  if (in_hex != nullptr) *in_hex = text.in_hex;
  return {out, text.length};
}

TEST(TextForms, EachFormOfOneValue) {
  struct Row {
    const char* bytes;
    TextForm form;
    const char* text;
  };
  const Row rows[] = {
      {"7d cd cc cc cc 4c", TextForm::shortest, "0.1"},  // the conventional zero before the point
      {"80 00 00 00 00 80", TextForm::shortest, "-0.5"},
      {"b9 1a d3 a5 4d 5b", TextForm::shortest, "1234567890125e5"},
      {"00 00 00 00 00 00", TextForm::shortest, "0"},
      {"7d cd cc cc cc 4c", TextForm::exact, "0.1000000000000227373675443232059478759765625"},
      {"7d cd cc cc cc 4c", TextForm::as_double, "0.10000000000002274"},
      {"7d cd cc cc cc 4c", TextForm::hex, "0x7dcdcccccc4c"},
      {"ff ff ff ff ff ff", TextForm::hex, "0xffffffffffff"},
  };
  for (const Row& row : rows) {
    bool in_hex = true;
    EXPECT_EQ(written(row.bytes, row.form, &in_hex), row.text) << row.bytes;
    EXPECT_FALSE(in_hex) << row.bytes;
  }
}

TEST(TextForms, BytesThatNoNumeralGivesBackAreWrittenAsThemselves) {
  // A zero with stray bytes would come back as six zero bytes, in the shortest and the exact
  // form alike; the double form promises nothing of the kind.
  for (const TextForm form : {TextForm::shortest, TextForm::exact}) {
    bool in_hex = false;
    EXPECT_EQ(written("00 01 00 00 00 80", form, &in_hex), "0x000100000080");
    EXPECT_TRUE(in_hex);
  }
  EXPECT_EQ(written("00 01 00 00 00 80", TextForm::as_double), "0");
  // A value that the reader's roundings reach from neither side: found by searching to_chars.
  int found = 0;
  std::mt19937_64 rng(48);
  for (int i = 0; i < 100000 && found == 0; ++i) {
    const real48::Real48 value =
        real48::Real48::from_fields(false, 140, real48::Real48::LEADING_BIT | (rng() >> 25));
    char out[converter::VALUE_TEXT_CAPACITY];
    const converter::ValueText text = converter::write_value(value, TextForm::shortest, out);
    if (!text.in_hex) continue;
    ++found;
    EXPECT_EQ(converter::read_hex_form({out, text.length}), value);
  }
  EXPECT_EQ(found, 1);
}

TEST(TextForms, HexFormIsExactlyTwelveDigits) {
  EXPECT_EQ(converter::read_hex_form("0x7dcdcccccc4c"), pattern("7d cd cc cc cc 4c"));
  EXPECT_EQ(converter::read_hex_form("0X7DCDCCCCCC4C"), pattern("7d cd cc cc cc 4c"));
  for (const char* bad :
       {"0x7dcdcccccc4", "0x7dcdcccccc4c0", "0x7dcdcccccc4g", "0x", "x7dcdcccccc4c"}) {
    EXPECT_FALSE(converter::read_hex_form(bad)) << bad;
  }
}

// Every line of the text, fed in two chunks cut at `cut`.
std::vector<std::string> lines_of(std::string_view text, std::size_t cut) {
  converter::LineReader reader;
  std::vector<std::string> lines;
  const auto take = [&](const converter::Line& line) {
    lines.push_back(std::to_string(line.number) + (line.too_long ? "!" : ":") +
                    std::string(line.text.substr(0, 8)));
    return true;
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_TRUE(reader.feed({bytes, cut}, take));
  EXPECT_TRUE(reader.feed({bytes + cut, text.size() - cut}, take));
  EXPECT_TRUE(reader.finish(take));
  return lines;
}

TEST(LineReader, LinesAtEveryCutOfTheInput) {
  const std::string long_line(converter::LINE_LIMIT + 1, '7');
  struct Row {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows = {
      {"1\n2\n", {"1:1", "2:2"}},
      {"1\r\n2\r\n", {"1:1", "2:2"}},     // CR LF as well as LF
      {"1\n\n \t\r\n2", {"1:1", "4:2"}},  // blank lines skipped but counted; no LF at the end
      {"  -2.5 \t\n", {"1:-2.5"}},        // spaces and tabs around the numeral
      {"1 2\n", {"1:1 2"}},               // inside, they stay: the line is no numeral
      {"", {}},
      {long_line + "\n1\n", {"1!77777777", "2:1"}},
      {std::string(converter::LINE_LIMIT, '7') + "\n", {"1:77777777"}},
  };
  for (const Row& row : rows) {
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      EXPECT_EQ(lines_of(row.text, cut), row.lines)
          << testing::PrintToString(row.text) << " cut " << cut;
    }
  }
}

// The records of lines, "number:bytes" each, and "number!" for the line that stops them.
struct Records {
  std::vector<std::string> records;

  bool take(const converter::Line& line) {
    const converter::EncodedLine encoded = converter::encode_line(line, converter::Reading::reader);
    if (encoded.error != LineError::none) {
      records.push_back(std::to_string(line.number) + "!");
      return false;
    }
    return record(encoded.value, line.number);
  }
  bool record(real48::Real48 value, std::uint64_t number) {
    records.push_back(std::to_string(number) + ":" + hex(value));
    return true;
  }
};

// The records of the text fed in two chunks cut at `cut`, through feed_numerals or feed.
std::vector<std::string> records_of(std::string_view text, std::size_t cut, bool in_place) {
  converter::LineReader reader;
  Records records;
  const auto record = [&](real48::Real48 value, std::uint64_t number) {
    return records.record(value, number);
  };
  const auto take = [&](const converter::Line& line) { return records.take(line); };
  const auto feed = [&](std::span<const std::uint8_t> chunk) {
    return in_place ? reader.feed_numerals(chunk, record, take) : reader.feed(chunk, take);
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (feed({bytes, cut}) && feed({bytes + cut, text.size() - cut})) (void)reader.finish(take);
  return records.records;
}

TEST(LineReader, NumeralsReadInPlaceGiveTheRecordsOfEncodeLine) {
  // Line ends at every place of a look ahead of some dozens of bytes, and lines that the reader
  // takes otherwise than encode_line does: blanks around the numeral, the hexadecimal form.
  std::string lines;
  for (std::size_t digits = 1; digits <= 40; ++digits) {
    lines += "0." + std::string(digits, '3') + "\n";
  }
  lines += " 5\n\t6\n7 \n8\t\r\n9\r\n\r\n \n0x7dcdcccccc4c\n0X7DCDCCCCCC4C\n+1e5\n-2.5e-3\n";
  for (const std::string stop : {"", "1e99\n0.5\n", "0x\n", "0x7dcdcccccc4\n", "1.5"}) {
    const std::string text = lines + stop;
    // Each line on its own, split and trimmed here.
    Records expected;
    std::uint64_t number = 0;
    for (std::string_view rest = text; !rest.empty();) {
      std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      ++number;
      line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
      line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t\r")));
      if (!line.empty() && !expected.take({line, number, false})) break;
    }
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (const bool in_place : {true, false}) {
        EXPECT_EQ(records_of(text, cut, in_place), expected.records)
            << testing::PrintToString(stop) << " cut " << cut << (in_place ? " in place" : "");
      }
    }
  }
}

converter::EncodedLine encoded(std::string_view text, converter::Reading reading) {
  return converter::encode_line({text, 1, false}, reading);
}

TEST(EncodeLine, TheReaderOrTheNearestValueAndEveryReason) {
  struct Row {
    std::string text;
    const char* reader;  // the bytes, or nullptr when `error` is expected
    const char* nearest;
    LineError error = LineError::none;
  };
  const std::vector<Row> rows = {
      {"0.1", "7d cd cc cc cc 4c", "7d cd cc cc cc 4c"},
      // The reader rounds at every digit past 2^40; the nearest value does not.
      {"123456789012345678", "b9 1a d3 a5 4d 5b", "b9 18 d3 a5 4d 5b"},
      {"0x0102030405f6", "01 02 03 04 05 f6", "01 02 03 04 05 f6"},
      {"1.5x", nullptr, nullptr, LineError::no_numeral},
      {"--1", nullptr, nullptr, LineError::no_numeral},
      {"1e", nullptr, nullptr, LineError::no_numeral},
      {"1e64", nullptr, nullptr, LineError::exponent_out_of_range},
      {"1e99999999999", nullptr, nullptr, LineError::exponent_out_of_range},
      {"1e-$41", nullptr, nullptr, LineError::exponent_out_of_range},  // no "$" for --nearest
      {"0.000000000001e-63", nullptr, "00 00 00 00 00 00", LineError::scale_out_of_range},
      {"0e39", nullptr, "00 00 00 00 00 00", LineError::scale_out_of_range},
      {"2e38", nullptr, nullptr, LineError::too_large},
      {"1" + std::string(39, '0'), nullptr, nullptr, LineError::too_large},
      {"0x0102030405", nullptr, nullptr, LineError::bad_hex_form},
  };
  for (const Row& row : rows) {
    const converter::EncodedLine reader = encoded(row.text, converter::Reading::reader);
    const converter::EncodedLine nearest = encoded(row.text, converter::Reading::nearest);
    if (row.reader != nullptr) {
      EXPECT_EQ(reader.error, LineError::none) << row.text;
      EXPECT_EQ(hex(reader.value), row.reader) << row.text;
    } else {
      EXPECT_EQ(reader.error, row.error) << row.text;
    }
    if (row.nearest != nullptr) {
      EXPECT_EQ(nearest.error, LineError::none) << row.text;
      EXPECT_EQ(hex(nearest.value), row.nearest) << row.text;
    } else {
      EXPECT_NE(nearest.error, LineError::none) << row.text;
    }
  }
  EXPECT_EQ(converter::encode_line({"1", 1, true}, converter::Reading::reader).error,
            LineError::too_long);
}

// The records of the data, fed in two chunks cut at `cut`: each as its first byte's place, and
// at the end the shortfall.
std::string records_of(const converter::RecordLayout& layout, std::string_view data,
                       std::size_t cut) {
  converter::RecordCutter cutter(layout);
  std::string seen;
  const auto take = [&](std::span<const std::uint8_t> record, std::uint64_t byte) {
    seen += std::to_string(byte) + "=" +
            std::string(reinterpret_cast<const char*>(record.data()), 1) + " ";
    return true;
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  if (cutter.feed({bytes, cut}, take) && cutter.feed({bytes + cut, data.size() - cut}, take)) {
    const converter::Shortfall shortfall = cutter.finish();
    if (shortfall.kind != converter::Shortfall::Kind::none) {
      seen += (shortfall.kind == converter::Shortfall::Kind::in_header ? "header " : "record ") +
              std::to_string(shortfall.byte) + "+" + std::to_string(shortfall.held);
    }
  } else {
    seen += "enough";
  }
  return seen;
}

void expect_records(const converter::RecordLayout& layout, const std::string& data,
                    const std::string& records) {
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    EXPECT_EQ(records_of(layout, data, cut), records) << data << " cut " << cut;
  }
}

TEST(RecordCutter, RecordsAtEveryCutOfTheData) {
  const converter::RecordLayout plain;
  expect_records(plain, "abcdefghijkl", "0=a 6=g ");
  expect_records(plain, "", "");
  expect_records(plain, "abcdefghi", "0=a record 6+3");
  expect_records({8, {0, 2}, 3, {}}, "HHHabcdefghijklmnop", "3=a 11=i ");
  expect_records({8, {0}, 3, {}}, "HH", "header 0+2");
  expect_records({6, {0}, 0, 1}, "abcdefghijkl", "0=a enough");
  // What lies past the count is not looked at.
  expect_records({6, {0}, 0, 1}, "abcdefgh", "0=a enough");
  expect_records({6, {0}, 0, 0}, "abcdef", "enough");
}

TEST(RecordLayout, ValuesMustFitTheRecord) {
  EXPECT_EQ(converter::layout_problem({}), nullptr);
  EXPECT_EQ(converter::layout_problem({10, {0, 4}, 0, {}}), nullptr);
  EXPECT_NE(converter::layout_problem({10, {5}, 0, {}}), nullptr);
  EXPECT_NE(converter::layout_problem({5, {0}, 0, {}}), nullptr);
  EXPECT_NE(converter::layout_problem({converter::RECORD_LIMIT + 1, {0}, 0, {}}), nullptr);
  converter::RecordLayout wide;
  wide.offsets.assign(converter::COLUMN_LIMIT + 1, 0);
  EXPECT_NE(converter::layout_problem(wide), nullptr);
}

TEST(ShowValue, ExplainsTheReadingOfANumeral) {
  const converter::ShowReport report = converter::show_value("1e-45");
  EXPECT_EQ(report.error, LineError::none);
  // Below 10^-36 the reader divides twice.
  EXPECT_NE(
      report.text.find("  scale     10^-45: divided by 10^36 (f8 c9 7b ce 97 40), then by 10^9"),
      std::string::npos)
      << report.text;
  EXPECT_EQ(converter::show_value("2e38").error, LineError::too_large);
  EXPECT_EQ(converter::show_value("0x12").error, LineError::bad_hex_form);
  EXPECT_EQ(converter::show_value("").error, LineError::no_numeral);
}

}  // namespace
