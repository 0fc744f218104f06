/*
 * Reads a console real by delegating to console::read_number, with parse_real as converter.
 */
#include "real48/read_real.h"

#include "real48/parse_real.h"

namespace real48 {

Real48 read_real(console::ConsoleInput& stream) {
  return console::read_number<REAL_TOKEN_LIMIT>(stream, parse_real);
}

}  // namespace real48
