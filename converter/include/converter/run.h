#pragma once

// The real48 command: decode, encode and show, as an ordinary Unix filter.

namespace converter {

// One whole run over the process's own descriptors. Returns the exit status: 0, 1 when the data
// or a file failed (after a message on standard error), 2 for a command line it cannot take.
int run(int argc, const char* const* argv);

}  // namespace converter
