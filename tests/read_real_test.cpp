#include "programs/read_real.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "programs/real_count.h"
#include "scripted_platform.h"

namespace {

using real48::Real48;
using testing_support::exit_status_of;
using testing_support::ScriptedPlatform;

using Bytes = std::array<std::uint8_t, 6>;
constexpr Bytes ZERO{};

struct ReadCase {
  std::string input;
  Bytes bytes;
  std::uint16_t code;
  // The first byte the next operation sees, or 0 when the buffer is used up.
  char next;
};

// read_real over the console stream: the token limit of 64 bytes, blanks and line ends before the
// token, and the codes a malformed token or a failed read leave.
TEST(ReadReal, TokensFromTheStream) {
  const std::string zeros_62(62, '0');
  const std::vector<ReadCase> cases = {
      {"  -2.5  \r\n", {0x82, 0, 0, 0, 0, 0xa0}, 0, ' '},
      {"\r\n\r\n7\r\n", {0x83, 0, 0, 0, 0, 0x60}, 0, '\r'},
      {"\r\n", ZERO, 0, 0},
      {"\x1a"
       "5",
       ZERO, 0, '\x1a'},
      {"9.5x\r\n", ZERO, 106, '\r'},
      {"2e38\r\n", ZERO, 106, '\r'},
      // 64 bytes exactly, then a line end: read whole.
      {"0." + zeros_62 + "\r\n", ZERO, 0, '\r'},
      {"0." + std::string(61, '0') + "5\r\n", ZERO, 0, '\r'},
      // One more numeral byte than the token holds is malformed, not a silently shorter number.
      {"0." + zeros_62 + "1\r\n", ZERO, 106, '1'},
      // A whole token whose digits pass the largest value.
      {"1." + zeros_62 + "\r\n", ZERO, 106, '\r'},
  };
  for (const auto& [input, bytes, code, next] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    for (const std::size_t chunk : {std::size_t{128}, std::size_t{1}}) {
      ScriptedPlatform system;
      system.script_input(input, chunk);
      console::Console io = console::start_program(system);
      EXPECT_EQ(programs::read_real(io).bytes(), bytes) << "chunks of " << chunk;
      EXPECT_EQ(io.pending_io_error, code);
      const bool used_up = io.input.buffer_pos == io.input.buffer_end;
      EXPECT_EQ(used_up ? '\0' : static_cast<char>(io.input.buffer[io.input.buffer_pos]), next);
    }
  }
}

TEST(ReadReal, FailedReadKeepsTheValueOrGives106) {
  struct FailureCase {
    std::string before;
    Bytes bytes;
    std::uint16_t code;
  };
  for (const auto& [before, bytes, code] : std::vector<FailureCase>{
           {"2.5", {0x82, 0, 0, 0, 0, 0x20}, 162}, {"2.5x", ZERO, 106}, {"", ZERO, 162}}) {
    ScriptedPlatform system;
    if (!before.empty()) system.reads.push_back({before});
    system.reads.push_back({"", 162});
    console::Console io = console::start_program(system);
    EXPECT_EQ(programs::read_real(io).bytes(), bytes) << before;
    EXPECT_EQ(io.pending_io_error, code) << before;
  }
}

TEST(ReadReal, NothingIsReadWhileACodeIsPending) {
  ScriptedPlatform system;
  system.script_input("5\r\n");
  console::Console io = console::start_program(system);
  io.pending_io_error = 6;
  EXPECT_EQ(programs::read_real(io).bytes(), ZERO);
  EXPECT_TRUE(system.read_capacities.empty());
  EXPECT_EQ(io.pending_io_error, 6);
}

constexpr console::FailureSite COUNT_SITE{0x0002, 0x0004};

Real48 real(Bytes bytes) {
  return Real48::from_bytes(bytes);
}

TEST(RoundUpCount, TruncatesTowardZeroAndAddsOneForAFraction) {
  struct CountCase {
    const char* name;
    Bytes x;
    std::int32_t n;
  };
  const std::vector<CountCase> cases = {
      {"10", {0x84, 0, 0, 0, 0, 0x20}, 10},
      {"9.5", {0x84, 0, 0, 0, 0, 0x18}, 10},
      {"9", {0x84, 0, 0, 0, 0, 0x10}, 9},
      {"0", ZERO, 0},
      {"0.5", {0x80, 0, 0, 0, 0, 0}, 1},
      // Truncation already moved toward zero, so a negative fraction ends one above the ceiling.
      {"-0.5", {0x80, 0, 0, 0, 0, 0x80}, 1},
      {"-2.5", {0x82, 0, 0, 0, 0, 0xa0}, -1},
      {"-3", {0x82, 0, 0, 0, 0, 0xc0}, -3},
      {"1 + 2^-39", {0x81, 0x01, 0, 0, 0, 0}, 2},
      {"2147483647.5 wraps", {0x9f, 0x00, 0xff, 0xff, 0xff, 0x7f}, -2147483647 - 1},
      {"-2147483648.5", {0xa0, 0x80, 0, 0, 0, 0x80}, -2147483647},
  };
  for (const auto& [name, x, n] : cases) {
    ScriptedPlatform system;
    console::Console io = console::start_program(system);
    EXPECT_EQ(programs::round_up_count(io, real(x), COUNT_SITE), n) << name;
  }
}

TEST(RoundUpCount, OutsideTheIntegerRangeIs207AtItsSite) {
  for (const Bytes x : {Bytes{0xa0, 0, 0, 0, 0, 0}, Bytes{0xa0, 0x00, 0x01, 0, 0, 0x80},
                        Bytes{0xa2, 0x00, 0x00, 0xf9, 0x02, 0x15}}) {
    ScriptedPlatform system;
    EXPECT_EQ(exit_status_of([&] {
                console::Console io = console::start_program(system);
                (void)programs::round_up_count(io, real(x), COUNT_SITE);
              }),
              207);
    EXPECT_EQ(system.output(), "Runtime error 207 at 0002:0004.\r\n");
  }
}

}  // namespace
