// The images of table views: the image list a table draws its row images
// from, and the index of a row's image in it, added on first use. Rows named
// by a file path show the shell's icon for the file from the system's own
// small-icon list; any other image goes into a list of the table's.
//
// Threads: the user-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "sysbind/win32.h"
#include "tessel/image.h"
#include "tessel/result.h"

namespace tessel {

// The image list of a table: one it made (destroyed with this object), or
// the system's small-icon list (never destroyed: the shell owns it).
class tableImageList {
 public:
  tableImageList(HIMAGELIST handle, bool isSystemList) noexcept : hIml_(handle), isSysIml_(isSystemList) {}
  tableImageList(tableImageList&& other) noexcept
      : hIml_(std::exchange(other.hIml_, nullptr)), isSysIml_(other.isSysIml_) {}
  tableImageList& operator=(tableImageList&& other) noexcept;
  ~tableImageList() { Dispose(); }

  // Destroys a list of the table's own; safe to call twice.
  void Dispose() noexcept;
  HIMAGELIST Handle() const noexcept { return hIml_; }
  bool IsSystemList() const noexcept { return isSysIml_; }

 private:
  HIMAGELIST hIml_;
  bool isSysIml_;
};

// Remembered indexes of images in a table's list, by image and by file path.
using imageIndexByImage = std::map<std::shared_ptr<Image>, std::int32_t>;
using iconIndexByFilePath = std::map<std::string, std::int32_t>;

// The shell's icon index for the file and the system's small-icon list;
// (-1, none) when the shell gives none.
struct iconIndexAndHIml {
  std::int32_t index = -1;
  HIMAGELIST hIml = nullptr;
};
iconIndexAndHIml iconIndexAndHImlForFilePath(const std::string& path);

// The list for a table whose images are like value: a name of a resource or
// file image gives a new list, as does any other value; a name that is no
// image is a file path and gives the system's small-icon list. A new list has
// images of the small-icon size at dpi. Fails with "ImageList_Create failed",
// or when the shell gives no list for the path.
Result<tableImageList> imageListForImage(const ImageValue& value, int dpi);

// The index of value's image in hIml, added on first use: for a list of the
// table's, as imageIndexAddIfNotExists; for the system list, only a file path
// counts, its index remembered in byPath. -1 when there is none.
std::int32_t imageIndexMaybeAdd(const ImageValue& value, HIMAGELIST hIml, bool isSysIml, imageIndexByImage& byImage,
                                iconIndexByFilePath& byPath, int dpi);

// The index of value's image (an icon, a bitmap, or the name of one) in hIml,
// remembered in byImage; otherwise added at dpi (icons by their handle, bitmaps
// with black as the mask colour). -1 for other values and for failures, which
// are not remembered.
std::int32_t imageIndexAddIfNotExists(const ImageValue& value, HIMAGELIST hIml, imageIndexByImage& byImage, int dpi);

}  // namespace tessel
