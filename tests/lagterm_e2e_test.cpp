// The built lagterm as a real process: its results, and how it behaves with each kind of standard
// input and output it can be started with.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "program_rows.h"

namespace {

using testing_support::CTRL_C;
using testing_support::CTRL_D;
using testing_support::exited;
using testing_support::lines;
using testing_support::Outcome;
using testing_support::OutputKind;
using testing_support::ProgramCase;
using testing_support::redirected;
using testing_support::row_name;

const testing_support::Program LAGTERM{LAGTERM_PATH, "0001"};

ProgramCase lagterm(std::string name, testing_support::Input input, OutputKind output,
                    Outcome expected, testing_support::Limits limits = {}) {
  return testing_support::program_case(LAGTERM, std::move(name), std::move(input), output,
                                       std::move(expected), limits);
}

class LagtermResults : public testing::TestWithParam<ProgramCase> {};

TEST_P(LagtermResults, EndsAsExpected) {
  EXPECT_EQ(testing_support::run_case(GetParam()), GetParam().expected);
}

std::vector<ProgramCase> result_rows() {
  const std::string fill_out_of_table = "Runtime error 201 at 0001:0004.\r\n";
  const std::string read_out_of_table = "Runtime error 201 at 0001:0005.\r\n";
  return {
      redirected("fibonacci", lines("1", "2", "10"), exited(0, "55\r\n")),
      redirected("fibonacci_46", lines("1", "2", "46"), exited(0, "1836311903\r\n")),
      redirected("fibonacci_47_wraps", lines("1", "2", "47"), exited(0, "-1323752223\r\n")),
      redirected("fibonacci_48", lines("1", "2", "48"), exited(0, "512559680\r\n")),
      redirected("doubling_31", lines("1", "1", "31"), exited(0, "1073741824\r\n")),
      redirected("doubling_32_wraps", lines("1", "1", "32"), exited(0, "-2147483648\r\n")),
      redirected("doubling_33_is_zero", lines("1", "1", "33"), exited(0, "0\r\n")),
      redirected("lags_2_3", lines("2", "3", "10"), exited(0, "9\r\n")),
      redirected("lags_3_1", lines("3", "1", "10"), exited(0, "19\r\n")),
      redirected("lags_2_2", lines("2", "2", "10"), exited(0, "16\r\n")),
      redirected("lags_2_1", lines("2", "1", "10"), exited(0, "55\r\n")),
      redirected("lags_above_position", lines("10", "20", "5"), exited(0, "1\r\n")),
      redirected("lags_0_0_read_own_entry", lines("0", "0", "1000"), exited(0, "0\r\n")),
      redirected("lags_0_3", lines("0", "3", "10"), exited(0, "1\r\n")),
      redirected("last_position_1_2", lines("1", "2", "1000"), exited(0, "1556111435\r\n")),
      redirected("last_position_5_7", lines("5", "7", "1000"), exited(0, "2067388856\r\n")),
      // A negative lag reads above i: fine while that stays inside the table.
      redirected("negative_lag_never_read", lines("-5", "2000", "999"), exited(0, "1\r\n")),
      redirected("negative_lag_reads_last_position", lines("-1", "2", "999"), exited(0, "1\r\n")),
      redirected("negative_lag_reads_past_table", lines("-1", "2", "1000"),
                 exited(201, fill_out_of_table)),
      redirected("most_negative_lag", lines("-2147483648", "2", "5"),
                 exited(201, fill_out_of_table)),
      redirected("position_past_table", lines("1", "2", "1001"), exited(201, fill_out_of_table)),
      redirected("position_negative", lines("1", "2", "-3"), exited(201, read_out_of_table)),
      redirected("empty_input", "", exited(201, read_out_of_table)),
      redirected("all_numbers_on_one_line", "1 2 10\r\n", exited(201, read_out_of_table)),
      // Each input line names its own site; nothing else is written.
      redirected("malformed_first_line", lines("1x", "2", "10"),
                 exited(106, "Runtime error 106 at 0001:0001.\r\n")),
      redirected("malformed_second_line", lines("1", "-", "10"),
                 exited(106, "Runtime error 106 at 0001:0002.\r\n")),
      redirected("malformed_third_line", lines("1", "2", "2147483648"),
                 exited(106, "Runtime error 106 at 0001:0003.\r\n")),
      // Line ends as a file delivers them: nothing is translated outside a terminal.
      redirected("lines_ended_by_cr", "1\r2\r10\r", exited(0, "55\r\n")),
      redirected("lines_ended_by_lf_are_one_line", "1\n2\n10\n", exited(201, read_out_of_table)),
      redirected("last_line_without_end", "1\r\n2\r\n10", exited(0, "55\r\n")),
      redirected("end_of_file_byte", std::string("1\r\n2\r\n") + '\x1A' + "10\r\n",
                 exited(201, read_out_of_table)),
  };
}

INSTANTIATE_TEST_SUITE_P(e2e, LagtermResults, testing::ValuesIn(result_rows()), row_name);

// Each way of starting the program: where its input comes from, where its output goes, and the
// limits it runs under.
class LagtermChannels : public testing::TestWithParam<ProgramCase> {};

TEST_P(LagtermChannels, EndsAsExpected) {
  EXPECT_EQ(testing_support::run_case(GetParam()), GetParam().expected);
}

std::vector<ProgramCase> channel_rows() {
  using namespace testing_support;
  const std::string input = lines("1", "2", "10");
  std::vector<std::string> one_byte_per_read;
  for (const char byte : input) one_byte_per_read.emplace_back(1, byte);
  const std::string ctrl_c(CTRL_C);
  const std::string ctrl_d(CTRL_D);
  const std::vector<std::string> typed_lines = {"1\r", "2\r", "10\r"};

  return {
      // Pieces of a pipe each arrive in a read of their own.
      lagterm("pipe_cr_then_lf_in_next_read", pipe_input({"1\r", "\n2\r\n10\r\n"}),
              OutputKind::pipe, exited(0, "55\r\n")),
      lagterm("pipe_token_split_across_reads", pipe_input({"1\r\n2\r\n1", "0\r\n"}),
              OutputKind::pipe, exited(0, "55\r\n")),
      lagterm("pipe_one_byte_per_read", pipe_input(one_byte_per_read), OutputKind::pipe,
              exited(0, "55\r\n")),
      lagterm("pipe_nonblocking", nonblocking(pipe_input({"1\r\n", "2\r\n", "10\r\n"})),
              OutputKind::pipe, exited(0, "55\r\n")),
      lagterm("file_to_pipe", file_input(input), OutputKind::pipe, exited(0, "55\r\n")),
      lagterm("null_device", null_input(), OutputKind::pipe,
              exited(201, "Runtime error 201 at 0001:0005.\r\n")),

      // At the terminal, a line arrives when Enter is pressed.
      lagterm("typed_lines", typed_input(typed_lines), OutputKind::terminal, exited(0, "55\r\n")),
      lagterm("typed_blank_lines_before_number", typed_input({"\r", "\r", " \t1\r", "2\r", "10\r"}),
              OutputKind::terminal, exited(0, "55\r\n")),
      lagterm("typed_second_number_on_line_ignored", typed_input({"1 5\r", "2\r", "10\r"}),
              OutputKind::terminal, exited(0, "55\r\n")),
      lagterm("typed_nonblocking", nonblocking(typed_input(typed_lines)), OutputKind::terminal,
              exited(0, "55\r\n")),
      lagterm("typed_to_pipe", typed_input(typed_lines), OutputKind::pipe, exited(0, "55\r\n")),
      lagterm("typed_malformed_line", typed_input({"1x\r"}), OutputKind::terminal,
              exited(106, "Runtime error 106 at 0001:0001.\r\n")),
      lagterm("ctrl_c_waiting_for_first_line", typed_input({ctrl_c}), OutputKind::terminal,
              exited(255, "")),
      // The interrupt as a signal from elsewhere, with no terminal involved.
      lagterm("sigint_waiting_on_pipe", then_signal(pipe_input({"1\r\n"}), SIGINT),
              OutputKind::pipe, exited(255, "")),
      // One Ctrl-D at the start of a line ends the data for the rest of the run, as it ends a
      // file: B and N read as 0 without waiting for more.
      lagterm("ctrl_d_ends_the_data", typed_input({"1\r", ctrl_d}), OutputKind::terminal,
              exited(201, "Runtime error 201 at 0001:0005.\r\n")),
      lagterm("file_to_terminal", file_input(input), OutputKind::terminal, exited(0, "55\r\n")),

      // The unusable standard streams, the interrupt key at the third line and the other faults
      // that both programs meet alike are rows of the fault matrix.
      // A run that already failed keeps its own code when its output cannot be passed on either.
      lagterm("output_file_size_limit_zero_after_error", file_input(lines("1x", "2", "10")),
              OutputKind::file, exited(106, ""), {.file_size = 0}),
  };
}

INSTANTIATE_TEST_SUITE_P(e2e, LagtermChannels, testing::ValuesIn(channel_rows()), row_name);

}  // namespace

const testing_support::Program& testing_support::program_under_test() {
  return LAGTERM;
}
