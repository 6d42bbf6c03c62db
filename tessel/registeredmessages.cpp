#include "tessel/registeredmessages.h"

#include <atomic>

#include "sysbind/user32.h"

namespace tessel {

namespace {
// Written once at start-up on the user-interface thread; read from any thread
// (Synchronize posts the wake-up from workers), hence atomic.
std::atomic<UINT> syncMsg{0};
std::atomic<UINT> taskbarButtonCreatedMsg{0};
std::atomic<UINT> taskbarCreatedMsg{0};
}  // namespace

UINT syncMessage() noexcept { return syncMsg.load(std::memory_order_acquire); }
UINT taskbarButtonCreatedMessage() noexcept { return taskbarButtonCreatedMsg.load(std::memory_order_acquire); }
UINT taskbarCreatedMessage() noexcept { return taskbarCreatedMsg.load(std::memory_order_acquire); }

void registerToolkitMessages() {
  syncMsg.store(sysbind::RegisterWindowMessage(L"TesselSync"), std::memory_order_release);
  taskbarButtonCreatedMsg.store(sysbind::RegisterWindowMessage(L"TaskbarButtonCreated"), std::memory_order_release);
  taskbarCreatedMsg.store(sysbind::RegisterWindowMessage(L"TaskbarCreated"), std::memory_order_release);
}

}  // namespace tessel
