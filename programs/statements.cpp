#include "statements.h"

namespace programs {

using console::console_input;
using console::console_output;

std::int32_t integer_line(console::FailureSite site) {
  const std::int32_t value = console::read_integer(console_input);
  console::skip_line(console_input);
  console::check_io(site);
  return value;
}

void fill_statement(core::TermTable& table, std::int32_t a, std::int32_t b, std::int32_t n,
                    console::FailureSite site) {
  if (!core::fill_terms(table, a, b, n)) console::run_error(console::RANGE_CHECK, site);
}

void output_statement(const core::TermTable& table, std::int32_t n, console::FailureSite site) {
  const std::optional<std::int32_t> term = core::term_at(table, n);
  if (!term) console::run_error(console::RANGE_CHECK, site);
  console::write_integer(console_output, *term, 0);
  console::end_line(console_output);
  console::check_io(site);
}

}  // namespace programs
