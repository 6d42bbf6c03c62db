/*
 * Turns any ImageValue into a shared image, then into a bitmap or icon for a DPI. ImageFrom
 * resolves the value, and IconFrom and BitmapFrom pass a non-null result on to the shared icon
 * cache.
 */
#include "tessel/image.h"

#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/iconcache.h"
#include "tessel/resourcemanager.h"

namespace tessel {

Result<std::shared_ptr<Image>> ImageFrom(const ImageValue& value) {
  struct Convert {
    // Nothing converts to a null image with no error, and callers treat null as none.
    Result<std::shared_ptr<Image>> operator()(std::monostate) const { return std::shared_ptr<Image>(); }
    Result<std::shared_ptr<Image>> operator()(const std::shared_ptr<Image>& image) const { return image; }
    Result<std::shared_ptr<Image>> operator()(const std::shared_ptr<ExtractableIcon>& extractable) const {
      if (!extractable) return std::shared_ptr<Image>();
      // Extracted once per file, index and size, not once per conversion.
      auto icon = sharedIconCache().ExtractedIcon(*extractable);
      if (!icon) return icon.error();
      return std::shared_ptr<Image>(*icon);
    }
    Result<std::shared_ptr<Image>> operator()(const std::string& name) const { return sharedResources().Image(name); }
    Result<std::shared_ptr<Image>> operator()(std::int64_t number) const {
      // A number is looked up by its decimal text, so 42 becomes the name "42".
      return sharedResources().Image(std::to_string(number));
    }
  };
  return std::visit(Convert{}, value);
}

Result<std::shared_ptr<Icon>> IconFrom(const ImageValue& value, int dpi) {
  auto image = ImageFrom(value);
  if (!image) return image.error();
  // A null image stops here as a null icon, so the cache is never asked about a null image.
  if (!*image) return std::shared_ptr<Icon>();
  return sharedIconCache().Icon(*image, dpi);
}

Result<std::shared_ptr<Bitmap>> BitmapFrom(const ImageValue& value, int dpi) {
  auto image = ImageFrom(value);
  if (!image) return image.error();
  if (!*image) return std::shared_ptr<Bitmap>();
  return sharedIconCache().Bitmap(*image, dpi);
}

}  // namespace tessel
