/*
 * Builds the image lists a table view draws its cell images from, and finds or adds the index of
 * each image. A file path uses the shell's shared system small-icon list, which this code never
 * destroys. Other images go into a private list sized to the small-icon metrics at the DPI; they
 * are added once through the shared icon cache, and their indices are remembered per image in
 * byImage. System-list indices are remembered per path in byPath.
 */
#include "tessel/tableviewimages.h"

#include <utility>

#include "sysbind/comctl32.h"
#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/iconcache.h"
#include "tessel/resourcemanager.h"

namespace tessel {
namespace {

// A name replaced by the resource or file image it names; any other value as it is.
ImageValue resolvedName(const ImageValue& value) {
  if (auto name = std::get_if<std::string>(&value))
    if (auto image = sharedResources().Image(*name)) return *image;
  return value;
}

}  // namespace

tableImageList& tableImageList::operator=(tableImageList&& other) noexcept {
  if (this != &other) {
    // The list held now is released first; other is left with no handle, so its own Dispose does
    // nothing.
    Dispose();
    hIml_ = std::exchange(other.hIml_, nullptr);
    isSysIml_ = other.isSysIml_;
  }
  return *this;
}

void tableImageList::Dispose() noexcept {
  // The system list belongs to the shell and is only forgotten, never destroyed.
  if (hIml_ && !isSysIml_) sysbind::ImageList_Destroy(hIml_);
  hIml_ = nullptr;
}

iconIndexAndHIml iconIndexAndHImlForFilePath(const std::string& path) {
  SHFILEINFOW info{};
  static_assert(sizeof info == 696, "the shell's file information record");
  // With SHGFI_SYSICONINDEX the call returns the system image list handle and fills iIcon with the
  // file's index in it.
  DWORD_PTR list = sysbind::SHGetFileInfo(sysbind::ToUtf16(path).c_str(), 0, &info, sizeof info,
                                          SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (list == 0) return {};
  return {info.iIcon, reinterpret_cast<HIMAGELIST>(list)};
}

Result<tableImageList> imageListForImage(const ImageValue& value, int dpi) {
  ImageValue resolved = resolvedName(value);
  // A string that names no resource is taken as a file path, and the table then draws from the
  // system list.
  if (auto path = std::get_if<std::string>(&resolved)) {
    HIMAGELIST system = iconIndexAndHImlForFilePath(*path).hIml;
    if (!system) return newError("SHGetFileInfo gave no system image list for '" + *path + "'");
    return tableImageList(system, true);
  }
  // The list starts with room for 8 images and grows by 8.
  HIMAGELIST list = sysbind::ImageList_Create(sysbind::GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi)),
                                              sysbind::GetSystemMetricsForDpi(SM_CYSMICON, static_cast<UINT>(dpi)),
                                              ILC_MASK | ILC_COLOR32, 8, 8);
  if (!list) return newError("ImageList_Create failed");
  return tableImageList(list, false);
}

std::int32_t imageIndexMaybeAdd(const ImageValue& value, HIMAGELIST hIml, bool isSysIml, imageIndexByImage& byImage,
                                iconIndexByFilePath& byPath, int dpi) {
  if (!isSysIml) return imageIndexAddIfNotExists(value, hIml, byImage, dpi);
  // The system list holds the shell's icons of files only.
  auto path = std::get_if<std::string>(&value);
  // A system list can show only file icons, so any value other than a path gets -1.
  if (!path) return -1;
  if (auto found = byPath.find(*path); found != byPath.end()) return found->second;
  std::int32_t index = iconIndexAndHImlForFilePath(*path).index;
  // A failed lookup is not remembered, so the next call for that path asks the shell again.
  if (index != -1) byPath.emplace(*path, index);
  return index;
}

std::int32_t imageIndexAddIfNotExists(const ImageValue& value, HIMAGELIST hIml, imageIndexByImage& byImage, int dpi) {
  ImageValue resolved = resolvedName(value);
  // A name that resolved to no image stays a string here and yields -1.
  auto image = std::get_if<std::shared_ptr<Image>>(&resolved);
  if (!image || !*image) return -1;
  auto icon = std::dynamic_pointer_cast<Icon>(*image);
  auto bitmap = std::dynamic_pointer_cast<Bitmap>(*image);
  if (!icon && !bitmap) return -1;
  // Keyed by the shared pointer, so the same image object is added only once per map.
  if (auto found = byImage.find(*image); found != byImage.end()) return found->second;

  // Added at dpi through the shared cache, which also draws icons that cannot
  // make that DPI themselves.
  std::int32_t index = -1;
  if (icon) {
    auto atDPI = sharedIconCache().Icon(icon, dpi);
    auto handle = atDPI ? (*atDPI)->handleForDPIWithError(dpi) : Result<HICON>(atDPI.error());
    // Replacing index -1 appends the icon; the result is its new index, or -1.
    if (handle) index = sysbind::ImageList_ReplaceIcon(hIml, -1, *handle);
  } else if (auto atDPI = sharedIconCache().Bitmap(bitmap, dpi)) {
    // Color 0, black, is the mask color: pixels of that color are drawn transparent.
    index = sysbind::ImageList_AddMasked(hIml, (*atDPI)->handle(), 0);
  }
  // Only successes are remembered, so a failed image is tried again on its next use.
  if (index >= 0) byImage.emplace(*image, index);
  return index;
}

}  // namespace tessel
