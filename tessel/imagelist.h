// Image lists: the native lists of same-sized images that tool bars and
// table views draw from. Each bitmap and icon is added once; adding it again
// gives its first index.
//
// Threads: the user-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "sysbind/win32.h"
#include "tessel/bitmap.h"
#include "tessel/canvas.h"
#include "tessel/color.h"
#include "tessel/icon.h"
#include "tessel/image.h"

namespace tessel {

class ImageList {
 public:
  ~ImageList() { Dispose(); }
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  // Adds what value stands for: icons (and extractable icons) as icons,
  // anything else as a bitmap, both at the list's DPI.
  Result<int> AddImage(const ImageValue& value);
  // Adds a bitmap, with the mask colour transparent; fails with "bitmap cannot be nil" for none.
  Result<int> AddMasked(const std::shared_ptr<Bitmap>& bitmap);
  // Adds an icon's handle for the list's DPI; fails with "icon cannot be nil" for none.
  Result<int> AddIcon(const std::shared_ptr<Icon>& icon);
  // Adds a bitmap with a monochrome mask bitmap (set bits are transparent);
  // none as mask adds the bitmap opaque. Each pair is added once; fails with
  // "bitmap cannot be nil" for no bitmap.
  Result<int> Add(const std::shared_ptr<Bitmap>& bitmap, const std::shared_ptr<Bitmap>& mask);
  // Draws the image at index at bounds' position (pixels) on the canvas:
  // bounds' size of it from its top left, or all of it for a 0 by 0 size.
  Result<void> DrawPixels(Canvas& canvas, int index, Rectangle bounds);
  // Destroys the native list; safe to call twice.
  void Dispose();

  HIMAGELIST Handle() const noexcept { return hIml_; }
  int DPI() const noexcept { return dpi_; }
  Color MaskColor() const noexcept { return maskColor_; }
  // The size of each image in 96-dpi units.
  Size ImageSize() const noexcept { return imageSize96dpi_; }

 private:
  friend Result<std::unique_ptr<ImageList>> NewImageListForDPI(Size imageSize, Color maskColor, int dpi);
  ImageList() = default;

  HIMAGELIST hIml_ = nullptr;
  int dpi_ = 0;
  Color maskColor_ = 0;
  Size imageSize96dpi_;
  // Keyed by the shared objects themselves, which the list keeps alive.
  std::map<std::shared_ptr<Bitmap>, int> colorMaskedBitmap2Index_;
  using bitmapMaskedBitmap = std::pair<std::shared_ptr<Bitmap>, std::shared_ptr<Bitmap>>;  // bitmap, mask
  std::map<bitmapMaskedBitmap, int> bitmapMaskedBitmap2Index_;
  std::map<std::shared_ptr<Icon>, int> icon2Index_;
};

// A list of images of imageSize pixels for dpi (32-bit colour with a mask),
// room for 8 and growing by 8; fails with "ImageList_Create failed".
Result<std::unique_ptr<ImageList>> NewImageListForDPI(Size imageSize, Color maskColor, int dpi);

}  // namespace tessel
