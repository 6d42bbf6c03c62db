// Pens: the toolkit's wrappers of native pens. The shared null pen draws
// nothing; the canvas fills rectangles with it so that no border is drawn.
//
// Threads: pens are made and used on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "sysbind/win32.h"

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

// A new null pen; ends the process with "failed to create null pen" when the
// system cannot make one.
std::shared_ptr<nullPen> newNullPen();

// The null pen the whole toolkit shares, made by the first call (the toolkit
// start-up calls it) and kept for the process.
const std::shared_ptr<nullPen>& sharedNullPen();

}  // namespace tessel
