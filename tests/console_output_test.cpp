/*
 * Checks how console output is formatted, buffered and passed on, and how a run ends, with a
 * scripted platform in place of a real one. Written text gathers in the 128-byte buffer of
 * io.output and leaves as a buffered write when the buffer fills, when a line ends on a device, or
 * at termination; run-time error messages leave separately, through system.direct. A failed
 * pass-on stays in pending_io_error until check_io or the end of the run reports it. Tests of
 * termination run their body inside exit_status_of, which yields the status the run ended with.
 * The answers of the platform are scripted before the operation that meets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "scripted_platform.h"

namespace {

using console::FailureSite;
using testing_support::exit_status_of;
using testing_support::ScriptedPlatform;

// Copies the bytes, so the text stays valid after whatever the span looks at has changed or gone.
std::string as_text(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Appears in messages as 0001:0005. Tests give the same site to check_io and halt_program, so the
// expected message is the same whichever of the two reports the failure.
constexpr FailureSite LINE{0x0001, 0x0005};

TEST(ConsoleOutput, IntegerTextAndWidth) {
  struct Case {
    std::int32_t value;
    std::int16_t width;
    std::string text;
  };
  // Width is a minimum that counts the sign: 55 in width 5 gets three leading spaces, -7 in width
  // 3 gets one, and 12345 in width 2 is written whole. Zero and negative widths add nothing. The
  // lowest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  const std::vector<Case> cases = {
      {0, 0, "0"},
      {55, 0, "55"},
      {2147483647, 0, "2147483647"},
      {-1323752223, 0, "-1323752223"},
      {-2147483647 - 1, 0, "-2147483648"},
      {55, 5, "   55"},
      {-7, 3, " -7"},
      {12345, 2, "12345"},
      {55, -3, "55"},
  };
  for (const auto& [value, width, text] : cases) {
    ScriptedPlatform system;
    console::Console io = console::start_program(system);
    console::write_integer(io, value, width);
    // Nothing has been passed on yet, so the text is still in the buffer. Only the first
    // buffer_count bytes belong to it.
    EXPECT_EQ(
        std::string(io.output.buffer.begin(),
                    io.output.buffer.begin() + static_cast<std::ptrdiff_t>(io.output.buffer_count)),
        text)
        << value << " in width " << width;
  }
}

TEST(ConsoleOutput, MessageHasThreeDigitsAndFourUpperCaseHexDigits) {
  EXPECT_EQ(as_text(console::format_message(6, {0x0001, 0x0001})),
            "Runtime error 006 at 0001:0001.\r\n");
  EXPECT_EQ(as_text(console::format_message(106, {0x0012, 0x0ABC})),
            "Runtime error 106 at 0012:0ABC.\r\n");
  // The code shows as the exit status would: its low 8 bits.
  EXPECT_EQ(as_text(console::format_message(262, {0xFFFF, 0xF00D})),
            "Runtime error 006 at FFFF:F00D.\r\n");
}

// A file or pipe receives the line in one write at termination; a device as the line ends.
TEST(ConsoleOutput, PassOnPolicyFollowsTheKindOfOutput) {
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "file");
    ScriptedPlatform system;
    system.device = device;
    const int status = exit_status_of([&] {
      console::Console io = console::start_program(system);
      console::write_integer(io, 55, 0);
      EXPECT_TRUE(system.buffered_writes.empty()) << "no pass-on before the line ends";
      console::end_line(io);
      EXPECT_EQ(system.buffered_writes.size(), device ? 1u : 0u);
      // With no code pending check_io returns, and the run goes on to halt_program, where a file
      // gets its waiting line.
      console::check_io(io, LINE);
      console::halt_program(io, 0, LINE);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(system.output(), "55\r\n");
    EXPECT_TRUE(system.direct.empty());
    EXPECT_TRUE(system.restored);
  }
}

TEST(ConsoleOutput, FullBufferIsPassedOnAndTheRestGoesOn) {
  ScriptedPlatform system;
  system.writes.push_back({0, 162});  // the first pass-on fails
  console::Console io = console::start_program(system);
  // The first 128 spaces fill the buffer and set off the failing pass-on. The buffer is emptied
  // even so, and the remaining 130 - 128 = 2 spaces are stored by the same call; only later calls
  // find the code pending and drop their bytes.
  console::write_spaces(io, 130);
  EXPECT_EQ(io.pending_io_error, 162);
  EXPECT_EQ(io.output.buffer_count, 2u);
  // With a code pending further bytes are dropped.
  console::write_spaces(io, 5);
  EXPECT_EQ(io.output.buffer_count, 2u);
}

// Pieces that meet a partly full buffer: exactly 128 bytes leave when it fills, in the order they
// came, and the rest of the piece waits at the start of the emptied buffer.
TEST(ConsoleOutput, PieceThatFillsAPartlyFullBufferPassesOnExactly128Bytes) {
  // The 200 bytes all differ, so a lost, repeated or misplaced byte shows in the comparisons
  // below.
  std::string bytes(200, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  const auto piece = [&](std::size_t first) {
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + first, 100);
  };
  ScriptedPlatform system;
  console::Console io = console::start_program(system);
  console::write_bytes(io, piece(0));
  EXPECT_TRUE(system.buffered_writes.empty());
  // The buffer holds 100 bytes, so 28 of this piece fill it and 100 - 28 = 72 stay behind.
  console::write_bytes(io, piece(100));
  EXPECT_EQ(system.buffered_writes, std::vector<std::string>{bytes.substr(0, 128)});
  ASSERT_EQ(io.output.buffer_count, 72u);
  EXPECT_EQ(as_text(std::span(io.output.buffer).first(72)), bytes.substr(128));
  EXPECT_FALSE(io.output.is_device);
  EXPECT_EQ(io.pending_io_error, 0);
}

TEST(ConsoleOutput, ClosedStreamRecordsNotOpenForOutput) {
  ScriptedPlatform system;
  console::Console io = console::start_program(system);
  io.output.mode = console::StreamMode::closed;
  console::end_line(io);
  EXPECT_EQ(io.pending_io_error, console::NOT_OPEN_FOR_OUTPUT);
  EXPECT_EQ(io.output.buffer_count, 0u);
}

// One scripted ending: `writes` holds the answers to successive buffered writes, each a count of
// bytes taken and then an error code. An empty list lets everything through. `output` is what
// arrived, with any message after it.
struct EndCase {
  const char* name;
  bool device;
  std::vector<ScriptedPlatform::Write> writes;
  int status;
  std::string output;
};

// How an orderly end after "55" CR LF turns out for each answer of the output.
TEST(Termination, OrderlyEndReportsAResultThatNeverArrived) {
  // The line is 4 bytes long. A file that takes 2 of them reports no error itself, yet the run
  // ends with 101, and the message follows "55" directly because the CR LF was lost.
  const std::vector<EndCase> cases = {
      {"accepted", false, {}, 0, "55\r\n"},
      {"disk full at termination", false, {{0, 101}}, 101, "Runtime error 101 at 0001:0005.\r\n"},
      {"short write to a file", false, {{2}}, 101, "55Runtime error 101 at 0001:0005.\r\n"},
      {"device refuses the line", true, {{0, 162}}, 162, "Runtime error 162 at 0001:0005.\r\n"},
      // A terminal may take part of a line; that is not detected.
      {"short write to a device", true, {{2}}, 0, "55"},
  };
  for (const auto& [name, device, writes, status, output] : cases) {
    SCOPED_TRACE(name);
    ScriptedPlatform system;
    system.device = device;
    system.writes.assign(writes.begin(), writes.end());
    EXPECT_EQ(exit_status_of([&] {
                console::Console io = console::start_program(system);
                console::write_integer(io, 55, 0);
                console::end_line(io);
                // A device has been given the line by now, so its refusal is reported here. A file
                // gets the line only in halt_program, which must then replace the status 0 it was
                // asked for.
                console::check_io(io, LINE);
                console::halt_program(io, 0, LINE);
              }),
              status);
    EXPECT_EQ(system.output(), output);
  }
}

TEST(Termination, RunErrorPassesOnWaitingOutputBeforeTheMessage) {
  ScriptedPlatform system;
  // Declared outside the lambda so that the stream modes can be checked after the run has ended.
  console::Console io = console::start_program(system);
  EXPECT_EQ(exit_status_of([&] {
              console::write_integer(io, 7, 0);
              console::run_error(io, 207, {0x0002, 0x0004});
            }),
            207);
  EXPECT_EQ(system.buffered_writes, std::vector<std::string>{"7"});
  EXPECT_EQ(system.direct, "Runtime error 207 at 0002:0004.\r\n");
  EXPECT_EQ(io.input.mode, console::StreamMode::closed);
  EXPECT_EQ(io.output.mode, console::StreamMode::closed);
}

// Code 6 from the lost "7" gives way to 106. This differs from an orderly end, where a failed
// pass-on does replace status 0.
TEST(Termination, FailedPassOnDoesNotChangeAnErrorAlreadyRaised) {
  ScriptedPlatform system;
  system.writes.push_back({0, 6});
  EXPECT_EQ(exit_status_of([&] {
              console::Console io = console::start_program(system);
              console::write_integer(io, 7, 0);
              console::run_error(io, 106, {0x0001, 0x0002});
            }),
            106);
  EXPECT_EQ(system.direct, "Runtime error 106 at 0001:0002.\r\n");
}

// The hint goes to standard error after the message, only for a person at a terminal whose
// failed run read an LF that ended no line; nothing else about the run changes.
TEST(Termination, LineEndHintOnlyAtATerminalAfterARunTimeErrorOnLfInput) {
  // The doubled backslash puts a backslash and an r into the hint, for sed to interpret, not a CR
  // byte.
  const std::string hint =
      "hint: lines end in CR LF here, not LF alone; convert a file: sed 's/$/\\r/' FILE\n";
  struct HintCase {
    const char* name;
    std::string input;
    bool error_terminal;
    bool fails;
    bool hinted;
  };
  // Each later row changes one condition of the first, and that alone is enough to suppress the
  // hint.
  for (const auto& [name, input, error_terminal, fails, hinted] : std::vector<HintCase>{
           {"failed run on LF lines at a terminal", "1\n2\n10\n", true, true, true},
           {"standard error not a terminal", "1\n2\n10\n", false, true, false},
           {"orderly end", "1\n2\n10\n", true, false, false},
           {"CR LF lines", "1\r\n2\r\n10\r\n", true, true, false},
       }) {
    SCOPED_TRACE(name);
    ScriptedPlatform system;
    system.error_terminal = error_terminal;
    system.script_input(input);
    const int status = exit_status_of([&, fails = fails] {
      console::Console io = console::start_program(system);
      (void)console::read_integer(io);
      // On the LF input this skip finds no CR and runs through "2" and "10", which is the text
      // after an LF that the hint depends on. read_integer alone stops after "1".
      console::skip_line(io);
      // run_error does not come back, so halt_program is reached only in the orderly case.
      if (fails) console::run_error(io, 201, LINE);
      console::halt_program(io, 0, LINE);
    });
    EXPECT_EQ(status, fails ? 201 : 0);
    EXPECT_EQ(system.output(), fails ? "Runtime error 201 at 0001:0005.\r\n" : "");
    EXPECT_EQ(system.error_output, hinted ? hint : "");
  }
}

TEST(Termination, InterruptKeyPressedBetweenOperationsEndsTheRunAtTermination) {
  ScriptedPlatform system;
  EXPECT_EQ(exit_status_of([&] {
              console::Console io = console::start_program(system);
              console::write_integer(io, 9, 0);
              // The "9" is already waiting in the buffer. Termination still passes it on, then
              // ends with 255 in place of 201 and leaves out the message.
              system.interrupt_pressed = true;
              console::run_error(io, 201, LINE);
            }),
            255);
  EXPECT_EQ(system.output(), "9");
}

TEST(Termination, InterruptKeyEndsWith255AndNoMessage) {
  struct InterruptCase {
    const char* name;
    bool device;
    bool during_read;
    std::string output;
  };
  for (const auto& [name, device, during_read, output] : std::vector<InterruptCase>{
           {"while reading, output waiting", false, true, "9"},
           {"while a terminal takes the line", true, false, ""},
       }) {
    SCOPED_TRACE(name);
    ScriptedPlatform system;
    system.device = device;
    if (during_read) system.reads.push_back({"", 0, true});
    // SIZE_MAX sets no limit on the bytes taken, and the last field presses the interrupt key
    // during the write. In the device row that write delivers nothing, hence the empty output.
    system.writes.push_back({SIZE_MAX, 0, !during_read});
    EXPECT_EQ(exit_status_of([&] {
                console::Console io = console::start_program(system);
                console::write_integer(io, 9, 0);
                if (during_read) (void)console::read_integer(io);
                console::end_line(io);
                // Reached only if neither the read nor the line end stopped the run.
                ADD_FAILURE() << "the interrupt key did not end the run";
                console::halt_program(io, 0, LINE);
              }),
              255);
    EXPECT_EQ(system.output(), output);
    EXPECT_TRUE(system.held);
  }
}

}  // namespace
