// The built lagterm-real as a real process: how the real X on its third line becomes the position,
// and the errors that X can end the run with.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "program_rows.h"

namespace {

using testing_support::exited;
using testing_support::Outcome;
using testing_support::OutputKind;
using testing_support::ProgramCase;

using testing_support::lines;
using testing_support::message;
using testing_support::redirected;
using testing_support::row_name;

const testing_support::Program LAGTERM_REAL{LAGTERM_REAL_PATH, "0002"};

// With lags 1 and 1 the term at N is 2^(N-1), so neighbouring positions give different results:
// with 1 and 2 positions 1 and 2 both hold 1.
std::string doubling(const std::string& x) {
  return lines("1", "1", x);
}

std::string fibonacci(const std::string& x) {
  return lines("1", "2", x);
}

ProgramCase lagterm_real(std::string name, testing_support::Input input, OutputKind output,
                         Outcome expected) {
  return testing_support::program_case(LAGTERM_REAL, std::move(name), std::move(input), output,
                                       std::move(expected));
}

class LagtermRealResults : public testing::TestWithParam<ProgramCase> {};

TEST_P(LagtermRealResults, EndsAsExpected) {
  EXPECT_EQ(testing_support::run_case(GetParam()), GetParam().expected);
}

std::vector<ProgramCase> result_rows() {
  const std::string malformed_x = message(106, "0003");
  const std::string out_of_range = message(207, "0004");
  const std::string position_below_table = message(201, "0006");
  return {
      redirected("whole_x", fibonacci("10"), exited(0, "55\r\n")),
      redirected("half_rounds_up", fibonacci("9.5"), exited(0, "55\r\n")),
      redirected("small_fraction_rounds_up", fibonacci("9.0001"), exited(0, "55\r\n")),
      redirected("whole_x_is_not_raised", fibonacci("9"), exited(0, "34\r\n")),
      redirected("exponent", fibonacci("0.95E1"), exited(0, "55\r\n")),
      // Blanks before the numeral are passed over; the rest of its line is discarded.
      redirected("blanks_and_rest_of_line", fibonacci(" \t9.5 and more"), exited(0, "55\r\n")),
      redirected("half_is_position_1", doubling("0.5"), exited(0, "1\r\n")),
      // Truncation moves toward zero before the one is added.
      redirected("minus_half_is_position_1", doubling("-0.5"), exited(0, "1\r\n")),
      redirected("minus_two_and_a_half_is_position_minus_1", fibonacci("-2.5"),
                 exited(201, position_below_table)),
      // Digits below the precision are gone before the fraction test, but not those at its edge.
      redirected("fraction_below_precision", fibonacci("3.0000000000001"), exited(0, "2\r\n")),
      redirected("one_point_19_zeros_is_one", doubling("1." + std::string(19, '0')),
                 exited(0, "1\r\n")),
      redirected("one_point_20_zeros_is_above_one", doubling("1." + std::string(20, '0')),
                 exited(0, "2\r\n")),
      redirected("one_point_39_zeros_overflows", fibonacci("1." + std::string(39, '0')),
                 exited(106, malformed_x)),
      // The edge of the table, reached by rounding up.
      redirected("fraction_up_to_last_position", fibonacci("999.5"), exited(0, "1556111435\r\n")),
      redirected("fraction_up_past_table", fibonacci("1000.5"), exited(201, message(201, "0005"))),
      // The count wraps to the most negative position, which lies below the table.
      redirected("count_wraps", fibonacci("2147483647.5"), exited(201, position_below_table)),
      // Outside the 32-bit range: nothing but the message, before the table is touched.
      redirected("ten_to_the_ten", fibonacci("1E10"), exited(207, out_of_range)),
      redirected("ten_to_the_38", fibonacci("1e38"), exited(207, out_of_range)),
      redirected("trailing_byte", fibonacci("9.5x"), exited(106, malformed_x)),
      // Each input line names its own site.
      redirected("malformed_first_line", lines("1x", "2", "10"), exited(106, message(106, "0001"))),
      redirected("malformed_second_line", lines("1", "-", "10"), exited(106, message(106, "0002"))),
      // Line ends before the numeral are passed over like blanks.
      redirected("empty_third_line_then_7", "1\r\n2\r\n\r\n7\r\n", exited(0, "13\r\n")),
      redirected("input_ends_after_second_line", "1\r\n2\r\n", exited(201, position_below_table)),
      // A numeral of exactly the 64-byte limit is read whole; one byte more is malformed rather
      // than cut short.
      redirected("numeral_of_64_bytes", fibonacci(std::string(62, '0') + "10"),
                 exited(0, "55\r\n")),
      redirected("numeral_of_65_bytes", fibonacci("0." + std::string(62, '0') + "1"),
                 exited(106, malformed_x)),
  };
}

INSTANTIATE_TEST_SUITE_P(e2e, LagtermRealResults, testing::ValuesIn(result_rows()), row_name);

// The third line as a user types it, and as a pipe delivers it in pieces.
class LagtermRealChannels : public testing::TestWithParam<ProgramCase> {};

TEST_P(LagtermRealChannels, EndsAsExpected) {
  EXPECT_EQ(testing_support::run_case(GetParam()), GetParam().expected);
}

std::vector<ProgramCase> channel_rows() {
  using testing_support::pipe_input;
  using testing_support::typed_input;
  return {
      lagterm_real("typed_lines", typed_input({"1\r", "2\r", "9.5\r"}), OutputKind::terminal,
                   exited(0, "55\r\n")),
      lagterm_real("pipe_numeral_split_across_reads", pipe_input({"1\r\n2\r\n9", ".", "5\r\n"}),
                   OutputKind::pipe, exited(0, "55\r\n")),
  };
}

INSTANTIATE_TEST_SUITE_P(e2e, LagtermRealChannels, testing::ValuesIn(channel_rows()), row_name);

}  // namespace

const testing_support::Program& testing_support::program_under_test() {
  return LAGTERM_REAL;
}
