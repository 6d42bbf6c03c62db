// The state texts windows save in the settings store. A splitter's: one
// decimal integer per widget in child order, separated by single blanks
// (reading also takes fractions of the space left by the handles: 0.4 0.6). A
// form's placement: ten decimal integers separated by single blanks.
// Platform-neutral.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"

namespace tessel {

// The state text of the widgets' sizes.
std::string splitterStateText(const std::vector<std::int64_t>& sizes);

// The sizes a state text gives `widgets` widgets sharing `space` pixels: an
// integer part is a size; a fractional part is that share of the space,
// truncated. Nothing (no value) when the number of parts is not the widget
// count. Error `invalid size "…"` for a part that is no number or is
// negative, also an empty part between two blanks.
Result<std::optional<std::vector<std::int64_t>>> parseSplitterState(std::string_view text, std::size_t widgets,
                                                                    std::int64_t space);

// A form's placement as saved: flags, show command, minimized position x and
// y, maximized position x and y, normal rectangle left, top, right, bottom.
using PlacementNumbers = std::array<std::int64_t, 10>;

std::string placementStateText(const PlacementNumbers& numbers);
// Error `invalid placement "…"` unless the text is exactly ten integers
// separated by single blanks, each within 32 bits.
Result<PlacementNumbers> parsePlacementState(std::string_view text);

}  // namespace tessel
