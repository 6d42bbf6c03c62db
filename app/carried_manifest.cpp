// LoadDownloadInfo over the manifest embedded at build time; it sits in its own
// library so that a build can carry another manifest (TESSEL_MANIFEST, tests).
#include <cstddef>
#include <string_view>

#include "app/download_info.h"

extern const unsigned char manifestData[];
extern const std::size_t manifestDataSize;

namespace app {

std::shared_ptr<const DownloadInfo> LoadDownloadInfo() {
  return DecodeDownloadInfo(std::string_view(reinterpret_cast<const char*>(manifestData), manifestDataSize));
}

}  // namespace app
