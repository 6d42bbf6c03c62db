// A double in fixed notation, correctly rounded, worked out with integers of
// our own rather than the C++ library's floating-point text conversion, which
// brings about 170 KB of tables and code into every program. Platform-neutral.
#pragma once

#include <string>

namespace tessel {

// The finite value's exact decimal expansion rounded to `decimals` digits after
// the point (at least 1), a tie going to the even last digit, with a "-" for
// every negative value including -0: 0.125 with 2 decimals is "0.12", 0.375
// with 2 is "0.38", -0.04 with 1 is "-0.0". The same text as std::to_chars in
// fixed notation with that precision.
std::string fixedNotation(double value, int decimals);

}  // namespace tessel
