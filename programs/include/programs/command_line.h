#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace programs {

enum class Program : std::uint8_t { lagterm, lagterm_real };

// What a command line asks for. Only --help or --version, as the only argument, asks for
// anything; every other command line, arguments and all, runs the program as it always has.
enum class Request : std::uint8_t { run, help, version };
[[nodiscard]] Request request_of(int argc, const char* const* argv);

// The usage text and the version line, each ended by LF for the terminals and pagers that
// read them.
[[nodiscard]] const char* usage_text(Program program);
[[nodiscard]] const char* version_text(Program program);

// Returns when the command line asks for a run. Otherwise writes the usage text or the version to
// standard output and ends the process with status 0, or, when standard output refuses it, with
// the code of the failure; standard input is never read.
void answer_command_line(platform::Platform& system, Program program, int argc,
                         const char* const* argv);

}  // namespace programs
