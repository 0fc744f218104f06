// Both built programs as real processes under every unusable or hostile standard stream they can
// be started with: each must end with the run-time error its README table gives, or with its
// normal result, and never crash or hang.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "program_rows.h"

namespace {

using namespace testing_support;

// What sets the two programs apart in the rows: the program with the segment of its sites, and a
// third line that makes the term 55 with lags 1 and 2.
struct Subject {
  std::string name;
  Program program;
  std::string position;

  std::string input() const { return lines("1", "2", position); }
  std::string message(int code, const char* offset) const {
    return testing_support::message(program, code, offset);
  }
};

const Subject LAGTERM{"lagterm", {LAGTERM_PATH, "0001"}, "10"};
const Subject LAGTERM_REAL{"lagterm_real", {LAGTERM_REAL_PATH, "0002"}, "9.5"};

constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;

// Cycles through the pattern up to the given size.
std::string repeated(const std::string& pattern, std::size_t size) {
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) bytes += pattern;
  bytes.resize(size);
  return bytes;
}

// Pieces of one page, which every pipe holds: each is written once the child has drained the pipe,
// so writing it never blocks, even on a child that has stopped reading.
std::vector<std::string> pieces(const std::string& bytes) {
  constexpr std::size_t PIECE = 4096;
  std::vector<std::string> result;
  for (std::size_t at = 0; at < bytes.size(); at += PIECE)
    result.push_back(bytes.substr(at, PIECE));
  return result;
}

// Every byte that neither ends a line nor ends the input, LF and NUL among them.
std::string junk_pattern() {
  std::string pattern;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != 0x1A) pattern += static_cast<char>(byte);
  }
  return pattern;
}

std::vector<ProgramCase> fault_rows() {
  const std::string blanks = repeated(" \t\r\n", MEBIBYTE);
  const std::string junk = repeated(junk_pattern(), MEBIBYTE);
  const std::string ctrl_c(CTRL_C);

  std::vector<ProgramCase> rows;
  for (const Subject& program : {LAGTERM, LAGTERM_REAL}) {
    const std::string normal = program.input();
    const Outcome term = exited(0, "55\r\n");
    const auto row = [&](const char* fault, Input input, OutputKind output, Limits limits,
                         Outcome expected) {
      rows.push_back(program_case(program.program, program.name + "_" + fault, std::move(input),
                                  output, std::move(expected), limits));
    };

    // 6, invalid handle: the first read meets the closed descriptor.
    row("input_closed", closed_input(), OutputKind::pipe, {},
        exited(6, program.message(6, "0001")));
    // 5, access denied: a directory refuses to be read.
    row("input_directory", directory_input(), OutputKind::pipe, {},
        exited(5, program.message(5, "0001")));
    // 0: a non-blocking descriptor is waited on; each piece comes only once the child waits, with
    // tokens and a CR LF pair split between pieces.
    row("input_nonblocking_data_late",
        nonblocking(pipe_input({"1\r", "\n2", "\r\n" + program.position.substr(0, 1),
                                program.position.substr(1) + "\r\n"})),
        OutputKind::pipe, {}, term);
    // 6, invalid handle: the line cannot be passed on at the end, so the orderly run fails at the
    // output statement, and its message cannot be written either.
    row("output_closed", file_input(normal), OutputKind::closed, {}, exited(6));
    // 101, output not written in full (ENOSPC): a device takes the line at its end.
    row("output_full_device", file_input(normal), OutputKind::full_device, {}, exited(101));
    // 101: a pipe takes the line at the end, and its reader has gone.
    row("output_pipe_without_reader", file_input(normal), OutputKind::pipe_without_reader, {},
        exited(101));
    // 101: a file takes the line at the end, and may not grow.
    row("output_file_size_limit_zero", file_input(normal), OutputKind::file, {.file_size = 0},
        exited(101, ""));
    // 255, interrupt: no message, while the program waits for the third line.
    row("interrupt_key_at_terminal", typed_input({"1\r", "2\r", ctrl_c}), OutputKind::terminal, {},
        exited(255));
    row("interrupt_while_waiting_on_pipe", then_signal(pipe_input({"1\r\n2\r\n"}), SIGINT),
        OutputKind::pipe, {}, exited(255));
    // 255 at once: a non-blocking descriptor is waited on in a poll, which the key ends too.
    row("interrupt_while_waiting_on_nonblocking_pipe",
        then_signal(nonblocking(pipe_input({"1\r\n"})), SIGINT), OutputKind::pipe, {}, exited(255));
    // 255: a CR at the end of what the pipe holds may still get its LF, so the program waits for
    // the next read rather than ending the line, and the interrupt meets it there.
    row("interrupt_while_waiting_after_cr",
        then_signal(pipe_input({"1\r\n2\r\n" + program.position + "\r"}), SIGINT), OutputKind::pipe,
        {}, exited(255));
    // 0: there is no bound on the blanks and line ends before a number.
    row("mebibyte_of_blanks_first", pipe_input(pieces(blanks + normal)), OutputKind::pipe, {},
        term);
    // 0: everything after the first token up to the CR is discarded, however long the line.
    row("mebibyte_line_after_first_token",
        pipe_input(pieces("1 " + junk + "\r\n2\r\n" + program.position + "\r\n")), OutputKind::pipe,
        {}, term);
  }
  return rows;
}

class FaultMatrix : public testing::TestWithParam<ProgramCase> {};

TEST_P(FaultMatrix, EndsAsTheReadmeSays) {
  EXPECT_EQ(run_case(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(e2e, FaultMatrix, testing::ValuesIn(fault_rows()), row_name);

// The interrupt key while the result waits for room in a full pipe: termination has begun and
// holds the key, so the write goes on once the pipe is drained and the run ends as it would have.
TEST(FaultMatrixFinalWrite, InterruptDuringTheFinalWriteToAFullPipeLetsItFinish) {
  for (const Subject& program : {LAGTERM, LAGTERM_REAL}) {
    SCOPED_TRACE(program.name);
    ProcessSetup setup;
    setup.input = file_input(program.input());
    setup.output = OutputKind::full_pipe;
    RunningProgram child(program.program.path, setup);
    ASSERT_TRUE(child.wait_until_blocked_writing());
    child.send_signal(SIGINT);
    ASSERT_TRUE(child.wait_until_signal_taken(SIGINT));
    EXPECT_EQ(child.finish(), exited(0, "55\r\n"));
  }
}

}  // namespace
