// A readable stack trace of the calling thread, for error values.
#pragma once

#include <string>

namespace tessel {

// One line per frame, innermost first, skipping `skip` frames of the caller's own.
std::string CaptureStackText(int skip = 0);

}  // namespace tessel
