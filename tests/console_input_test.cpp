#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "scripted_platform.h"

namespace {

using testing_support::ScriptedPlatform;

struct Outcome {
  std::array<std::int32_t, 3> values;
  std::uint16_t code;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "{" << outcome.values[0] << ", " << outcome.values[1] << ", " << outcome.values[2]
      << "; code " << outcome.code << "}";
}

// The drivers' three input lines, without the checks, over reads that deliver `chunks`.
// With `unix_text`, also whether the reads consumed text after an LF that ended no line.
Outcome read_three_lines(ScriptedPlatform& system, const std::vector<std::string>& chunks,
                         bool* unix_text = nullptr) {
  for (const auto& chunk : chunks) system.reads.push_back({chunk});
  console::Console io = console::start_program(system);
  Outcome outcome{};
  for (auto& value : outcome.values) {
    value = console::read_integer(io);
    console::skip_line(io);
    EXPECT_LE(io.input.buffer_pos, io.input.buffer_end);
    EXPECT_LE(io.input.buffer_end, console::TEXT_BUFFER_SIZE);
  }
  outcome.code = io.pending_io_error;
  if (unix_text != nullptr) *unix_text = console::read_text_after_lone_line_feed(io.input);
  return outcome;
}

Outcome read_three_lines(const std::vector<std::string>& chunks, bool* unix_text = nullptr) {
  ScriptedPlatform system;
  return read_three_lines(system, chunks, unix_text);
}

std::vector<std::string> split(const std::string& text, std::size_t chunk) {
  std::vector<std::string> chunks;
  for (std::size_t pos = 0; pos < text.size(); pos += chunk)
    chunks.push_back(text.substr(pos, chunk));
  return chunks;
}

struct StreamCase {
  std::string input;
  Outcome expected;
};

const std::string ZEROS_32(32, '0');

const std::vector<StreamCase> STREAM_CASES = {
    {"1\r\n2\r\n10\r\n", {{1, 2, 10}, 0}},
    {"1\r2\r10\r", {{1, 2, 10}, 0}},
    // Without a CR nothing ends the first line, so its skip takes everything.
    {"1\n2\n10\n", {{1, 0, 0}, 0}},
    {"\r\n\r\n \t5\r\n7\r\n9\r\n", {{5, 7, 9}, 0}},
    {"7 9\r\n3\r\n4\r\n", {{7, 3, 4}, 0}},
    // 0x20 is the last blank and 0x21 the first token byte, before a number and after it.
    {" 7 \r\n 3 \r\n 4 \r\n", {{7, 3, 4}, 0}},
    {"7!\r\n3\r\n4\r\n", {{0, 0, 0}, 106}},
    {"!7\r\n3\r\n4\r\n", {{0, 0, 0}, 106}},
    {"123\r\n4\r\n", {{123, 4, 0}, 0}},
    {"", {{0, 0, 0}, 0}},
    {"9", {{9, 0, 0}, 0}},
    {"5\r\n\x1a"
     "7\r\n8\r\n",
     {{5, 0, 0}, 0}},
    {"5\x1a"
     "7\r\n",
     {{5, 0, 0}, 0}},
    // A 0x1A in the rest of a line ends the skip and the input, however much follows it.
    {"5 6\x1a"
     "7\r\n8\r\n",
     {{5, 0, 0}, 0}},
    {"1 2 10\x1a", {{1, 0, 0}, 0}},
    // The CR ends the line; the byte after it is no LF and starts the next token.
    {"1\rx7\r\n", {{1, 0, 0}, 106}},
    {"1x\r\n2\r\n3\r\n", {{0, 0, 0}, 106}},
    {"000000000000000000000000000000"
     "12\r\n",
     {{12, 0, 0}, 0}},
    {ZEROS_32 + "\r\n5\r\n", {{0, 5, 0}, 0}},
    {ZEROS_32 + "\x1a", {{0, 0, 0}, 0}},
    // A numeral longer than the token buffer is malformed, not silently cut short.
    {ZEROS_32 + "12\r\n", {{0, 0, 0}, 106}},
    {ZEROS_32 + "1\r\n", {{0, 0, 0}, 106}},
    {std::string(33, '9') + "\r\n", {{0, 0, 0}, 106}},
};

TEST(ConsoleInput, StreamCasesInOneRead) {
  for (const auto& [input, expected] : STREAM_CASES) {
    SCOPED_TRACE(testing::PrintToString(input));
    EXPECT_EQ(read_three_lines(split(input, 128)), expected);
  }
}

// A scan can be suspended after any byte, so no split of the input may change the outcome.
TEST(ConsoleInput, OutcomeDoesNotDependOnHowReadsSplitTheInput) {
  for (const auto& [input, expected] : STREAM_CASES) {
    SCOPED_TRACE(testing::PrintToString(input));
    EXPECT_EQ(read_three_lines(split(input, 1)), expected) << "one byte per read";
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      EXPECT_EQ(read_three_lines({input.substr(0, cut), input.substr(cut)}), expected)
          << "split at " << cut;
    }
  }
}

