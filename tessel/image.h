// Images: what windows, buttons, menus and tool bars show. Bitmaps and icons
// implement Image; the conversions below turn any value that stands for an
// image (an image, an extractable icon, a resource or file name, a resource
// number) into one, or into a bitmap or icon for a DPI through the shared
// icon cache.
//
// Images are shared (std::shared_ptr): the caches keep what they made for the
// process, so an image from a cache is never disposed of by a single user.
// Threads: the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "sysbind/win32.h"
#include "tessel/geometry.h"
#include "tessel/result.h"

namespace tessel {

class Bitmap;
class Icon;

class Image {
 public:
  virtual ~Image() = default;

  // Releases the native handles.
  virtual void Dispose() = 0;
  // The size in 96-dpi units.
  virtual tessel::Size Size() const = 0;
  // Draws at point (pixels) at the image's size for the context's DPI.
  virtual Result<void> draw(HDC hdc, Point point) = 0;
  // Draws stretched into bounds (pixels).
  virtual Result<void> drawStretched(HDC hdc, Rectangle bounds) = 0;
};

// An icon inside a file (an executable, a library or an icon file), by index.
class ExtractableIcon {
 public:
  virtual ~ExtractableIcon() = default;
  virtual std::string FilePath_() const = 0;
  virtual int Index_() const = 0;
  // The wanted width and height in 96-dpi units.
  virtual int Size_() const = 0;
};

// Whatever may stand for an image: nothing, an image, an extractable icon, a
// resource or file name (ResourceManager), or a resource number.
using ImageValue = std::variant<std::monostate, std::shared_ptr<Image>, std::shared_ptr<ExtractableIcon>,
                                std::string, std::int64_t>;

// The image a value stands for; none (a null pointer) for nothing. A number
// is looked up as its decimal text.
Result<std::shared_ptr<Image>> ImageFrom(const ImageValue& value);
// The icon for a value at dpi, from the shared icon cache; none for nothing.
Result<std::shared_ptr<Icon>> IconFrom(const ImageValue& value, int dpi);
// The bitmap for a value at dpi, from the shared icon cache; none for nothing.
Result<std::shared_ptr<Bitmap>> BitmapFrom(const ImageValue& value, int dpi);

}  // namespace tessel
