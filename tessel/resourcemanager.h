// The resource manager: finds images by name, as a file under its root
// folder, as a named resource of the program, or as a numbered one, and keeps
// what it found for the whole run. The process has one (sharedResources),
// rooted in the working folder the process started in.
//
// Threads: the user-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/image.h"

namespace tessel {

class ResourceManager {
 public:
  explicit ResourceManager(std::wstring rootDir) : rootDir_(std::move(rootDir)) {}

  const std::wstring& RootDirPath() const noexcept { return rootDir_; }

  // An icon, else a bitmap (at 96 dpi), of that name.
  Result<std::shared_ptr<tessel::Image>> Image(const std::string& name);
  // The icon of that name (small-icon size): the file rootDir/name, else the
  // icon resource named name, else, for a number, the icon resource with that
  // identifier.
  Result<std::shared_ptr<tessel::Icon>> Icon(const std::string& name);
  // The bitmap of that name: the image file rootDir/name at dpi, else the
  // bitmap resource named name, else, for a number, the bitmap resource with
  // that identifier. A bitmap found before is returned whatever its DPI.
  Result<std::shared_ptr<tessel::Bitmap>> BitmapForDPI(const std::string& name, int dpi);

 private:
  // "neither <kind> resource '<name>' nor file '<rootDir/name>' could be found
  // or the image format is not supported".
  Error notFoundErr(const std::string& kind, const std::string& name) const;
  // rootDir/name as UTF-8 text.
  std::string filePath(const std::string& name) const;

  std::wstring rootDir_;
  std::map<std::string, std::shared_ptr<tessel::Bitmap>> bitmapsByName_;
  std::map<std::string, std::shared_ptr<tessel::Icon>> iconsByName_;
};

// The process-wide resource manager, rooted in the process's starting folder.
ResourceManager& sharedResources();

}  // namespace tessel
