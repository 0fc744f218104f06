/*
 * Reads a real by passing real48::parse_real to the console's token scan as its callback.
 */
#include "programs/read_real.h"

#include "real48/parse_real.h"

namespace programs {

real48::Real48 read_real(console::ConsoleInput& stream) {
  return console::read_number<REAL_TOKEN_LIMIT>(
      stream, [](std::span<const std::uint8_t> token) { return real48::parse_real(token); });
}

}  // namespace programs
