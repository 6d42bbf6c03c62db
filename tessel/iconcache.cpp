/*
 * Caches a bitmap and an icon for each image object and DPI, and an extracted icon for each file,
 * index and size. A lookup returns the stored result or makes one. Before storing, it may sweep
 * out entries whose image and result nobody outside the cache holds, disposing what the cache
 * made. A sweep runs only when the entry count reaches a threshold, which then doubles.
 */
#include "tessel/iconcache.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "tessel/dpi.h"
#include "tessel/fontinfo.h"

namespace tessel {

std::size_t IconCache::imageAndDPIHash::operator()(const imageAndDPI& key) const noexcept {
  // The image is hashed by its address, not its pixels, together with the DPI.
  std::size_t seed = std::hash<const Image*>{}(key.image.get());
  hashCombine(seed, std::hash<int>{}(key.dpi));
  return seed;
}

Result<std::shared_ptr<Bitmap>> IconCache::Bitmap(const std::shared_ptr<Image>& image, int dpi) {
  if (!image) return newError("image cannot be nil");
  imageAndDPI key{image, dpi};
  if (auto found = imageAndDPI2Bitmap_.find(key); found != imageAndDPI2Bitmap_.end()) return found->second;
  auto bitmap = NewBitmapFromImageWithSize(*image, SizeFrom96DPI(image->Size(), dpi));
  if (!bitmap) return bitmap.error();
  // The sweep runs before the new entry is stored, so the result being returned cannot be judged
  // unheld and disposed.
  dropUnheldWhenGrown();
  imageAndDPI2Bitmap_.emplace(std::move(key), *bitmap);
  return bitmap;
}

Result<std::shared_ptr<Icon>> IconCache::Icon(const std::shared_ptr<Image>& image, int dpi) {
  if (!image) return newError("image cannot be nil");
  imageAndDPI key{image, dpi};
  if (auto found = imageAndDPI2Icon_.find(key); found != imageAndDPI2Icon_.end()) return found->second;
  // An image that is itself an Icon with a handle for dpi becomes its own answer, stored as both
  // key and value. If that handle fails, the image is converted like any other.
  if (auto icon = std::dynamic_pointer_cast<tessel::Icon>(image); icon && icon->handleForDPIWithError(dpi)) {
    dropUnheldWhenGrown();
    imageAndDPI2Icon_.emplace(std::move(key), icon);
    return icon;
  }
  auto icon = newIconFromImageForDPI(*image, dpi);
  if (!icon) return icon.error();
  dropUnheldWhenGrown();
  imageAndDPI2Icon_.emplace(std::move(key), *icon);
  return icon;
}

Result<std::shared_ptr<Icon>> IconCache::ExtractedIcon(const ExtractableIcon& source) {
  auto key = std::make_tuple(source.FilePath_(), source.Index_(), source.Size_());
  if (auto found = extractedIcons_.find(key); found != extractedIcons_.end()) return found->second;
  auto icon = NewIconExtractedFromFileWithSize(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  if (!icon) return icon.error();
  dropUnheldWhenGrown();
  extractedIcons_.emplace(std::move(key), *icon);
  return icon;
}

void IconCache::dropUnheldWhenGrown() {
  if (EntryCount() < nextLook_) return;
  dropUnheld();
  // Example: with 20 entries left after a sweep, the next sweep waits until there are 40; the
  // threshold never drops below 16.
  nextLook_ = std::max<std::size_t>(16, 2 * EntryCount());
}

void IconCache::dropUnheld() {
  // The references the cache itself holds, by object (its most derived
  // address, as an image and an icon may be the same object).
  std::unordered_map<const void*, long> held;
  // dynamic_cast to void* gives the most derived object, so an Icon reached as an Image and as an
  // Icon is counted once.
  auto object = [](const auto& pointer) { return dynamic_cast<const void*>(pointer.get()); };
  for (auto& [key, bitmap] : imageAndDPI2Bitmap_) ++held[object(key.image)], ++held[object(bitmap)];
  for (auto& [key, icon] : imageAndDPI2Icon_) ++held[object(key.image)], ++held[object(icon)];
  for (auto& [key, icon] : extractedIcons_) ++held[object(icon)];
  // An object is unheld elsewhere when its use_count equals the cache's own references. For
  // example, an icon that is its own answer has held 2 and use_count 2.
  auto onlyHere = [&](const auto& pointer) { return pointer.use_count() == held[object(pointer)]; };
  // An entry goes when no one else holds its image or its result; the
  // references it gave up are taken off, so later entries are judged exactly.
  auto let_go = [&](const auto& pointer) { --held[object(pointer)]; };
  std::erase_if(imageAndDPI2Bitmap_, [&](const auto& entry) {
    if (!onlyHere(entry.first.image) || !onlyHere(entry.second)) return false;
    entry.second->Dispose();
    let_go(entry.first.image), let_go(entry.second);
    return true;
  });
  std::erase_if(imageAndDPI2Icon_, [&](const auto& entry) {
    if (!onlyHere(entry.first.image) || !onlyHere(entry.second)) return false;
    if (entry.second != entry.first.image) entry.second->Dispose();  // an icon that was its own answer is not ours
    let_go(entry.first.image), let_go(entry.second);
    return true;
  });
  // Extracted icons are judged by the icon alone, as their key holds no shared object.
  std::erase_if(extractedIcons_, [&](const auto& entry) {
    if (!onlyHere(entry.second)) return false;
    entry.second->Dispose();
    let_go(entry.second);
    return true;
  });
}

void IconCache::Clear() {
  // Unlike the sweep, this disposes every entry regardless of outside holders, so results that
  // callers still hold are disposed too.
  for (auto& [key, bitmap] : imageAndDPI2Bitmap_) bitmap->Dispose();
  for (auto& [key, icon] : imageAndDPI2Icon_)
    if (icon != key.image) icon->Dispose();
  for (auto& [key, icon] : extractedIcons_) icon->Dispose();
  imageAndDPI2Bitmap_.clear();
  imageAndDPI2Icon_.clear();
  extractedIcons_.clear();
}

IconCache& sharedIconCache() {
  // Kept for the whole process; never destroyed, so no handles are released at exit.
  static IconCache* cache = new IconCache();
  return *cache;
}

}  // namespace tessel
