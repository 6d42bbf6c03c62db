// Image lists: the native lists of same-sized images that tool bars and
// table views draw from. Each bitmap and icon is added once; adding it again
// gives its first index.
//
// Threads: the user-interface thread only.
#pragma once

#include <map>
#include <memory>

#include "sysbind/win32.h"
#include "tessel/bitmap.h"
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
  std::map<std::shared_ptr<Icon>, int> icon2Index_;
};

// A list of images of imageSize pixels for dpi (32-bit colour with a mask),
// room for 8 and growing by 8; fails with "ImageList_Create failed".
Result<std::unique_ptr<ImageList>> NewImageListForDPI(Size imageSize, Color maskColor, int dpi);

}  // namespace tessel
