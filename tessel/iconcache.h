// The icon cache: turns any image into a bitmap or an icon for a DPI, once
// per image and DPI. The process has one (sharedIconCache). An entry lives
// while anyone but the cache holds its image or its result: entries that only
// the cache still holds are dropped (and what the cache made of them
// disposed of) once the cache has doubled since it last looked, so a program
// that keeps changing images keeps a bounded number of handles.
//
// Threads: the user-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/image.h"

namespace tessel {

class IconCache {
 public:
  // The image drawn into a bitmap at its size for dpi.
  Result<std::shared_ptr<tessel::Bitmap>> Bitmap(const std::shared_ptr<Image>& image, int dpi);
  // An icon that can make a handle for dpi is its own answer; any other image
  // is drawn into a new icon for dpi.
  Result<std::shared_ptr<tessel::Icon>> Icon(const std::shared_ptr<Image>& image, int dpi);
  // The icon extracted from the source's file, index and size: once per
  // those three, so that repeated conversions share one icon (and its entries).
  Result<std::shared_ptr<tessel::Icon>> ExtractedIcon(const ExtractableIcon& source);

  // Forgets every entry and disposes of what the cache made: every bitmap,
  // every extracted icon and every icon drawn from another image (an icon that
  // was its own answer belongs to its owner and is left as it is). Handles given out before are
  // invalid afterwards. The cache stays usable.
  void Clear();
  // The same as Clear.
  void Dispose() { Clear(); }
  // The entries the cache holds now.
  std::size_t EntryCount() const noexcept {
    return imageAndDPI2Bitmap_.size() + imageAndDPI2Icon_.size() + extractedIcons_.size();
  }

 private:
  struct imageAndDPI {
    std::shared_ptr<Image> image;  // kept alive so that its address is never reused for another
    int dpi;
    friend bool operator==(const imageAndDPI&, const imageAndDPI&) = default;
  };
  struct imageAndDPIHash {
    std::size_t operator()(const imageAndDPI& key) const noexcept;
  };

  // Drops the entries whose image and result only the cache holds, when the
  // cache has doubled since the last look; run before an entry is added.
  void dropUnheldWhenGrown();
  void dropUnheld();

  std::unordered_map<imageAndDPI, std::shared_ptr<tessel::Bitmap>, imageAndDPIHash> imageAndDPI2Bitmap_;
  std::unordered_map<imageAndDPI, std::shared_ptr<tessel::Icon>, imageAndDPIHash> imageAndDPI2Icon_;
  // File path, icon index and size, as ExtractableIcon gives them.
  std::map<std::tuple<std::string, int, int>, std::shared_ptr<tessel::Icon>> extractedIcons_;
  std::size_t nextLook_ = 16;  // the entry count at which dropUnheldWhenGrown looks again
};

// The process-wide icon cache, made by the first call (the toolkit start-up calls it).
IconCache& sharedIconCache();

}  // namespace tessel
