#pragma once

#include "platform/platform.h"

namespace programs {

// One whole run of each program over the given platform; each ends the process (or, over a
// scripted platform, whatever its exit does).
[[noreturn]] void run_lagterm(platform::Platform& system);
[[noreturn]] void run_lagterm_real(platform::Platform& system);

}  // namespace programs
