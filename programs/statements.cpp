/*
 * Carries out the input, table and output steps the drivers share, turning a failure into a
 * run-time error at the caller's site.
 */
#include "statements.h"

namespace programs {

std::int32_t integer_line(console::Console& console, console::FailureSite site) {
  const std::int32_t value = console::read_integer(console);
  console::skip_line(console);
  // Checked last, so that a failure of the number or of the skip is reported at this site.
  console::check_io(console, site);
  return value;
}

void fill_statement(console::Console& console, core::TermTable& table, std::int32_t a,
                    std::int32_t b, std::int32_t n, console::FailureSite site) {
  if (!core::fill_terms(table, a, b, n)) console::run_error(console, console::RANGE_CHECK, site);
}

void output_statement(console::Console& console, const core::TermTable& table, std::int32_t n,
                      console::FailureSite site) {
  const std::optional<std::int32_t> term = core::term_at(table, n);
  // The dereference below relies on run_error not returning.
  if (!term) console::run_error(console, console::RANGE_CHECK, site);
  console::write_integer(console, *term, 0);
  console::end_line(console);
  console::check_io(console, site);
}

}  // namespace programs
