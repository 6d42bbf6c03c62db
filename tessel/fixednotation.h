// A double in fixed notation and back, worked out with integers of our own
// rather than the C++ library's floating-point text conversions, which bring
// about 200 KB of tables and code into every program. Platform-neutral.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessel {

// The finite value's exact decimal expansion rounded to `decimals` digits after
// the point (at least 1), a tie going to the even last digit, with a "-" for
// every negative value including -0: 0.125 with 2 decimals is "0.12", 0.375
// with 2 is "0.38", -0.04 with 1 is "-0.0". The same text as std::to_chars in
// fixed notation with that precision.
std::string fixedNotation(double value, int decimals);

// A non-negative number in fixed notation: digits with at most one point and
// at least one digit ("0.25", ".5", "3.", "120"); no sign, blank or exponent.
// Correctly rounded when it has at most 15 significant digits and 22 decimals
// (as std::from_chars would read it); longer texts are read to within one
// unit in the last place. A value too large for a double is infinity.
std::optional<double> readFixedNotation(std::string_view text);

}  // namespace tessel
