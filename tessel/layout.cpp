/*
 * Keeps a layout's container link and its margins and spacing, stored in 96-dpi units, in step
 * with their pixel copies. Each real change asks the container for a layout pass.
 */
#include "tessel/layout.h"

#include "tessel/dpi.h"

namespace tessel {

void LayoutBase::SetContainer(LayoutContainer* newContainer) {
  // An unchanged container returns early, so nothing is relinked and no layout is requested.
  if (newContainer == container) return;
  // The old container is told to drop its layout before the link moves.
  if (container) (void)container->SetLayout(nullptr);
  container = newContainer;
  // A container that refuses this layout (a splitter) keeps its own.
  if (container && container->Layout() != this) (void)container->SetLayout(this);
  // Pixel values are recomputed at the new container's DPI; with no container they keep their
  // previous values.
  updateMargins();
  updateSpacing();
  if (container) container->RequestLayout();
}

Result<void> LayoutBase::SetMargins(tessel::Margins value) {
  // An unchanged value returns Ok before validation and without requesting a layout.
  if (value == margins96dpi) return Ok();
  if (value.HNear < 0 || value.VNear < 0 || value.HFar < 0 || value.VFar < 0)
    return newError("margins must be positive");
  margins96dpi = value;
  updateMargins();
  if (container) container->RequestLayout();
  return Ok();
}

Result<void> LayoutBase::SetSpacing(std::int64_t value) {
  if (value == spacing96dpi) return Ok();
  if (value < 0) return newError("spacing must not be negative");
  spacing96dpi = value;
  updateSpacing();
  if (container) container->RequestLayout();
  return Ok();
}

void LayoutBase::updateMargins() {
  if (container) margins = MarginsFrom96DPI(margins96dpi, container->DPI());
}

void LayoutBase::updateSpacing() {
  if (container) spacing = IntFrom96DPI(spacing96dpi, container->DPI());
}

}  // namespace tessel
