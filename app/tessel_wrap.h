// Small helpers of the application over the toolkit: notices and folders.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Text with every zero character shown as U+2400 ("␀"), as message boxes show it.
std::string VisibleZeroes(std::string_view text);

// Shows a notice: a message box with no owner, the caption "알림" and a single
// OK button. Blocks the calling thread (any thread) until dismissed.
void MsgBox(std::string_view text);

}  // namespace app
