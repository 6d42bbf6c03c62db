// The toolkit's registered window messages: "TesselSync", the wake-up that
// Synchronize posts (windowgroup.h), and the taskbar's "TaskbarButtonCreated"
// and "TaskbarCreated" (forms). Registered by a step of the toolkit start-up;
// each is 0 before that.
#pragma once

#include "sysbind/win32.h"

namespace tessel {

UINT syncMessage() noexcept;
UINT taskbarButtonCreatedMessage() noexcept;
UINT taskbarCreatedMessage() noexcept;

// Registers the three messages (RegisterWindowMessage); a start-up step.
void registerToolkitMessages();

}  // namespace tessel
