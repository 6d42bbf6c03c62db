#include "tessel/textalignment.h"

namespace tessel {

Rectangle staticTextBounds(Rectangle client, Alignment2D alignment, std::int64_t textHeight) noexcept {
  const auto v = static_cast<std::uintptr_t>(alignment);
  Rectangle bounds = client;
  if (v >= 4 && v <= 6) {
    // C++ integer division rounds toward zero, so a taller text gets a negative offset.
    bounds.Y = client.Y + (client.Height - textHeight) / 2;
    bounds.Height = textHeight;
  } else if (v >= 7 && v <= 9) {
    bounds.Y = client.Y + client.Height - textHeight;
    bounds.Height = textHeight;
  }
  return bounds;
}

}  // namespace tessel
