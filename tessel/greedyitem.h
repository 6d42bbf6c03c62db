// The item of a widget that wants all the space it can get (a web view).
#pragma once

#include "tessel/dpi.h"
#include "tessel/layoutitem.h"

namespace tessel {

class greedyLayoutItem : public LayoutItemBase, public IdealSizer, public MinSizer {
 public:
  using LayoutItemBase::LayoutItemBase;

  // Shrinkable, growable and greedy both ways.
  tessel::LayoutFlags LayoutFlags() const override {
    return HShrinkable | VShrinkable | HGrowable | VGrowable | HGreedy | VGreedy;
  }
  // 100 × 100 at 96 dpi.
  tessel::Size IdealSize() const override { return SizeFrom96DPI({100, 100}, Context()->DPI()); }
  // 50 × 50 at 96 dpi.
  tessel::Size MinSize() const override { return SizeFrom96DPI({50, 50}, Context()->DPI()); }

  const IdealSizer* AsIdealSizer() const noexcept override { return this; }
  const MinSizer* AsMinSizer() const noexcept override { return this; }
};

}  // namespace tessel