TEST(ConsoleInput, ReadsOnlyWhenTheBufferIsEmptyAndAByteIsNeeded) {
  struct ReadCount {
    std::vector<std::string> chunks;
    std::size_t reads;
  };
  const std::vector<ReadCount> cases = {
      // Three lines in one read: the last skip finishes on the LF and reads no more.
      {{"1\r\n2\r\n10\r\n"}, 1},
      // Each of the six operations finds the data ended and reads again.
      {{}, 6},
      // Once the 0x1A is next, the buffer never empties again.
      {{"5\r\n\x1a"
        "7\r\n"},
       1},
      {{"1 2 10\x1a"}, 1},
      // The LF of the CR LF pair needs a look into the next read.
      {{"1\r", "\n2\r\n3\r\n"}, 2},
      // A token that fills its buffer with the buffer's last byte needs one look past it.
      {{ZEROS_32, "\r\n1\r\n2\r\n"}, 2},
  };
  for (const auto& [chunks, reads] : cases) {
    ScriptedPlatform system;
    read_three_lines(system, chunks);
    EXPECT_EQ(system.read_capacities.size(), reads) << testing::PrintToString(chunks);
    for (const std::size_t capacity : system.read_capacities) {
      EXPECT_EQ(capacity, console::TEXT_BUFFER_SIZE);
    }
  }
}

TEST(ConsoleInput, FailedReadKeepsWhatWasCollected) {
  struct FailureCase {
    std::string before;
    std::int32_t value;
    std::uint16_t code;
  };
  for (const auto& [before, value, code] :
       std::vector<FailureCase>{{"12", 12, 162}, {"12x", 0, 106}, {"", 0, 162}, {"  ", 0, 162}}) {
    SCOPED_TRACE(before);
    ScriptedPlatform system;
    if (!before.empty()) system.reads.push_back({before});
    system.reads.push_back({"", 162});
    system.reads.push_back({"7\r\n"});
    console::Console io = console::start_program(system);
    EXPECT_EQ(console::read_integer(io), value);
    EXPECT_EQ(io.pending_io_error, code);
    // With a code pending nothing else is read.
    const std::size_t reads = system.read_capacities.size();
    console::skip_line(io);
    EXPECT_EQ(console::read_integer(io), 0);
    EXPECT_EQ(system.read_capacities.size(), reads);
    EXPECT_EQ(io.pending_io_error, code);
  }
}

TEST(ConsoleInput, PendingCodeOrClosedStreamReadsNothing) {
  ScriptedPlatform system;
  system.script_input("5\r\n");
  console::Console io = console::start_program(system);
  io.pending_io_error = 5;
  EXPECT_EQ(console::read_integer(io), 0);
  EXPECT_EQ(io.pending_io_error, 5);

  io.pending_io_error = 0;
  io.input.mode = console::StreamMode::closed;
  EXPECT_EQ(console::read_integer(io), 0);
  EXPECT_EQ(io.pending_io_error, console::NOT_OPEN_FOR_INPUT);
  EXPECT_TRUE(system.read_capacities.empty());
}

// Whether the scans consumed text that an LF ending no line had made part of a longer line, however
// the reads split the input: a CR LF pair cut between two reads is still one line end.
TEST(ConsoleInput, NotesTextReadAfterAnLfThatEndedNoLine) {
  struct LineFeedCase {
    std::string input;
    bool unix_text;
  };
  const std::vector<LineFeedCase> cases = {
      {"1\r\n2\r\n10\r\n", false},
      {"1\r2\r10\r", false},
      {"1\r\r\n2\r\n10\r\n", false},
      {"1\n2\n10\n", true},
      {"\n1\r\n2\r\n10\r\n", true},
      {"1\r\n\n2\r\n10\r\n", true},
      {"1\r\n2\r\n10\n5", true},
      {"1\n \t\x01x\r\n", true},
      // An LF with no text after it on its line played no part in the reading.
      {"1\r\n2 \n\r\n10\r\n", false},
      {"1\r\n2\r\n1001\n", false},
      {"1\r\nx\r\n\n", false},
      // The run stops at the malformed first line; what follows the LF was never read.
      {"1x\n2\n10\n", false},
      // What follows a 0x1A is no longer input.
      {"1\r\n2\r\n\x1a\n3", false},
  };
  for (const auto& [input, unix_text] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    std::vector<std::vector<std::string>> splits = {{input}, split(input, 1)};
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      splits.push_back({input.substr(0, cut), input.substr(cut)});
    }
    for (const auto& chunks : splits) {
      bool read = !unix_text;
      read_three_lines(chunks, &read);
      EXPECT_EQ(read, unix_text) << testing::PrintToString(chunks);
    }
  }
}

TEST(ConsoleInput, TokenScanKeepsTheEndingByteInTheStream) {
  ScriptedPlatform system;
  system.script_input("  -2.5  \r\n");
  console::Console io = console::start_program(system);
  std::array<std::uint8_t, 64> buffer{};
  const console::ScannedToken token = console::scan_token(io, buffer);
  EXPECT_EQ(std::string(token.text.begin(), token.text.end()), "-2.5");
  EXPECT_FALSE(token.too_long);
  EXPECT_EQ(io.input.buffer[io.input.buffer_pos], ' ');
}

}  // namespace
