#pragma once

#include "console/console.h"
#include "platform/platform.h"

namespace console::detail {

// Ends the run when a platform operation reports the interrupt key.
void act_on(Console& console, platform::IoStatus status);

}  // namespace console::detail
