/*
 * Runs lagterm from start to exit: the lags and the position come from three input lines, the
 * table is filled up to that position, and the term there is written. Each statement that can fail
 * passes its own site to the run-time error.
 */
#include "programs/command_line.h"
#include "programs/drivers.h"
#include "statements.h"

namespace programs {
namespace {

constexpr console::FailureSite FIRST_LINE{LAGTERM_SEGMENT, 0x0001};
constexpr console::FailureSite SECOND_LINE{LAGTERM_SEGMENT, 0x0002};
constexpr console::FailureSite THIRD_LINE{LAGTERM_SEGMENT, 0x0003};
constexpr console::FailureSite FILL{LAGTERM_SEGMENT, 0x0004};
constexpr console::FailureSite OUTPUT{LAGTERM_SEGMENT, 0x0005};

}  // namespace

void run_lagterm(platform::Platform& system, int argc, const char* const* argv) {
  console::Console io = console::start_program(system);
  // Returns only for a run, so it comes before the first read.
  answer_command_line(io, Program::lagterm, argc, argv);
  const std::int32_t a = integer_line(io, FIRST_LINE);
  const std::int32_t b = integer_line(io, SECOND_LINE);
  const std::int32_t n = integer_line(io, THIRD_LINE);
  core::TermTable table{};
  fill_statement(io, table, a, b, n, FILL);
  output_statement(io, table, n, OUTPUT);
  // The function is declared noreturn, so control must end here.
  console::halt_program(io, 0, OUTPUT);
}

}  // namespace programs
