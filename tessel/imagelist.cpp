/*
 * Wraps a native image list and adds bitmaps, masked bitmaps and icons to it at most once each.
 * The index each shared object got is kept in maps that also keep those objects alive.
 * NewImageListForDPI creates the handle, AddImage sorts an ImageValue into the icon or bitmap
 * path, and Dispose destroys the handle.
 */
#include "tessel/imagelist.h"

#include "sysbind/comctl32.h"
#include "tessel/dpi.h"

namespace tessel {

Result<std::unique_ptr<ImageList>> NewImageListForDPI(Size imageSize, Color maskColor, int dpi) {
  HIMAGELIST handle = sysbind::ImageList_Create(static_cast<int>(imageSize.Width), static_cast<int>(imageSize.Height),
                                                ILC_MASK | ILC_COLOR32, 8, 8);
  if (!handle) return newError("ImageList_Create failed");
  auto list = std::unique_ptr<ImageList>(new ImageList());
  list->hIml_ = handle;
  list->dpi_ = dpi;
  list->maskColor_ = maskColor;
  // The size is given in pixels for dpi and kept in 96-dpi units.
  list->imageSize96dpi_ = SizeTo96DPI(imageSize, dpi);
  return list;
}

void ImageList::Dispose() {
  if (!hIml_) return;
  sysbind::ImageList_Destroy(hIml_);
  // Nulling the handle makes a second Dispose, and the one in the destructor, do nothing.
  hIml_ = nullptr;
}

Result<int> ImageList::AddMasked(const std::shared_ptr<Bitmap>& bitmap) {
  if (!bitmap) return newError("bitmap cannot be nil");
  // Lookups compare the shared pointers, so the same bitmap object gives its first index, while
  // another object with equal pixels is added anew.
  if (auto found = colorMaskedBitmap2Index_.find(bitmap); found != colorMaskedBitmap2Index_.end())
    return found->second;
  int index = sysbind::ImageList_AddMasked(hIml_, bitmap->handle(), maskColor_);
  // A failed add is not recorded, so a later call tries again.
  if (index == -1) return newError("ImageList_AddMasked failed");
  colorMaskedBitmap2Index_.emplace(bitmap, index);
  return index;
}

Result<int> ImageList::AddIcon(const std::shared_ptr<Icon>& icon) {
  if (!icon) return newError("icon cannot be nil");
  if (auto found = icon2Index_.find(icon); found != icon2Index_.end()) return found->second;
  auto handle = icon->handleForDPIWithError(dpi_);
  // Index -1 asks ImageList_ReplaceIcon to append rather than replace.
  int index = sysbind::ImageList_ReplaceIcon(hIml_, -1, handle ? *handle : nullptr);
  if (index == -1) return newError("ImageList_ReplaceIcon failed");
  icon2Index_.emplace(icon, index);
  return index;
}

Result<int> ImageList::Add(const std::shared_ptr<Bitmap>& bitmap, const std::shared_ptr<Bitmap>& mask) {
  if (!bitmap) return newError("bitmap cannot be nil");
  bitmapMaskedBitmap key{bitmap, mask};
  // The key is the pair, so the same bitmap with another mask, or with none, is a separate image.
  if (auto found = bitmapMaskedBitmap2Index_.find(key); found != bitmapMaskedBitmap2Index_.end()) return found->second;
  int index = sysbind::ImageList_Add(hIml_, bitmap->handle(), mask ? mask->handle() : nullptr);
  if (index == -1) return newError("ImageList_Add failed");
  bitmapMaskedBitmap2Index_.emplace(std::move(key), index);
  return index;
}

Result<void> ImageList::DrawPixels(Canvas& canvas, int index, Rectangle bounds) {
  if (!sysbind::ImageList_DrawEx(hIml_, index, canvas.HDC(), static_cast<int>(bounds.X), static_cast<int>(bounds.Y),
                                 static_cast<int>(bounds.Width), static_cast<int>(bounds.Height), CLR_DEFAULT,
                                 CLR_DEFAULT, ILD_NORMAL))
    return newError("ImageList_DrawEx failed");
  return Ok();
}

Result<int> ImageList::AddImage(const ImageValue& value) {
  bool isIcon = std::holds_alternative<std::shared_ptr<ExtractableIcon>>(value);
  if (auto image = std::get_if<std::shared_ptr<Image>>(&value))
    isIcon = std::dynamic_pointer_cast<Icon>(*image) != nullptr;
  // Only an extractable icon, or an image that is an Icon at run time, takes the icon path. Names,
  // numbers and nothing go through BitmapFrom, and nothing then fails in AddMasked as a nil
  // bitmap.
  if (isIcon) {
    auto icon = IconFrom(value, dpi_);
    if (!icon) return icon.error();
    return AddIcon(*icon);
  }
  auto bitmap = BitmapFrom(value, dpi_);
  if (!bitmap) return bitmap.error();
  return AddMasked(*bitmap);
}

}  // namespace tessel
