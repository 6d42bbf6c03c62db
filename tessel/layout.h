// Layouts: the objects a container keeps to arrange its children, and their
// common base. A layout lives on the UI thread; for each pass it makes a
// container item (CreateLayoutItem) that carries a copy of what the pass needs.
#pragma once

#include <cstdint>
#include <memory>

#include "tessel/geometry.h"
#include "tessel/layoutflags.h"
#include "tessel/layoutitem.h"
#include "tessel/result.h"

namespace tessel {

class Layout;
class LayoutBase;

// What a layout needs of the container it arranges. The window core's
// containers implement it; it lives on the UI thread.
class LayoutContainer {
 public:
  // The container's layout, or null.
  virtual tessel::Layout* Layout() const = 0;
  // Gives the container another layout (null for none); may refuse.
  virtual Result<void> SetLayout(tessel::Layout* layout) = 0;
  // Asks the container's form for a layout pass.
  virtual void RequestLayout() = 0;
  // The DPI of the container's window.
  virtual int DPI() const = 0;

 protected:
  ~LayoutContainer() = default;
};

class Layout {
 public:
  virtual ~Layout() = default;

  // The container the layout arranges, or null.
  virtual LayoutContainer* Container() const = 0;
  // A fresh container item for one pass; the tree builder adds the children.
  virtual std::unique_ptr<ContainerLayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) const = 0;
  // The margins around the children, 96 dpi.
  virtual tessel::Margins Margins() const = 0;
  // Moves the layout to another container (null for none).
  virtual void SetContainer(LayoutContainer* container) = 0;
  // Sets the margins (96 dpi) and asks for a layout.
  virtual Result<void> SetMargins(tessel::Margins margins) = 0;
  // Sets the space between neighbouring children (96 dpi) and asks for a layout.
  virtual Result<void> SetSpacing(std::int64_t value) = 0;
  // The space between neighbouring children, 96 dpi.
  virtual std::int64_t Spacing() const = 0;
  // The common base record, or null for a layout that has none.
  virtual LayoutBase* asLayoutBase() = 0;
};

// Margins, spacing and alignment kept in 96-dpi units, with their pixel
// values at the container's DPI. The concrete layout is this object itself,
// so base operations reach it through virtual calls.
class LayoutBase : public Layout {
 public:
  LayoutBase(tessel::Margins margins96dpi, std::int64_t spacing96dpi)
      : margins96dpi(margins96dpi), spacing96dpi(spacing96dpi) {}

  LayoutBase* asLayoutBase() override { return this; }
  LayoutContainer* Container() const override { return container; }
  // Moves the layout to another container, keeping both links consistent.
  void SetContainer(LayoutContainer* container) override;
  tessel::Margins Margins() const override { return margins96dpi; }
  // Fails with "margins must be positive" when a field is negative.
  Result<void> SetMargins(tessel::Margins margins) override;
  std::int64_t Spacing() const override { return spacing96dpi; }
  // Fails with "spacing must not be negative" for a negative value.
  Result<void> SetSpacing(std::int64_t value) override;
  Alignment2D Alignment() const noexcept { return alignment; }

  tessel::Margins MarginsPixels() const noexcept { return margins; }
  std::int64_t SpacingPixels() const noexcept { return spacing; }

  // Rescales the margins to the container's DPI; nothing without a container.
  void updateMargins();
  // Rescales the spacing to the container's DPI; nothing without a container.
  void updateSpacing();

 private:
  LayoutContainer* container = nullptr;
  tessel::Margins margins96dpi;
  tessel::Margins margins;  // pixels
  std::int64_t spacing96dpi;
  std::int64_t spacing = 0;  // pixels
  Alignment2D alignment = Alignment2D::AlignDefault;
};

}  // namespace tessel
