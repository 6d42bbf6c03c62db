#include "tessel/startuptrace.h"

#include <atomic>

namespace tessel {

namespace {

// The benchmark build's recorder; null in every other build.
std::atomic<StartupTraceRecorder> installedRecorder{nullptr};

}  // namespace

void SetStartupTraceRecorder(StartupTraceRecorder recorder) noexcept {
  installedRecorder.store(recorder, std::memory_order_release);
}

void TraceStartupStep(const char* step) noexcept {
  if (StartupTraceRecorder recorder = installedRecorder.load(std::memory_order_acquire)) recorder(step);
}

}  // namespace tessel
