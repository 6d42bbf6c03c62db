// Small helpers of the application over the toolkit: notices and folders.
#pragma once

#include <string>
#include <string_view>

#include "tessel/visiblezeroes.h"

namespace app {

using tessel::VisibleZeroes;

// Shows a notice: a message box with no owner, the caption "알림" and a single
// OK button. Blocks the calling thread (any thread) until dismissed.
void MsgBox(std::string_view text);

}  // namespace app
