// Pens: the toolkit's wrappers of native pens. The shared null pen draws
// nothing; the canvas fills rectangles with it so that no border is drawn.
// A cosmetic pen is one pixel wide at every DPI; a geometric pen has a width
// in 96-dpi units and makes one native pen per DPI.
//
// Threads: pens are made and used on the user-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "sysbind/win32.h"
#include "tessel/color.h"
#include "tessel/result.h"

namespace tessel {

// The system's pen style bits (PS_SOLID, PS_NULL, ...).
using PenStyle = std::uint32_t;

class Pen {
 public:
  virtual ~Pen() = default;

  // Releases the native pen.
  virtual void Dispose() = 0;
  virtual PenStyle Style() const = 0;
  // The width in 96-dpi units.
  virtual int Width() const = 0;
  // The native pen for a DPI.
  virtual HPEN handleForDPI(int dpi) = 0;
};

// A pen that draws nothing, the same handle at every DPI.
class nullPen final : public Pen {
 public:
  ~nullPen() override { nullPen::Dispose(); }
  nullPen(const nullPen&) = delete;
  nullPen& operator=(const nullPen&) = delete;

  // Deletes the handle once; the shared null pen keeps its handle.
  void Dispose() override;
  PenStyle Style() const override { return PS_NULL; }
  int Width() const override { return 1; }
  HPEN handleForDPI(int /*dpi*/) override { return hPen_; }

 private:
  friend std::shared_ptr<nullPen> makeNullPen(bool shared);
  nullPen(HPEN handle, bool shared) : hPen_(handle), shared_(shared) {}
  HPEN hPen_;
  bool shared_;
};

// A one-pixel pen of one colour, the same handle at every DPI.
class CosmeticPen final : public Pen {
 public:
  ~CosmeticPen() override { CosmeticPen::Dispose(); }
  CosmeticPen(const CosmeticPen&) = delete;
  CosmeticPen& operator=(const CosmeticPen&) = delete;

  // Deletes the handle once.
  void Dispose() override;
  // The style with PS_COSMETIC.
  PenStyle Style() const override { return style_; }
  int Width() const override { return 1; }
  tessel::Color Color() const noexcept { return color_; }
  HPEN handleForDPI(int /*dpi*/) override { return hPen_; }

 private:
  friend Result<std::shared_ptr<CosmeticPen>> NewCosmeticPen(PenStyle style, tessel::Color color);
  CosmeticPen(HPEN handle, PenStyle style, tessel::Color color) : hPen_(handle), style_(style), color_(color) {}
  HPEN hPen_;
  PenStyle style_;
  tessel::Color color_;
};

// A pen whose width is in 96-dpi units: at each DPI a native pen of the
// scaled width, made on the first request and kept until Dispose.
class GeometricPen final : public Pen {
 public:
  ~GeometricPen() override { GeometricPen::Dispose(); }
  GeometricPen(const GeometricPen&) = delete;
  GeometricPen& operator=(const GeometricPen&) = delete;

  // Deletes every native pen; later requests make new ones.
  void Dispose() override;
  // The style with PS_GEOMETRIC.
  PenStyle Style() const override { return style_; }
  int Width() const override { return width96dpi_; }
  tessel::Color Color() const noexcept { return color_; }
  // The native pen for dpi; null when the system cannot make it.
  HPEN handleForDPI(int dpi) override;

 private:
  friend Result<std::shared_ptr<GeometricPen>> NewGeometricPen(PenStyle style, int width, tessel::Color color);
  GeometricPen(PenStyle style, int width96dpi, tessel::Color color)
      : style_(style), width96dpi_(width96dpi), color_(color) {}
  // A new native pen for dpi, owned by the caller.
  HPEN create(int dpi) const;

  std::map<int, HPEN> dpi2hPen_;
  PenStyle style_;
  int width96dpi_;
  tessel::Color color_;
};

// A new cosmetic pen: style is a line style (PS_SOLID, PS_DOT, ...; the pen
// type bits are set here). Fails with "ExtCreatePen failed".
Result<std::shared_ptr<CosmeticPen>> NewCosmeticPen(PenStyle style, Color color);
// A new solid-coloured geometric pen of width 96-dpi units; style may carry
// end cap and join bits. Fails with "pen width must be positive" and
// "ExtCreatePen failed" (the 96-dpi pen is made at once).
Result<std::shared_ptr<GeometricPen>> NewGeometricPen(PenStyle style, int width, Color color);

// A new null pen; ends the process with "failed to create null pen" when the
// system cannot make one.
std::shared_ptr<nullPen> newNullPen();

// The null pen the whole toolkit shares, made by the first call (the toolkit
// start-up calls it) and kept for the process.
const std::shared_ptr<nullPen>& sharedNullPen();

}  // namespace tessel
