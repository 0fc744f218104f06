/*
 * Runs lagterm-real from start to exit. It differs from the integer driver in its third line, a
 * real number that round_up_count turns into the position before the table is filled and the term
 * written.
 */
#include "programs/command_line.h"
#include "programs/drivers.h"
#include "programs/read_real.h"
#include "programs/real_count.h"
#include "statements.h"

namespace programs {
namespace {

constexpr console::FailureSite FIRST_LINE{LAGTERM_REAL_SEGMENT, 0x0001};
constexpr console::FailureSite SECOND_LINE{LAGTERM_REAL_SEGMENT, 0x0002};
constexpr console::FailureSite THIRD_LINE{LAGTERM_REAL_SEGMENT, 0x0003};
constexpr console::FailureSite COUNT{LAGTERM_REAL_SEGMENT, 0x0004};
constexpr console::FailureSite FILL{LAGTERM_REAL_SEGMENT, 0x0005};
constexpr console::FailureSite OUTPUT{LAGTERM_REAL_SEGMENT, 0x0006};

real48::Real48 real_line(console::Console& console, console::FailureSite site) {
  const real48::Real48 value = read_real(console);
  // The rest of the line is skipped before the check, so one check covers both the token and the
  // skip.
  console::skip_line(console);
  console::check_io(console, site);
  return value;
}

}  // namespace

std::int32_t round_up_count(console::Console& console, real48::Real48 x,
                            console::FailureSite site) {
  const real48::Real48 whole = real48::real_int(x);
  const real48::TruncResult truncated = real48::real_trunc(x);
  // The range is tested before the truncated value is used.
  if (truncated.out_of_range) {
    console::run_error(console, console::INVALID_FLOATING_POINT_OPERATION, site);
  }
  if (real48::real_equal(whole, x)) return truncated.value;
  // The sum is made unsigned because signed overflow would be undefined: 9.5 gives 9 + 1 = 10,
  // -2.5 gives -2 + 1 = -1, and a truncated 2147483647 wraps to -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(truncated.value) + 1u);
}

void run_lagterm_real(platform::Platform& system, int argc, const char* const* argv) {
  console::Console io = console::start_program(system);
  answer_command_line(io, Program::lagterm_real, argc, argv);
  const std::int32_t a = integer_line(io, FIRST_LINE);
  const std::int32_t b = integer_line(io, SECOND_LINE);
  const real48::Real48 x = real_line(io, THIRD_LINE);
  const std::int32_t n = round_up_count(io, x, COUNT);
  core::TermTable table{};
  fill_statement(io, table, a, b, n, FILL);
  output_statement(io, table, n, OUTPUT);
  console::halt_program(io, 0, OUTPUT);
}

}  // namespace programs
