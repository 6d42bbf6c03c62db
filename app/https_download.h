// One HTTPS download into a file with WinHTTP: through the proxy of the
// user's Internet settings, TLS 1.2 or 1.3 only, certificates checked,
// redirects followed, only a 2xx answer's whole body stored, and a server
// that stops moving given up on after a bounded time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/download_job.h"
#include "app/win_handles.h"
#include "tessel/result.h"

namespace app {

// When a download gives up on a server that does not move. A connect, a
// request or an answer that takes longer than idleLimit fails, and so does a
// body that grows by fewer than minimumProgress bytes in any idleLimit (a
// trickle). There is no limit on a large download that keeps moving.
struct TransferLimits {
  std::chrono::milliseconds idleLimit{60'000};
  std::uint64_t minimumProgress = 64 * 1024;
};

// Stores the body of a GET of url at path (created or truncated first, so it
// exists, perhaps empty, whatever happens later), sending the job's
// User-Agent and reporting progress on the calling thread. Errors: the
// failing WinHTTP call with its code and what it means; "HTTP status N" for an
// answer other than 2xx (whose body is not stored); a body shorter than its
// Content-Length; a transfer slower than limits allow. When a proxy is set,
// the error ends with the proxy and where its setting came from.
tessel::Result<void> DownloadFile(const std::string& path, const std::string& url, const TransferLimits& limits = {},
                                  const DownloadProgress& progress = {});

// The same into a file the caller opened (for writing, at its start, empty).
tessel::Result<void> DownloadInto(HANDLE file, const std::string& url, const TransferLimits& limits = {},
                                  const DownloadProgress& progress = {});

}  // namespace app
