#pragma once

#include <cstdint>

#include "console/console.h"

namespace programs {

enum class Program : std::uint8_t { lagterm, lagterm_real };

// Returns when the command line asks for a run: every command line but --help or --version as
// the only argument, which keeps the programs' old use with arguments they ignore. Otherwise
// writes the usage text or the version line (ended by LF, for terminals and pagers) to standard
// output and ends the process with status 0, or, when standard output refuses it, with the code
// of the failure; standard input is never read. Called after start-up, so that the responses to
// the interrupt key and to a pipe without a reader or a file size limit are in place: the answer
// ends as a run would (255, 101), and is never killed by a signal.
void answer_command_line(console::Console& console, Program program, int argc,
                         const char* const* argv);

}  // namespace programs
