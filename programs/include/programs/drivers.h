#pragma once

#include "platform/platform.h"

namespace programs {

// One whole run of each program over the given platform, answering --help and --version on the
// command line; each ends the process (or, over a scripted platform, whatever its exit does).
[[noreturn]] void run_lagterm(platform::Platform& system, int argc = 0,
                              const char* const* argv = nullptr);
[[noreturn]] void run_lagterm_real(platform::Platform& system, int argc = 0,
                                   const char* const* argv = nullptr);

}  // namespace programs
