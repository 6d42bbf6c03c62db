// The cost a wrapper adds to a system call once resolved, and the cost of an
// optional wrapper whose export is missing (presence test plus fallback).
//
//   cmake --build --preset windows --target sysbind_call_bench
//   scripts/with-wine.sh -- wine build/windows/sysbind/bench/sysbind_call_bench.exe
//
// Prints nanoseconds per call, the median of several timed batches.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"

namespace {

constexpr int batches = 15;
constexpr int callsPerBatch = 2'000'000;

// Median nanoseconds per call of `call` over the batches.
template <typename Call>
double nanosecondsPerCall(Call&& call) {
  std::vector<double> samples;
  for (int batch = 0; batch < batches; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < callsPerBatch; ++i) call();
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    samples.push_back(elapsed.count() / callsPerBatch);
  }
  std::nth_element(samples.begin(), samples.begin() + batches / 2, samples.end());
  return samples[batches / 2];
}

volatile DWORD sink;

// A stand-in fallback as cheap as the call it replaces.
int fallback(int value) { return value; }

}  // namespace

int main() {
  sysbind::OptionalExport<int(WINAPI*)(int)> missing{sysbind::user32, "TesselNoSuchExport", &fallback};
  sysbind::GetCurrentThreadId();  // resolve before timing
  missing(0);

  double direct = nanosecondsPerCall([] { sink = ::GetCurrentThreadId(); });
  double wrapped = nanosecondsPerCall([] { sink = sysbind::GetCurrentThreadId(); });
  double absent = nanosecondsPerCall([&] { sink = static_cast<DWORD>(missing(1)); });
  double plain = nanosecondsPerCall([] { sink = static_cast<DWORD>(fallback(1)); });

  std::printf("GetCurrentThreadId direct      %6.2f ns/call\n", direct);
  std::printf("GetCurrentThreadId via sysbind %6.2f ns/call (+%.2f)\n", wrapped, wrapped - direct);
  std::printf("missing optional export        %6.2f ns/call (fallback alone %.2f)\n", absent, plain);
  return 0;
}
