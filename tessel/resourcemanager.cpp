#include "tessel/resourcemanager.h"

#include "sysbind/buffertext.h"
#include "sysbind/kernel32.h"
#include "sysbind/text.h"
#include "tessel/resourcename.h"
#include "tessel/windowspath.h"

namespace tessel {
namespace {

// The working folder when the program started (read before main runs), so
// that later changes of the working folder do not move the resources; empty
// if it cannot be read. Asked of the system directly: the library's
// current_path would carry its whole stream and locale machinery into the program.
std::wstring startFolder() {
  return sysbind::TextFromBuffer([](wchar_t* buffer, DWORD size) { return sysbind::GetCurrentDirectory(size, buffer); });
}
const std::wstring processStartFolder = startFolder();

}  // namespace

std::string ResourceManager::filePath(const std::string& name) const {
  return sysbind::ToUtf8(joinWindowsPath(rootDir_, sysbind::ToUtf16(name)));
}

Error ResourceManager::notFoundErr(const std::string& kind, const std::string& name) const {
  auto cleaned = lexicallyNormalWindowsPath(joinWindowsPath(rootDir_, sysbind::ToUtf16(name)));
  return newError("neither " + kind + " resource '" + name + "' nor file '" + sysbind::ToUtf8(cleaned) +
                  "' could be found or the image format is not supported");
}

Result<std::shared_ptr<Icon>> ResourceManager::Icon(const std::string& name) {
  if (auto found = iconsByName_.find(name); found != iconsByName_.end()) return found->second;
  auto icon = NewIconFromFileWithSize(filePath(name), {});
  if (!icon) icon = NewIconFromResourceWithSize(name, {});
  if (!icon) {
    auto id = resourceIdFromDecimal(name);
    if (!id) return notFoundErr("icon", name);
    icon = NewIconFromResourceId(*id);
  }
  if (!icon) return notFoundErr("icon", name);
  iconsByName_.emplace(name, *icon);
  return icon;
}

Result<std::shared_ptr<Bitmap>> ResourceManager::BitmapForDPI(const std::string& name, int dpi) {
  if (auto found = bitmapsByName_.find(name); found != bitmapsByName_.end()) return found->second;
  auto bitmap = NewBitmapFromFileForDPI(filePath(name), dpi);
  if (!bitmap) bitmap = NewBitmapFromResourceForDPI(name, dpi);
  if (!bitmap) {
    auto id = resourceIdFromDecimal(name);
    if (!id) return notFoundErr("bitmap", name);
    bitmap = newBitmapFromResource(ResourceName::FromId(*id), dpi);
  }
  if (!bitmap) return notFoundErr("bitmap", name);
  bitmapsByName_.emplace(name, *bitmap);
  return bitmap;
}

Result<std::shared_ptr<Image>> ResourceManager::Image(const std::string& name) {
  if (auto icon = Icon(name)) return std::shared_ptr<tessel::Image>(*icon);
  if (auto bitmap = BitmapForDPI(name, 96)) return std::shared_ptr<tessel::Image>(*bitmap);
  return notFoundErr("image", name);
}

ResourceManager& sharedResources() {
  static ResourceManager* resources = new ResourceManager(processStartFolder);
  return *resources;
}

}  // namespace tessel
