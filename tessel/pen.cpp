#include "tessel/pen.h"

#include "sysbind/gdi32.h"
#include "tessel/fault.h"

namespace tessel {

std::shared_ptr<nullPen> makeNullPen(bool shared);

void nullPen::Dispose() {
  if (shared_ || !hPen_) return;
  sysbind::DeleteObject(hPen_);
  hPen_ = nullptr;
}

// A new null pen; the shared one is never deleted.
std::shared_ptr<nullPen> makeNullPen(bool shared) {
  LOGBRUSH brush{BS_NULL, 0, 0};
  HPEN handle = sysbind::ExtCreatePen(PS_NULL, 1, &brush, 0, nullptr);
  if (!handle) FatalExit("failed to create null pen");
  return std::shared_ptr<nullPen>(new nullPen(handle, shared));
}

std::shared_ptr<nullPen> newNullPen() { return makeNullPen(false); }

const std::shared_ptr<nullPen>& sharedNullPen() {
  // Kept for the whole process; never destroyed, so no late DeleteObject at exit.
  static const auto* pen = new std::shared_ptr<nullPen>(makeNullPen(true));
  return *pen;
}

}  // namespace tessel
