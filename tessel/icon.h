// Icons: loaded from the program's resources, from an icon file, extracted
// by index from a file, or one of the system's stock icons; one native handle
// per DPI, made on demand at the icon's size scaled to that DPI.
//
// Threads: the user-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sysbind/comctl32.h"
#include "sysbind/win32.h"
#include "tessel/image.h"
#include "tessel/resourcename.h"

namespace tessel {

class Icon final : public Image {
 public:
  // Stock icons too: their handles are this object's own copies.
  ~Icon() override { destroyHandles(); }
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;

  // Destroys every native handle; the icon makes new ones on request. Does
  // nothing for a stock icon, which its users share.
  void Dispose() override;
  // The size in 96-dpi units.
  tessel::Size Size() const override { return size96dpi_; }
  Result<void> draw(HDC hdc, Point point) override;
  // Draws with the handle for the DPI that bounds asks for when one was made
  // (handleForDPIWithError); else with a drawing handle at that DPI rounded up
  // to a quarter-octave step (…, 84, 96, 120, 144, …), scaled down by the
  // system, of which the icon keeps the last few used; failing both, with the
  // nearest larger (else the largest) handle it has.
  Result<void> drawStretched(HDC hdc, Rectangle bounds) override;

  // The native icon for dpi, made on the first request.
  Result<HICON> handleForDPIWithError(int dpi);
  // Whether this is one of the system's icons (IconApplication, ...).
  bool isStock() const noexcept { return isStock_; }
  // The native handles the icon holds now.
  std::size_t handleCount() const noexcept { return dpi2hIcon_.size() + drawingHandles_.size(); }

 private:
  friend Result<std::shared_ptr<Icon>> newIcon(std::string filePath, int index, bool hasIndex, ResourceName res,
                                               tessel::Size size, bool isStock);
  friend Result<std::shared_ptr<Icon>> newIconFromImageForDPI(Image& image, int dpi);
  Icon() = default;
  void destroyHandles() noexcept;
  // A new native icon loaded from the source for dpi; stored nowhere.
  Result<HICON> loadHandle(int dpi);
  // The drawing handle for a stepped dpi: a made one, a kept one, or a new
  // one that pushes out the least recently used beyond the limit.
  Result<HICON> drawingHandle(int dpi);

  std::string filePath_;  // empty for resource icons
  int index_ = 0;         // inside filePath_, when hasIndex_
  ResourceName res_;
  std::map<int, HICON> dpi2hIcon_;
  // Handles made for drawing only, most recently used first; never handed out.
  std::vector<std::pair<int, HICON>> drawingHandles_;
  tessel::Size size96dpi_;
  bool isStock_ = false;  // loaded by identifier from the system, not from the program
  bool hasIndex_ = false;
};

// The system's small-icon size at 96 dpi.
Size defaultIconSize();

// The program's icon resource with that identifier at the small-icon size.
Result<std::shared_ptr<Icon>> NewIconFromResourceId(std::uint16_t id);
// The program's icon resource of that name; a size with a 0 member means the small-icon size.
Result<std::shared_ptr<Icon>> NewIconFromResourceWithSize(const std::string& name, Size size);
// An icon file; a size with a 0 member means the small-icon size.
Result<std::shared_ptr<Icon>> NewIconFromFileWithSize(const std::string& path, Size size);
// The icon with that index inside a file, size by size 96-dpi units.
Result<std::shared_ptr<Icon>> NewIconExtractedFromFileWithSize(const std::string& path, int index, int size);

// The system's stock icons at the small-icon size, loaded by identifier
// without the program's module. Dispose leaves their handles alone.
Result<std::shared_ptr<Icon>> IconApplication();
Result<std::shared_ptr<Icon>> IconError();
Result<std::shared_ptr<Icon>> IconInformation();
Result<std::shared_ptr<Icon>> IconQuestion();
Result<std::shared_ptr<Icon>> IconShield();
Result<std::shared_ptr<Icon>> IconWarning();
Result<std::shared_ptr<Icon>> IconWinLogo();
// The stock icon with that identifier (IDI_APPLICATION, ...).
Result<std::shared_ptr<Icon>> NewStockIcon(LPCWSTR id);

// The module's icon resource name (a stock icon without a module) at the
// pixel size, through load: the system's LoadIconWithScaleDown, or a stand-in.
// Errors: "LoadIconWithScaleDown: Error <last error>" when no icon came, and
// "<export> is missing from <library>: Error <HRESULT>" where the system lacks it.
Result<HICON> loadIconWithScaleDown(sysbind::LoadIconWithScaleDownExport& load, HMODULE module, LPCWSTR name,
                                    Size pixels);

// An icon (isIcon) or cursor made from a 32-bit bitmap; the caller owns it.
// A null handle comes back when the system cannot make one.
Result<HICON> createAlphaCursorOrIconFromBitmap(Bitmap& bitmap, Point hotspot, bool isIcon);
// An icon of image's size with only a handle for dpi, drawn from the image.
Result<std::shared_ptr<Icon>> newIconFromImageForDPI(Image& image, int dpi);

}  // namespace tessel
