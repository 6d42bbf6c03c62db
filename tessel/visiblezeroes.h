// Texts for the system's dialogs, which end a text at its first zero
// character: every zero is shown as U+2400 ("␀") instead, so nothing after
// it is cut off.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

// The text with every zero character replaced by "␀".
std::string VisibleZeroes(std::string_view text);

}  // namespace tessel
