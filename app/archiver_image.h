// The archiver the downloader carries: the executable image that the job
// writes out as "7za.exe" before it unpacks the downloaded archive.
#pragma once

#include <span>

#include "tessel/result.h"

namespace app {

// The carried archiver's image, embedded at build time as the RCDATA resource
// "ARCHIVER_IMAGE" of the program. Read-only; lives as long as the process.
tessel::Result<std::span<const unsigned char>> ArchiverImage();

}  // namespace app
