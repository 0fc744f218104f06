#pragma once

#include "platform/platform.h"

namespace console::detail {

// The platform both streams are bound to; set by start_program.
platform::Platform& bound_platform();

// Ends the run when a platform operation reports the interrupt key.
void act_on(platform::IoStatus status);

}  // namespace console::detail
